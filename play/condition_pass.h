// The conditions pass of every sub-step: which live objects take part this
// frame (m_bEnabled) and which are on the screen (m_bOnScreen), the stage's
// switches the active charas turn on, the stage charas that appear
// (m_bPresent), and the conditions of items and blocks, which are tested
// against player 1.
#pragma once

class cShotLists;
class cStageChara;
class cItemObj;
class cEdBlock;

// Player 1 always takes part and counts as on screen; each stage chara
// takes part while its conditions hold, and only then is it tested for its
// activity (which may turn its switch on) and for its appearance, which
// sees every switch of this pass (a chara linked to a switch is tested
// after the walk; with any chara's conditions, every chara is, in a second
// walk); items by their own conditions; shots always. The switches start
// every pass cleared.
// bResetFlowMarks: the first pass of a play frame also clears the flows'
// trigger marks of the frame on every stage chara not defeated (the
// conditions read no chara's marks).
void EvaluateCharaConditions(cShotLists& shots, bool bResetFlowMarks = false);

// The housekeeping a sub-step does to each stage chara right after the
// pass. The pass does it in its own walk, each chara's after its own tests,
// when no chara's or item's conditions are there to read what it changes
// (it touches only the chara in hand), and then says so: true.
struct CHARAKEEPING {
  void (*pfnKeep)(cStageChara& c, bool bCountLifeTime);
  bool bCountLifeTimes;
};
bool EvaluateCharaConditions(cShotLists& shots, bool bResetFlowMarks, const CHARAKEEPING& keeping);

// An item's conditions for player 1, with the item's latch (1 / 0). An item
// without conditions holds.
int CheckItemConditions(cItemObj& item);

// The conditions of a block of the running stage for player 1, with the
// block's latch; the block map's hits and drawing ask it through the block
// records. Start-up installs it.
bool CheckStageBlockConditions(const cEdBlock& block);
void InstallBlockConditionTest();

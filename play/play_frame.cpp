// The play frame (state 2 of the stage scene) in its fixed order: the close
// request, the space key, player 1's input, the timers, n logic sub-steps,
// then the drawing; and every way out of play.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "base/report.h"
#include "platform/messages.h"
#include "play/block_chara_collision.h"
#include "play/condition_pass.h"
#include "play/hits.h"
#include "play/item_object.h"
#include "play/live_lists.h"
#include "play/player.h"
#include "play/stage_chara.h"
#include "play/play_state.h"
#include "play/stage_scene.h"
#include "play/target_index.h"
#include "records/flow_enums.h"
#include "records/stage.h"
#include "records/system.h"

namespace {

constexpr int kSoundPlayerDefeated = 8;
constexpr int kSoundCharaHurt = 7;
constexpr int kSoundCharaDefeated = 9;

// The results of the frame's steps: go on, finish the stage, defeat player
// 1, or end the frame at once (its outcome already settled).
enum : int { STEP_GO_ON = 0, STEP_FINISH = 1, STEP_DEFEAT = 2, STEP_END_FRAME = 3 };

}  // namespace

// ---- Steps of the live objects ------------------------------------------------
// Each is the one place where its unit plugs into the frame.

namespace {

// What a stage chara's movement made of it.
enum : int { MOVED = 0, MOVED_FALLEN = 1, MOVED_LEAVING = 2 };

// Walls on both sides, or above and below: the chara is squeezed.
bool Squeezed(const cChara& c) { return (c.m_bTouchLeft && c.m_bTouchRight) || (c.m_bTouchTop && c.m_bTouchBottom); }

// A stage chara's movement of one sub-step against the block map; the long
// form (charas that are not block charas) also rides its carrier and meets
// the block charas. A result that ends the movement stops it there. Made
// into one body with all it calls (the steps with their move, clamp, box
// sync and screen box), bar the scans kept out of line: every chara moves
// each sub-step.
[[gnu::flatten]] int MoveStageChara(cStageChara& c, cStageContext& ctx, bool bLong) {
  if (bLong && c.m_bRidingChara) RideCarrier(c, g_lstChara);
  if (c.StepX() == 4) return MOVED_LEAVING;
  if (ctx.BlockMoveX(c) == 2) return MOVED_FALLEN;
  ctx.CharaApplyGravity(c);
  const int y = c.StepY();
  if (y == 7) return MOVED_FALLEN;
  if (y == 8) return MOVED_LEAVING;
  if (ctx.BlockMoveY(c) == 2) return MOVED_FALLEN;
  EndSubStepMove(c);
  if (!bLong) return MOVED;
  if (CollideWithBlockCharas(c, g_lstChara) == 2) return MOVED_FALLEN;
  ctx.BlockRecheckX(c);
  ctx.BlockRecheckY(c);
  return Squeezed(c) ? MOVED_FALLEN : MOVED;
}

void TraceTouches(const cChara& c) {
  Logf("Player[P1].LRUD = %d,%d,%d,%d", c.m_bTouchLeft, c.m_bTouchRight, c.m_bTouchTop, c.m_bTouchBottom);
}

}  // namespace

int cSceneStage::DefeatPlayer1() {
  RequestSystemSound(kSoundPlayerDefeated);
  m_bPlayer1Defeated = 1;
  cPlayer* p = ::FirstPlayer();
  // The defeat flows, the score and the carried item; a 1 finishes the
  // stage. The defeat marks the player defeated at its end.
  if (p && !p->m_bDefeated && p->CharaOnDefeated() == 1) return 1;
  return 0;
}

int cSceneStage::DefeatCharaInPlay(cStageChara& c) {
  if (c.m_bDefeated) return 0;
  m_bSweep = 1;
  const int r = c.CharaOnDefeated();
  return r == 1 || r == 2 ? r : 0;
}

int cSceneStage::SweepDefeatedCharas(bool bErase) {
  m_bSweep = 0;
  cPlayer* p = ::FirstPlayer();
  if (p && p->m_nHp <= 0 && !Player1Defeated()) return DefeatPlayer1() == 1 ? STEP_FINISH : STEP_END_FRAME;
  if (bErase) {
    SweepCharas();
    SweepItems();
  }
  return STEP_GO_ON;
}

void cSceneStage::KeepStageChara(cStageChara& c, bool bCountLifeTime) {
  if (bCountLifeTime && c.m_nLifeTime != INT32_MAX && !c.m_bDefeated && !c.m_bRemoved && --c.m_nLifeTime < 0)
    c.m_bRemoved = 1;
  if (c.m_bRemoved) return;
  c.CharaCountInvincible();
  c.CharaClearContacts();
  BeginSubStepMove(c);
}

void cSceneStage::KeepHouse(bool bCountLifeTimes, bool bCharasKept) {
  // One walk does both for each chara: each touches only the chara in
  // hand, so the order of their effects is that of two walks. The life
  // time lies on the object's first line, apart from the other members.
  if (!bCharasKept)
    for (auto& c : WalkCharas([](const cStageChara& o) {
           AskAhead(&o.m_nLifeTime);
           AskAhead(&o.m_dX);
           AskAhead(&o.m_bTouchLeft);
           AskAhead(&o.m_bRemoved);
           AskAhead(&o.m_dSavedBox);
         }))
      KeepStageChara(*c, bCountLifeTimes);
  if (bCountLifeTimes) {
    for (auto& it : WalkAhead(g_lstItem, [](const cItemObj& o) { AskAhead(&o.m_nLifeTime); })) {
      if (it->m_nLifeTime == INT32_MAX || it->m_bRemoved) continue;
      if (--it->m_nLifeTime < 0) it->m_bRemoved = 1;
    }
    SweepCharas();
    SweepItems();
  }
  if (cPlayer* p = ::FirstPlayer()) {
    p->CharaCountInvincible();
    p->CharaClearContacts();
    BeginSubStepMove(*p);
    p->PlayerSaveDir();
  }
}

int cSceneStage::StepPlayer1() {
  if (m_nStageEnd == 1) return STEP_FINISH;
  if (m_nStageEnd == 2) return STEP_DEFEAT;
  cPlayer* p = ::FirstPlayer();
  if (!p) return STEP_GO_ON;
  p->m_Input = m_KeyLogs;
  p->RaiseTrigger(FlowTrigger::Always);
  m_lpCurChara = p;
  const int nDied = p->Update(0);
  m_lpCurChara = nullptr;
  if (m_nStageEnd == 1 || g_CharaScene.m_bStageEnd) return STEP_FINISH;
  if (m_nStageEnd == 2 || nDied) return STEP_DEFEAT;
  if (m_bSweep) {
    const int r = SweepDefeatedCharas(true);
    if (r != STEP_GO_ON) return r;
  }
  ApplyBlockEffect(*p);
  if (p->m_bRidingChara) RideCarrier(*p, g_lstChara);

  // Each death is written to the trace log before the defeat.
  auto dead = [p](const char* pszWhy, bool bTouches) {
    if (bTouches) TraceTouches(*p);
    Logf("%s", pszWhy);
    return STEP_DEFEAT;
  };
  // The protection that would spare player 1 a squeeze is not given by any
  // setting: it is always clear.
  auto squeezed = [p]() {
    if (!Squeezed(*p)) return false;
    p->CharaRestoreBox();
    p->SyncBoxX();
    p->SyncBoxY();
    return true;
  };
  p->StepX();
  KeepInViewX(*p);
  if (BlockMoveX(*p) == 2) return dead("Dead 1", false);
  KeepInViewX(*p);
  CharaApplyGravity(*p);
  if (p->StepY() == 7) return dead("Dead 2", false);
  if (KeepInViewY(*p) == 2) return dead("Dead 3", false);
  if (BlockMoveY(*p) == 2) return dead("Dead 4", false);
  if (KeepInViewY(*p) == 2) return dead("Dead 5", false);
  EndSubStepMove(*p);
  if (squeezed()) return dead("Dead SP", true);
  if (CollideWithBlockCharas(*p, g_lstChara) == 2) return dead("Dead 6", false);
  if ((p->m_bTouchLeft || p->m_bTouchRight) && BlockRecheckX(*p) == 2) return dead("Dead 7", false);
  if ((p->m_bTouchTop || p->m_bTouchBottom) && BlockRecheckY(*p) == 2) return dead("Dead 8", false);
  if (squeezed()) return dead("Dead 9", true);
  p->CharaDecayImpulseX();
  p->CharaDecayImpulseY();
  return STEP_GO_ON;
}

int cSceneStage::StepCharas(bool bBlockCharas) {
  // A defeat in the step: the chara stays for its defeat effect only with
  // the keep-defeated setting, and never when its defeat ended the stage.
  auto defeat = [this](cStageChara& c) {
    const int r = DefeatCharaInPlay(c);
    if (!g_System.m_bKeepDefeated || r == 1)
      c.m_bRemoved = 1;
    else
      RequestSystemSound(kSoundCharaDefeated);
    return r;
  };
  // One chara's step: STEP_GO_ON, or the result that ends the walk.
  auto step = [this, &defeat, bBlockCharas](cStageChara& c) -> int {
    if (!c.m_bEnabled || !c.m_bPresent || c.m_bDefeated || c.m_bRemoved) return STEP_GO_ON;
    c.RaiseTrigger(FlowTrigger::Always);
    m_lpCurChara = &c;
    const int nDied = c.Update(0);
    m_lpCurChara = nullptr;
    if (nDied) {
      const int r = defeat(c);
      if (r == 1) return STEP_FINISH;
      if (r == 2) return STEP_DEFEAT;
      return STEP_GO_ON;
    }
    // Inside the walk the sweep only settles player 1; the charas it would
    // erase leave at the end of the pass.
    if (m_bSweep) {
      const int r = SweepDefeatedCharas(false);
      if (r != STEP_GO_ON) return r;
    }
    switch (MoveStageChara(c, *this, !bBlockCharas)) {
      case MOVED_FALLEN: {
        RequestSystemSound(kSoundCharaDefeated);
        const int r = defeat(c);
        if (r == 1) return STEP_FINISH;
        if (r == 2) return STEP_DEFEAT;
        break;
      }
      case MOVED_LEAVING: c.m_bRemoved = 1; break;
      default:
        c.CharaDecayImpulseX();
        c.CharaDecayImpulseY();
        break;
    }
    return STEP_GO_ON;
  };
  // The block charas are the roster's, in the list's order, with those a
  // step adds at the list's end: no walk of every chara to find the few.
  // Nothing is erased until the sweep after the walk.
  const std::vector<cStageChara*>* lpBlock = bBlockCharas ? StandingBlockCharas() : nullptr;
  if (lpBlock) {
    for (size_t k = 0; lpBlock && k < lpBlock->size(); ++k) {
      if (cStageChara* o = (*lpBlock)[k]) {
        const int r = step(*o);
        if (r != STEP_GO_ON) return r;
      }
      lpBlock = StandingBlockCharas();
    }
  } else {
    // A walker's step reads members all over the first part of it (play/
    // live_chara.h lays them out), up to the first line of the flow runs'
    // numbers. What lies after (the definition, hit ranges, effect, gauges,
    // family, the carried item) only a hit, a command, the drawing or a
    // defeat reads.
    // Its trigger walk and flow pass read its first run, and the first
    // command's run state of that run, which lie apart from the chara:
    // asked for once the lines that point to them have come.
    const bool bWhole = !bBlockCharas && g_lstChara.size() >= kAskWholeFrom;
    auto askChara = [bWhole](const cStageChara& o) {
      if (bWhole) {
        AskAheadSpan(&o, &o.m_FlowNumbers);
        AskAhead(&o.m_FlowNumbers);
      } else {
        AskAhead(&o.m_DefTests);
      }
    };
    auto askRun = [bWhole](const cStageChara& o) {
      if (bWhole) AskAhead(o.m_vFlowRun.data());
    };
    auto askCommandRun = [bWhole](const cStageChara& o) {
      if (bWhole && !o.m_vFlowRun.empty()) AskAhead(o.m_vFlowRun.front().m_vCommand.data());
    };
    for (auto& pc : WalkCharas(askChara, askRun, askCommandRun)) {
      cStageChara& c = *pc;
      if ((c.m_DefTests.bBlockChara != 0) != bBlockCharas) continue;
      const int r = step(c);
      if (r != STEP_GO_ON) return r;
    }
  }
  SweepCharas();
  SweepItems();
  return STEP_GO_ON;
}

int cSceneStage::StepShots() {
  // Areas 4 and 5: the players' shots and the stage charas'.
  const REMOVALAREA aArea[2] = {RemovalAreaOf(g_Stage.m_aSub[3]), RemovalAreaOf(g_Stage.m_aSub[4])};
  m_Shots.StepAll(m_nSubStep, aArea);
  return STEP_GO_ON;
}

void cSceneStage::RemoveOffScreen() {
  const REMOVALAREA aArea[3] = {RemovalAreaOf(g_Stage.m_aSub[0]), RemovalAreaOf(g_Stage.m_aSub[1]),
                                RemovalAreaOf(g_Stage.m_aSub[2])};
  // Neither kind of chara leaves off screen on most stages: no walk then.
  if (m_abOffScreen[0] || m_abOffScreen[1])
    for (auto& pc : g_lstChara) {
      cStageChara& c = *pc;
      const int k = c.m_DefTests.bBlockChara ? 1 : 0;
      if (!m_abOffScreen[k] || c.m_bDefeated || !c.m_bEnabled) continue;
      if (c.IsOutOfArea(aArea[k])) c.m_bRemoved = 1;
    }
  if (m_abOffScreen[2])
    for (auto& pi : g_lstItem)
      if (pi->IsOutOfArea(aArea[2])) pi->m_bRemoved = 1;
  // Freed at once: nothing holds them during this step.
  SweepCharas();
  SweepItems();
}

int cSceneStage::ResolvePlayerContacts() {
  cPlayer* p = ::FirstPlayer();
  if (!p || p->m_bDefeated) return STEP_GO_ON;
  if (IsHitSubStep(m_vHitSubStep, m_nSubStep)) {
    const int r = ResolveShotHits();
    if (m_bSweep) {
      m_bSweep = 0;
      SweepCharas();
    }
    if (r != STEP_GO_ON) return r;
  }
  const int rc = ResolveCharaContacts();
  if (m_bSweep) {
    m_bSweep = 0;
    SweepCharas();
  }
  if (rc != STEP_GO_ON) return rc;
  m_Shots.ClashShots();
  const int r = TouchItems(*p);
  if (r == 2) return STEP_DEFEAT;
  if (r == 1 || g_CharaScene.m_bStageEnd) return STEP_FINISH;
  if (m_nStageEnd == 1) return STEP_FINISH;
  if (m_nStageEnd == 2) return STEP_DEFEAT;
  return STEP_GO_ON;
}

// ---- The frame ----------------------------------------------------------------

void cSceneStage::PlayFrame() {
  const cOneRequestPerSound oneRequestPerSound;
  if (m_bCloseRequest) {
    PostMessage(g_hWndMain, WM_CLOSE, 0, 0);
    return;
  }
  if (OpenPauseMenu()) return;
  if (CheckReplaySaveKeys()) return;
  ++m_nPlayFrame;
  TargetIndexNewFrame();
  CompactLiveLists();

  // Player 1's input. The closing key of a menu or wait is swallowed until a
  // frame in which nothing is newly pressed. A replay takes its keys from
  // the record alone.
  if (m_Start.nTitleChoice == 4) {
    if (!PlayReplayInput()) return;
  } else {
    PLAYERKEYS keys;
    if (g_StageLinks.pfnReadKeys) g_StageLinks.pfnReadKeys(keys);
    if (keys.wPressed == 0) {
      m_bKeySwallow = 0;
    } else if (m_bKeySwallow && g_StageLinks.pfnClearPressed) {
      g_StageLinks.pfnClearPressed();
    }
  }
  if (g_StageLinks.pfnRecordInput) g_StageLinks.pfnRecordInput();
  RecordReplayInput();
  if (g_StageLinks.pfnReadKeyLogs) {
    g_StageLinks.pfnReadKeyLogs(m_avKeyLog);
    for (int i = 0; i < KEY_LOGS; ++i) m_KeyLogs.aLog[i] = m_avKeyLog[i];
  }

  // Each way out ends the frame without drawing: the screen keeps the
  // previous picture.
  auto finish = [this] {
    FinishStage();
    m_nState = STAGESTATE_RESULT;
  };
  auto defeat = [this, &finish] {
    if (DefeatPlayer1() == 1) finish();
  };

  TickPlayTimer();
  if (TickStageTimeLimit(-1) && !Player1Defeated()) {
    defeat();
    return;
  }

  // The flows' trigger marks of a frame: a flow examined in one sub-step
  // is not raised again by the same trigger in the next. The players' are
  // cleared here; the stage charas' by the first sub-step's conditions
  // pass, in its walk of them (here too in a frame of no sub-steps).
  for (auto& p : g_vPlayer) p->CharaResetFlowMarks();
  const int n = static_cast<int>(g_Stage.m_nSpeedDiv);
  if (n < 1)
    for (auto& c : g_lstChara)
      if (!c->m_bDefeated) c->CharaResetFlowMarks();

  // A step's result other than going on ends the frame.
  auto outcome = [&finish, &defeat](int r) {
    if (r == STEP_FINISH) finish();
    if (r == STEP_DEFEAT) defeat();
    return r != STEP_GO_ON;
  };
  for (int k = 1; k <= n; ++k) {
    m_nSubStep = k;
    ++m_nSubStepCount;
    // The charas' timers run on, player 1's defeat or not; their life
    // times only while player 1 stands. The conditions pass may keep the
    // charas' house in its own walk of them.
    const bool bCountLifeTimes = !Player1Defeated();
    const bool bKept = EvaluateCharaConditions(m_Shots, k == 1, CHARAKEEPING{&KeepStageChara, bCountLifeTimes});
    KeepHouse(bCountLifeTimes, bKept);
    StepScroll(SCROLL_X);
    StepScroll(SCROLL_Y);
    if (!Player1Defeated()) {
      if (outcome(StepCharas(true))) return;
      if (outcome(StepPlayer1())) return;
      if (outcome(StepCharas(false))) return;
    }
    if (StepShots() != STEP_GO_ON) return;
    if (k == 1 && !Player1Defeated()) RemoveOffScreen();
    if (!Player1Defeated() && outcome(ResolvePlayerContacts())) return;
  }
  DrawStageFrame(1, 0, 1, 1);
}

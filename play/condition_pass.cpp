#include "play/condition_pass.h"

#include "base/checked_containers.h"
#include "flow/conditions.h"
#include "play/item_object.h"
#include "play/live_lists.h"
#include "play/player.h"
#include "play/shot_lists.h"
#include "play/stage_chara.h"
#include "records/block.h"

namespace {

bool Evaluate(cShotLists& shots, bool bResetFlowMarks, const CHARAKEEPING* lpKeeping) {
  for (auto& p : g_vPlayer) {
    p->m_bEnabled = 1;
    p->m_bOnScreen = 1;
  }
  if (cVector<uint8_t>* sw = g_CharaScene.m_lpSwitches) FillByte(*sw, 0);

  // Only a chara's own conditions read another chara (its target), and
  // only its switch reads what the other charas' tests turned on. With no
  // conditions among the charas, each chara's appearance follows at once
  // from its own tests, in the same walk, and only the switch-linked ones
  // wait for every switch of the pass: the same results as a second walk.
  const bool bOneWalk = cConditionsMark<CONDITIONS_CHARAS>::Count() == 0;
  // The items' conditions (for player 1, and so perhaps its target) are
  // tested after the charas' walk, the housekeeping after both.
  const bool bKeep = bOneWalk && lpKeeping && cConditionsMark<CONDITIONS_ITEMS>::Count() == 0;
  // Game thread only; holds charas of this pass alone (nothing is erased
  // during it).
  static cVector<cStageChara*> s_vSwitchLinked;
  s_vSwitchLinked.clear();

  // A chara already taken out waits only for the sweep (the flows' marks
  // of the frame are still cleared, on every chara not defeated). Every
  // line the tests read is asked for ahead (play/live_chara.h lays them
  // out): the object's first (the switches, the life time and the screen
  // box), the box, and the marks with the appearance flags and the
  // definition's tests; the contact and jump flags where the chara's
  // appearance follows in this walk, the box kept at the sub-step's start
  // where its house is kept too. The conditions' list, mode and latch only
  // while some chara has conditions. The first flow run, found through the
  // members, is asked for once they have come.
  auto askMembers = [bResetFlowMarks, bOneWalk, bKeep](const cStageChara& o) {
    AskAhead(&o.m_nLifeTime);
    AskAhead(&o.m_dX);
    AskAhead(&o.m_bRemoved);
    if (bOneWalk) AskAhead(&o.m_bJumpB);
    else AskAhead(&o.m_Def.m_vecCondition);
    if (bKeep) AskAhead(&o.m_dSavedBox);
    if (bResetFlowMarks) {
      AskAhead(static_cast<const cFlowChara*>(&o));
      AskAhead(&o.m_vFlowRun);
      AskAhead(&o.m_FlowNumbers);
    }
  };
  auto askRuns = [bResetFlowMarks](const cStageChara& o) {
    if (bResetFlowMarks && !o.m_vFlowRun.empty()) AskAhead(o.m_vFlowRun.data());
  };
  for (auto& pc : WalkCharas(askMembers, askRuns)) {
    cStageChara& c = *pc;
    if (bResetFlowMarks && !c.m_bDefeated) c.CharaResetFlowMarks();
    if (c.m_bRemoved) continue;
    // The mark stands for the list's emptiness: the list lies lines away.
    if (!c.m_ConditionsMark.Has() ||
        CheckConditionList(c.m_Def.m_vecCondition, c.m_Def.m_nCondMode, c.m_Def.m_nCondLatch, c.m_bCondLatched, c)) {
      c.m_bEnabled = 1;
      c.m_bOnScreen = c.IsOnScreen();
      c.StageCharaUpdateActive();
    } else {
      c.m_bEnabled = 0;
      c.m_bOnScreen = 0;
    }
    if (!bOneWalk) continue;
    if (!c.m_bEnabled) {
      c.m_bPresent = 0;
    } else if (c.m_DefTests.bSwitchLinked) {
      s_vSwitchLinked.push_back(&c);
      continue;
    } else {
      c.m_bPresent = c.StageCharaTryAppear() ? 1 : 0;
    }
    if (bKeep) lpKeeping->pfnKeep(c, lpKeeping->bCountLifeTimes);
  }
  // Only now has every active chara turned its switch on.
  if (bOneWalk) {
    for (cStageChara* c : s_vSwitchLinked) {
      c->m_bPresent = c->StageCharaTryAppear() ? 1 : 0;
      if (bKeep) lpKeeping->pfnKeep(*c, lpKeeping->bCountLifeTimes);
    }
    s_vSwitchLinked.clear();
  } else {
    for (auto& pc : WalkCharas([](const cStageChara& o) {
           AskAhead(&o.m_bEnabled);
           AskAhead(&o.m_dX);
           AskAhead(&o.m_bRemoved);
           AskAhead(&o.m_bJumpB);
         })) {
      cStageChara& c = *pc;
      if (c.m_bRemoved) continue;
      c.m_bPresent = c.m_bEnabled && c.StageCharaTryAppear() ? 1 : 0;
    }
  }

  for (auto& pi : WalkAhead(g_lstItem, [](const cItemObj& o) {
         AskAhead(&o.m_bRemoved);
         AskAhead(&o.m_bEnabled);
         AskAhead(&o.m_Def.m_vecCondition);
       })) {
    cItemObj& it = *pi;
    if (it.m_bRemoved) continue;
    it.m_bEnabled = CheckItemConditions(it);
    it.m_bOnScreen = it.m_bEnabled ? it.IsOnScreen() : 0;
  }
  for (auto& ps : shots.m_lstShot) {
    ps->m_bEnabled = 1;
    ps->m_bOnScreen = ps->IsOnScreen();
  }
  return bKeep;
}

}  // namespace

void EvaluateCharaConditions(cShotLists& shots, bool bResetFlowMarks) { Evaluate(shots, bResetFlowMarks, nullptr); }

bool EvaluateCharaConditions(cShotLists& shots, bool bResetFlowMarks, const CHARAKEEPING& keeping) {
  return Evaluate(shots, bResetFlowMarks, &keeping);
}

int CheckItemConditions(cItemObj& item) {
  const cEdItem& d = item.m_Def;
  if (d.m_vecCondition.empty()) return 1;
  // Items and blocks are tested for player 1; a stage without one has no
  // subject, and its items stay as placed.
  cPlayer* p1 = FirstPlayer();
  if (!p1) return 1;
  return CheckConditionList(d.m_vecCondition, d.m_nCondMode, d.m_nCondLatch, item.m_bCondLatched, *p1);
}

bool CheckStageBlockConditions(const cEdBlock& block) {
  cPlayer* p1 = FirstPlayer();
  if (!p1) return true;
  return CheckConditionList(block.m_vecCondition, block.m_nCondMode, block.m_nCondLatch, block.m_bCondLatched, *p1) !=
         0;
}

void InstallBlockConditionTest() { SetBlockConditionTest(&CheckStageBlockConditions); }

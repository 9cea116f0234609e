// The play frame's answers to what moving did: player 1 falling out below
// the stage and pushed and crushed by an auto-scrolling view; a chara that
// falls defeated with every Died flow and no other, one that leaves the
// stage or its removal area gone; a carried item that defeats player 1
// ending the frame; housekeeping through player 1's defeat; the menu state
// cleared for every attempt; life times running out.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "play/live_lists.h"
#include "play/play_links.h"
#include "play/player.h"
#include "play/stage_chara.h"
#include "records/common_palette.h"
#include "records/flow_enums.h"
#include "records/start_tables.h"
#include "tests/play/scene_fixture.h"
#include "tests/support/flow_fixtures.h"

namespace {

std::vector<int> g_vSounds;

constexpr uint8_t kLeft = 2;

class PlayFrame : public cSceneTest {
 protected:
  void SetUp() override {
    cSceneTest::SetUp();
    g_vSounds.clear();
    g_PlayLinks.pfnPlaySound = [](int n) { g_vSounds.push_back(n); };
  }
  // The floor of row 14 taken out from column c0 to c1.
  void OpenPit(int c0, int c1) {
    std::erase_if(m_Stage.m_vecBlock, [&](const cEdBlock& b) { return b.m_nColumn >= c0 && b.m_nColumn <= c1; });
  }
  // Updates until player 1 is defeated or n frames ran; the frames run.
  static int UntilDefeated(cSceneStage& s, int n) {
    int i = 0;
    while (i < n && !s.Player1Defeated()) {
      s.Update();
      ++i;
    }
    return i;
  }
  static int Count(int nSound) { return static_cast<int>(std::count(g_vSounds.begin(), g_vSounds.end(), nSound)); }
};

namespace {

// A flow that adds 1 to common variable nVar in each of its n frames.
cEdFlow CountingFlow(int nVar, int n) {
  cEdCommand add = MakeFlowCommand(FlowCommandKind::StatusOp);
  add.m_vParam[0] = 1;  // a variable
  add.m_vParam[1] = 0;  // common
  add.m_vParam[2] = nVar;
  add.m_vParam[5] = 1;  // +=
  add.m_vParam[7] = 1;
  cEdFlow f = MakeFlowOf(FlowTrigger::Always, {});
  f.m_vecCommand.assign(static_cast<size_t>(n), add);
  return f;
}

}  // namespace

TEST_F(PlayFrame, ACharaDefeatedWithHpLeftStepsOnlyItsDiedFlows) {
  // Its HP untouched, it falls out of the stage; its counting flow steps
  // once a frame and not once more in its defeat, while its Died flow runs.
  OpenPit(8, 9);
  g_Progress.m_vVar.assign(4, 0);
  cEdChara faller = MakeEnemyDef(5);
  faller.m_vecFlow.push_back(CountingFlow(0, 400));
  faller.m_vecFlow.push_back(CountingFlow(1, 1));
  faller.m_vecFlow.back().m_byTrigger = FlowTrigger::Died;
  m_Stage.m_vecChara.push_back(PlacedAt(faller, 8, 13));
  auto s = Play();
  ASSERT_EQ(g_lstChara.size(), 1u);
  int nFrames = 0;
  for (; nFrames < 300 && !g_lstChara.empty(); ++nFrames) {
    const int32_t nBefore = g_Progress.m_vVar[0];
    s->Update();
    ASSERT_LE(g_Progress.m_vVar[0] - nBefore, 1) << "frame " << nFrames;
  }
  ASSERT_TRUE(g_lstChara.empty());
  EXPECT_GT(g_Progress.m_vVar[0], 5);
  EXPECT_EQ(g_Progress.m_vVar[1], 1);
  EXPECT_EQ(Count(9), 1);
}

TEST_F(PlayFrame, ACarriedItemThatDefeatsPlayerOneEndsTheFrameAtOnce) {
  // The holder falls out first in the list and hands player 1 an item that
  // takes all its HP; the counter after it steps no more in that frame.
  OpenPit(8, 9);
  g_Progress.m_vVar.assign(4, 0);
  cEdCommand kill = MakeItemCommand(ItemCommandKind::StatusOp);
  kill.m_vParam[4] = CharaStatus::Hp;
  kill.m_vParam[5] = 2;  // -=
  kill.m_vParam[7] = 100;
  m_Stage.m_vecItem.push_back(MakeItemDef({kill}));
  cEdChara holder = MakeEnemyDef(5);
  holder.m_nPlacementValue = 1;  // item placement 0
  m_Stage.m_vecChara.push_back(PlacedAt(holder, 8, 13));
  cEdChara counter = MakeEnemyDef(5);
  counter.m_vecFlow.push_back(CountingFlow(0, 400));
  m_Stage.m_vecChara.push_back(PlacedAt(counter, 14, 13));
  auto s = Play();
  ASSERT_EQ(g_lstChara.size(), 2u);
  ASSERT_NE(g_lstChara.front()->GetCarriedItem(), nullptr);
  int32_t nBefore = 0;
  for (int n = 0; n < 300 && !s->Player1Defeated(); ++n) {
    nBefore = g_Progress.m_vVar[0];
    s->Update();
  }
  ASSERT_TRUE(s->Player1Defeated());
  EXPECT_LE(FirstPlayer()->m_nHp, 0);
  EXPECT_GT(nBefore, 5);
  EXPECT_EQ(g_Progress.m_vVar[0], nBefore);
}

TEST_F(PlayFrame, TheCharasHousekeepingGoesOnWhilePlayerOneIsDefeated) {
  // A walker pressed against a wall touches it every frame; once the time
  // is over, nothing moves, and its wall touch of the frame before is gone.
  m_Stage.m_bTimeLimit = 1;
  m_Stage.m_nTimeLimit = 1;
  PlaceColumn(m_Stage, 9, 10, 13, 1);
  cEdChara walker = MakeEnemyDef(5);
  walker.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {MakeStraightMove(3, 20, 1000)}));
  m_Stage.m_vecChara.push_back(PlacedAt(walker, 6, 13));
  auto s = Play();
  ASSERT_EQ(g_lstChara.size(), 1u);
  const cStageChara& w = *g_lstChara.front();
  UntilDefeated(*s, 200);
  ASSERT_TRUE(s->Player1Defeated());
  EXPECT_EQ(w.m_bTouchRight, 1);
  s->Update();
  EXPECT_EQ(w.m_bTouchRight, 0);
}

TEST_F(PlayFrame, TheSceneAndEachAttemptStartWithOneClearedMenuState) {
  m_Stage.m_bTimeLimit = 1;
  m_Stage.m_nTimeLimit = 1;
  auto dirty = [] {
    g_MenuState.vecState.assign(3, MENUSTATE{1, 2, 3, 4});
    g_MenuState.lpCurrent = &g_MenuState.vecState[2];
    g_MenuState.lpPrevious = &g_MenuState.vecState[1];
    g_MenuState.nCurrent = 2;
  };
  auto expectCleared = [](const char* pszWhen) {
    SCOPED_TRACE(pszWhen);
    ASSERT_EQ(g_MenuState.vecState.size(), 1u);
    const MENUSTATE& m = g_MenuState.vecState[0];
    EXPECT_EQ(m.nCol | m.nRow | m.nX | m.nY, 0);
    EXPECT_EQ(g_MenuState.lpCurrent, &g_MenuState.vecState[0]);
    EXPECT_EQ(g_MenuState.nCurrent, 0);
  };
  dirty();
  auto s = Play();
  expectCleared("the scene's start");
  dirty();
  // The time runs out; the miss settles and the stage is set up again.
  UntilDefeated(*s, 200);
  ASSERT_TRUE(s->Player1Defeated());
  for (int i = 0; i < 400 && s->Player1Defeated(); ++i) s->Update();
  ASSERT_FALSE(s->Player1Defeated());
  expectCleared("the next attempt");
  ResetMenuState();
}

TEST_F(PlayFrame, PlayerOneFallingOutBelowTheStageIsDefeated) {
  OpenPit(1, 4);  // under player 1's cell
  auto s = Play();
  const int n = UntilDefeated(*s, 300);
  ASSERT_TRUE(s->Player1Defeated());
  // The fall takes it below the stage's last row; it never stands there.
  EXPECT_GT(n, 5);
  EXPECT_EQ(Count(8), 1);
  EXPECT_GE(FirstPlayer()->m_dBottom, (15 + STAGE_MARGIN_CELLS) * 32.0 - 1.0);
}

TEST_F(PlayFrame, AnAutoScrollingViewPushesPlayerOneAlongAndCrushesItAgainstAWall) {
  m_Stage = MakeSceneStage(60);
  m_Stage.m_vecChara.push_back(PlacedAt(MakeCharaDef(0, 10), 2, 13));
  m_Stage.m_nScrollKindX = 1;
  m_Stage.m_nAutoScrollX = 40;  // 4 pixels a frame
  PlaceColumn(m_Stage, 30, 10, 13, 1);
  auto s = Play();
  const double x0 = FirstPlayer()->m_dX;
  for (int i = 0; i < 100; ++i) s->Update();
  ASSERT_FALSE(s->Player1Defeated());
  // Standing still, it is carried with the view's left edge.
  const cPlayer& p = *FirstPlayer();
  EXPECT_GT(p.m_dX, x0 + 100);
  EXPECT_EQ(p.m_dX, s->m_aScroll[SCROLL_X].dPos);
  UntilDefeated(*s, 600);
  ASSERT_TRUE(s->Player1Defeated());
  // Caught between the view's edge and the wall's left side.
  EXPECT_LE(FirstPlayer()->m_dRight, (30 + STAGE_MARGIN_CELLS) * 32.0);
  EXPECT_GT(FirstPlayer()->m_dRight, (29 + STAGE_MARGIN_CELLS) * 32.0);
}

TEST_F(PlayFrame, ACharaThatFallsOutIsDefeatedWithEveryDiedFlow) {
  OpenPit(8, 9);
  cEdChara faller = MakeEnemyDef(5);
  // Each Died flow takes one HP from its target, player 1.
  for (int i = 0; i < 2; ++i) faller.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Died, {MakeHpCommand(1, 2, 1)}));
  m_Stage.m_vecChara.push_back(PlacedAt(faller, 8, 13));
  auto s = Play();
  ASSERT_EQ(g_lstChara.size(), 1u);
  for (int i = 0; i < 200 && !g_lstChara.empty(); ++i) s->Update();
  EXPECT_TRUE(g_lstChara.empty());
  EXPECT_EQ(Count(9), 1);
  EXPECT_EQ(FirstPlayer()->m_nHp, 8);
}

TEST_F(PlayFrame, CharasFallingOutInOneFrameRequestTheDefeatSoundOnce) {
  // Two fall out of the pit in the same frame, the third, ten rows higher,
  // some frames later: each sound has one buffer that a new play restarts,
  // so one request a frame plays what every request would.
  OpenPit(8, 9);
  const cEdChara faller = MakeEnemyDef(5);
  for (const auto& [c, r] : {std::pair{8, 13}, {9, 13}, {8, 3}}) m_Stage.m_vecChara.push_back(PlacedAt(faller, c, r));
  auto s = Play();
  ASSERT_EQ(g_lstChara.size(), 3u);
  std::vector<size_t> vLeft;
  for (int i = 0; i < 300 && !g_lstChara.empty(); ++i) {
    const size_t nBefore = g_lstChara.size();
    s->Update();
    if (g_lstChara.size() != nBefore) vLeft.push_back(nBefore - g_lstChara.size());
  }
  EXPECT_TRUE(g_lstChara.empty());
  EXPECT_EQ(vLeft, (std::vector<size_t>{2, 1}));
  EXPECT_EQ(Count(9), 2);
}

TEST_F(PlayFrame, ACharaLeavesByTheStagesEdgeOrByItsRemovalArea) {
  // A flier active wherever it is, flying left at 4 pixels a frame.
  cEdChara flier = MakeEnemyDef(5);
  flier.m_nMoveType = 1;
  flier.m_nViewTestKind = 3;
  flier.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {MakeStraightMove(kLeft, 40, 100)}));
  m_Stage = MakeSceneStage(60);
  m_Stage.m_vecChara.push_back(PlacedAt(MakeCharaDef(0, 10), 2, 13));
  m_Stage.m_vecChara.push_back(PlacedAt(flier, 12, 5));
  for (const bool bArea : {false, true}) {
    SCOPED_TRACE(bArea ? "removal area 1, its left side a cell beyond the view" : "the padded stage's edge");
    m_Stage.m_aSub[0].Set(bArea ? 1 : 0, 0, 0, 0, 1, 0, 0, 0);
    auto s = Play();
    ASSERT_EQ(g_lstChara.size(), 1u);
    double dLeft = 0, dRight = 0;
    for (int i = 0; i < 400 && !g_lstChara.empty(); ++i) {
      dLeft = g_lstChara.front()->m_dX;
      dRight = g_lstChara.front()->m_dRight;
      s->Update();
    }
    EXPECT_TRUE(g_lstChara.empty());
    // Gone in the frame that takes it past its line, neither earlier nor
    // later: the view starts at stage pixel 320.
    if (bArea) {
      EXPECT_GT(dRight, 320.0 - 32.0);
      EXPECT_LE(dRight, 320.0 - 32.0 + 4.0);
    } else {
      EXPECT_GT(dLeft, 0.0);
      EXPECT_LE(dLeft, 4.0);
    }
    EXPECT_EQ(Count(9), 0);
    s.reset();
    ClearScene();
  }
}

TEST_F(PlayFrame, LifeTimesOfCharasAndItemsRunOut) {
  auto s = Play();
  cPlayer& owner = *FirstPlayer();
  owner.m_nDir = 1;
  owner.m_dY -= 32;  // the summons level with its middle stand clear of the floor
  owner.SyncBoxY();
  cEdShot p;
  p.SetDefaults();
  p.m_cCount = 1;
  p.m_bySetting41 = 1;  // a life time of 3 tenths: 18 frames
  p.m_nLaunch2 = 3;
  g_CommonPalette.m_vecChara.resize(1);
  g_CommonPalette.m_vecChara.push_back(MakeEnemyDef(5));
  g_CommonPalette.m_vecItem.resize(1);
  g_CommonPalette.m_vecItem.push_back(MakeItemDef({}));
  p.m_nSummonIndex = 1;
  s->SummonObjects(owner, 14, 0, p);
  s->SummonObjects(owner, 15, 0, p);
  ASSERT_EQ(g_lstChara.size(), 1u);
  ASSERT_EQ(g_lstItem.size(), 1u);
  for (int i = 0; i < 18; ++i) s->Update();
  EXPECT_EQ(g_lstChara.size(), 1u);
  EXPECT_EQ(g_lstItem.size(), 1u);
  s->Update();
  EXPECT_TRUE(g_lstChara.empty());
  EXPECT_TRUE(g_lstItem.empty());
  g_CommonPalette = cEdCommonPalette();
}

}  // namespace

// Block charas against charas of each move type: passing through, the
// fliers' push along the smaller overlap and their crush, a block chara
// never meeting itself, and the carrier strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "play/block_chara_collision.h"
#include "play/box_columns.h"
#include "play/player.h"
#include "play/stage_scene.h"
#include "records/flow_enums.h"
#include "tests/play/scene_fixture.h"
#include "tests/support/flow_fixtures.h"
#include "tests/play/chara_fixture.h"

namespace {

class BlockCharaCollisionTest : public cCharaFixture {
 protected:
  // bFailing: its definition has a condition that fails (common variable 1
  // is not 1).
  cStageChara& Block(int col, int row, int nId, bool bFailing = false) {
    cEdChara d = MakeEnemyDef(1);
    d.m_bBlockChara = 1;
    d.m_nMoveType = 1;
    if (bFailing) d.m_vecCondition.push_back(MakeVarEqualsCondition(FlowConditionKind::CommonVarCondition, 1, 1));
    cStageChara& b = AddEnemy(d, col, row, nullptr, nId);
    Pass();  // without conditions it takes part
    BeginSubStepMove(b);
    EndSubStepMove(b);
    return b;
  }
  cStageChara& Flier(int nMoveType, double x, double y) {
    cEdChara d = MakeEnemyDef(1);
    d.m_nMoveType = static_cast<uint8_t>(nMoveType);
    cStageChara& c = AddEnemy(d, 0, 0, nullptr, 500 + static_cast<int>(g_lstChara.size()));
    c.m_dX = x;
    c.m_dY = y;
    c.ClampX(-1);
    c.ClampY(-1);
    BeginSubStepMove(c);
    EndSubStepMove(c);
    return c;
  }
};

TEST_F(BlockCharaCollisionTest, MoveTypesMeetABlockCharaTheirOwnWay) {
  struct CASE {
    const char* name;
    int nMoveType;
    double dx;  // the chara's left relative to the block chara's
    int nResult;
    double dExpectX;  // relative left afterwards
  };
  // The chara (16 × 24 box) overlaps the block chara's left edge by 4 pixels.
  const CASE cases[] = {
      {"passes blocks", 1, -12, 0, -12},
      {"pushed out to the left", 2, -12, 0, -16},
      {"stops on any push", 3, -12, 2, -12},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLiveObjects();
    cStageChara& b = Block(8, 5, 400);
    cStageChara& f = Flier(c.nMoveType, b.m_dX + c.dx, b.m_dY + 4);
    EXPECT_EQ(CollideWithBlockCharas(f, g_lstChara), c.nResult);
    EXPECT_DOUBLE_EQ(f.m_dX - b.m_dX, c.dExpectX);
  }
}

TEST_F(BlockCharaCollisionTest, ABlockCharaNeverMeetsItselfButMeetsOthers) {
  cStageChara& a = Block(8, 5, 401);
  EXPECT_EQ(OverlapsBlockChara(a, 0), 0);
  cStageChara& b = Block(8, 5, 402);
  // A chara that passes blocks (as these block charas do) overlaps none.
  EXPECT_EQ(OverlapsBlockChara(a, 0), 0);
  cStageChara& w = Flier(2, a.m_dX, a.m_dY);
  EXPECT_EQ(OverlapsBlockChara(w, 0), 1);
  EXPECT_EQ(OverlapsBlockChara(w, 401), 1);
  // Defeated block charas are no solids, nor those whose conditions fail.
  b.m_bDefeated = 1;
  EXPECT_EQ(OverlapsBlockChara(w, 401), 0);
  Block(8, 5, 403, true);
  EXPECT_EQ(OverlapsBlockChara(w, 401), 0);
}

TEST_F(BlockCharaCollisionTest, TheCarrierStripReachesFivePixelsBelowTheFeet) {
  cStageChara& b = Block(8, 6, 403);
  cPlayer& p = AddPlayer(8);
  p.m_nCarrierId = 403;
  for (double gap : {0.0, 4.0, 5.0, 6.0}) {
    SCOPED_TRACE(gap);
    p.m_dY = b.m_dY - p.m_nBoxH - gap;
    p.ClampY(-1);
    // The strip runs from the bottom row to bottom + 5: a gap of up to 4
    // free rows reaches the carrier's top.
    const int bNear = gap <= 4.0;
    EXPECT_EQ(IsOnCarrier(p), bNear);
    EXPECT_EQ(FindCarrierBelow(p) == &b, bNear != 0);
  }
}

// A block chara that moves (a warp across many columns of the roster's
// index, then a step) is met where it went.
TEST_F(BlockCharaCollisionTest, TheRosterMeetsABlockCharaWhereItMoved) {
  cStageChara& b = Block(30, 6, 404);
  cStageChara& w = Flier(2, CellPx(4), CellPx(6) + 8);
  cPlayer& p = AddPlayer(12);
  EXPECT_EQ(OverlapsBlockChara(w, 0), 0);
  EXPECT_EQ(FindCarrierBelow(p), nullptr);
  b.SetPosition(w.m_dX + 8, w.m_dY);
  EXPECT_EQ(OverlapsBlockChara(w, 0), 1);
  EXPECT_EQ(CollideWithBlockCharas(w, g_lstChara), 0);
  EXPECT_DOUBLE_EQ(w.m_dRight + 1, b.m_dX);  // pushed out to the left
  // Under player 1's feet, two columns on and back.
  b.SetPosition(p.m_dX, p.m_dBottom + 2);
  EXPECT_EQ(FindCarrierBelow(p), &b);
  b.MoveAxis(0, 128.0);
  EXPECT_EQ(FindCarrierBelow(p), nullptr);
  b.MoveAxis(0, -128.0);
  EXPECT_EQ(FindCarrierBelow(p), &b);
}

// The roster follows g_lstChara through appends, erasures anywhere in it
// (one at a time and by the sweep, enough to have its slots numbered anew)
// and the list emptied and filled again: its block charas are the list's,
// in the list's order, and the walks meet the first of stacked block
// charas (and of block charas sharing an id) in that order, as the walks
// over the whole list do.
TEST_F(BlockCharaCollisionTest, TheRosterFollowsTheListThroughErasuresAndRefills) {
  uint32_t nSeed = 12345;
  auto rnd = [&nSeed](int n) {
    nSeed = nSeed * 1103515245u + 12345u;
    return static_cast<int>((nSeed >> 16) % static_cast<uint32_t>(n));
  };
  cEdChara block = MakeEnemyDef(1);
  block.m_bBlockChara = 1;
  block.m_nMoveType = 1;
  const cEdChara walker = MakeEnemyDef(1);
  auto check = [&](cPlayer& p) {
    std::vector<cStageChara*> vList, vRoster;
    for (auto& c : g_lstChara)
      if (c->m_Def.m_bBlockChara) vList.push_back(c.get());
    for (cStageChara* o : *StandingBlockCharas())
      if (o) vRoster.push_back(o);
    EXPECT_EQ(vRoster, vList);
    cStageChara* lpBelow = FindCarrierBelow(p);
    const int bOnCarrier = IsOnCarrier(p);
    UseBlockCharaRosterForTests(false);
    EXPECT_EQ(lpBelow, FindCarrierBelow(p));
    EXPECT_EQ(bOnCarrier, IsOnCarrier(p));
    UseBlockCharaRosterForTests(true);
    return lpBelow != nullptr;
  };
  int nFound = 0;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    cPlayer& p = AddPlayer(12);
    // Half of them block charas, a third of those stacked under player 1's
    // feet, the rest far off; ids shared among several.
    for (int i = 0; i < 300; ++i) {
      const bool bBlock = i % 2 == 0;
      cStageChara& c = AddEnemy(bBlock ? block : walker, 30 + rnd(40), 6, nullptr, 1000 + rnd(12));
      if (bBlock && rnd(3) == 0) c.SetPosition(p.m_dX + rnd(8), p.m_dBottom + 1 + rnd(3));
    }
    Pass();  // their (empty) conditions hold: they take part
    p.m_nCarrierId = 1000 + round;
    p.m_bRidingChara = 1;
    nFound += check(p);
    while (g_lstChara.size() > 20) {
      if (rnd(4) == 0) {
        // The sweep takes every chara marked, wherever it is.
        for (auto& c : g_lstChara) c->m_bRemoved = rnd(4) == 0;
        SweepCharas();
      } else {
        EraseChara(std::next(g_lstChara.begin(), rnd(static_cast<int>(g_lstChara.size()))));
      }
      nFound += check(p);
      // Now and then a chara joins at the end, under the feet.
      if (rnd(5) == 0) AddEnemy(block, 0, 0, nullptr, 1000 + rnd(12)).SetPosition(p.m_dX, p.m_dBottom + 2);
    }
    ClearLiveObjects();
    EXPECT_TRUE(StandingBlockCharas()->empty());
  }
  EXPECT_GT(nFound, 100);  // the walks did meet the stacked block charas
}

// A crowd of walkers falling on, riding and being crushed by block charas
// that glide up, down and across (over the columns of the roster's index;
// two of them, at four and at eighteen times the size, cover several
// columns or more than a column's reach): every frame the same, whether the
// walks ask the roster or go over the whole list.
class BlockCharaCrowd : public ::testing::Test {
 protected:
  void SetUp() override { ResetSceneRecords(); }
  void TearDown() override {
    UseBlockCharaRosterForTests(true);
    ClearScene();
  }
  // bSummoning: some block charas summon block charas of a short life, at
  // the list's end during the walk of the block charas, which the sweeps
  // erase again a few frames later.
  static cEdStage Crowd(bool bBlockCharas, bool bSummoning = false) {
    cEdStage st = MakeSceneStage(40);
    st.m_bOnScreenOnly = 0;
    st.m_vecChara.push_back(PlacedAt(MakeCharaDef(0, 10), 2, 13));
    const cEdFlow across = MakeFlowOf(FlowTrigger::Always, {MakeStraightMove(3, 15, 8), MakeStraightMove(2, 15, 8)});
    const cEdFlow upDown = MakeFlowOf(FlowTrigger::Always, {MakeStraightMove(6, 10, 6), MakeStraightMove(7, 10, 6)});
    for (int i = 0; i < (bBlockCharas ? 24 : 0); ++i) {
      cEdChara b = MakeEnemyDef(50);
      b.m_bBlockChara = 1;
      b.m_nMoveType = 1;
      b.m_nViewTestKind = 3;
      b.m_vecFlow.push_back(i % 2 ? across : upDown);
      if (bSummoning && i % 6 == 0) b.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {Summon(), MakeFlowCommand(FlowCommandKind::Wait, 20)}));
      st.m_vecChara.push_back(PlacedAt(b, 1 + (i * 5) % 38, 8 + i % 4));
    }
    if (bSummoning) {
      // The summoned: a block chara that sinks.
      cEdChara b = MakeEnemyDef(50);
      b.m_bBlockChara = 1;
      b.m_nMoveType = 1;
      b.m_nViewTestKind = 3;
      b.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {MakeStraightMove(6, 20, 4)}));
      st.m_vecPaletteChara = {cEdChara(), b};
      // A block chara (the only one of 77 hit points) that sinks through
      // the crowd and out of the stage: it leaves in the block charas'
      // step, and the walkers step after the sweep that erases it.
      cEdChara sinker = MakeEnemyDef(77);
      sinker.m_bBlockChara = 1;
      sinker.m_nMoveType = 1;
      sinker.m_nViewTestKind = 3;
      sinker.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {MakeStraightMove(6, 60, 100)}));
      st.m_vecChara.push_back(PlacedAt(sinker, 25, 2));
    }
    for (const int nScale : {4, 18}) {
      if (!bBlockCharas) break;
      cEdChara b = MakeEnemyDef(50);
      b.m_bBlockChara = 1;
      b.m_nMoveType = 1;
      b.m_nViewTestKind = 3;
      b.m_nScale = static_cast<uint8_t>(nScale);
      b.m_vecFlow.push_back(nScale == 4 ? across : upDown);
      st.m_vecChara.push_back(PlacedAt(b, nScale == 4 ? 12 : 20, nScale == 4 ? 4 : 10));
    }
    for (int i = 0; i < 240; ++i) {
      cEdChara w = MakeEnemyDef(50);
      w.m_nViewTestKind = 3;
      w.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {MakeStraightMove(i % 2 ? 3 : 2, 12, 10)}));
      st.m_vecChara.push_back(PlacedAt(w, i % 40, 1 + (i / 40) % 6));
    }
    return st;
  }
  // A summon of one chara 1 of the stage palette below the summoner, for
  // half a second.
  static cEdCommand Summon() {
    cEdCommand summon = MakeFlowCommand(FlowCommandKind::SummonChara, 1);
    NewEdShot(summon.m_pShot);
    summon.m_pShot->SetDefaults();
    summon.m_pShot->m_cCount = 1;
    summon.m_pShot->m_byPattern = 1;
    summon.m_pShot->m_nSpacing = 1;
    summon.m_pShot->m_bySummonSource = 1;
    summon.m_pShot->m_nSummonIndex = 1;
    summon.m_pShot->m_bySetting41 = 1;  // a life time
    summon.m_pShot->m_nLaunch2 = 5;     // in tenths of a second
    return summon;
  }
  // Every chara's place and state, frame after frame; *lpGrowth the most
  // charas live in a frame past those placed.
  // bGatedItem: an item far off whose conditions always hold.
  std::vector<double> Play(bool bRoster, int& nRiding, bool bBlockCharas = true, bool bSummoning = false,
                           size_t* lpGrowth = nullptr, bool bGatedItem = false) {
    UseBlockCharaRosterForTests(bRoster);
    cEdStage st = Crowd(bBlockCharas, bSummoning);
    if (bGatedItem) {
      cEdItem it = MakeItemDef({});
      it.m_vecCondition.push_back(MakeVarEqualsCondition(FlowConditionKind::CommonVarCondition, 1, 0));
      it.m_nColumn = 39;
      it.m_nRow = 1;
      st.m_vecItem.push_back(it);
    }
    auto s = PlayScene(st);
    EXPECT_EQ(cConditionsMark<CONDITIONS_ITEMS>::Count(), bGatedItem ? 1u : 0u);
    EXPECT_EQ(s->m_nState, STAGESTATE_PLAY);
    std::vector<double> v;
    nRiding = 0;
    double dWidest = 0;
    for (auto& c : g_lstChara) dWidest = std::max<double>(dWidest, c->m_dRight - c->m_dX + 1);
    if (bBlockCharas) {
      EXPECT_GT(dWidest, kBoxColumnWidth * kWideBoxColumns);
    }
    const size_t nPlaced = g_lstChara.size();
    for (int n = 0; n < 150; ++n) {
      s->Update();
      if (lpGrowth) *lpGrowth = std::max(*lpGrowth, g_lstChara.size() - nPlaced);
      for (auto& c : g_lstChara) {
        m_nSinkerFrames += c->m_nHp == 77;
        v.insert(v.end(), {static_cast<double>(c->m_nId), c->m_dX, c->m_dY, static_cast<double>(c->m_nHp),
                           static_cast<double>(c->m_bRidingChara), static_cast<double>(c->m_bDefeated),
                           static_cast<double>(c->m_bPushedLeft + 2 * c->m_bPushedRight + 4 * c->m_bPushedUp +
                                               8 * c->m_bPushedDown)});
        nRiding += c->m_bRidingChara;
      }
      if (cPlayer* p = FirstPlayer()) v.insert(v.end(), {p->m_dX, p->m_dY});
    }
    s.reset();
    ClearScene();
    return v;
  }
  int m_nSinkerFrames = 0;
};

TEST_F(BlockCharaCrowd, TheSamePlayWithAndWithoutTheRosterOfBlockCharas) {
  int nRidingAll = 0, nRidingRoster = 0;
  const std::vector<double> all = Play(false, nRidingAll);
  const std::vector<double> roster = Play(true, nRidingRoster);
  EXPECT_GT(nRidingAll, 0);  // the walkers did meet the block charas
  EXPECT_EQ(nRidingRoster, nRidingAll);
  ASSERT_EQ(roster.size(), all.size());
  EXPECT_TRUE(roster == all);
}

// Block charas summoned during the walk of the block charas are stepped in
// the same sub-step, in the list's order, and leave a few frames later: the
// same play, with and without the roster (and no freed chara met: the
// sanitizer build runs it).
TEST_F(BlockCharaCrowd, TheSamePlayWithAndWithoutTheRosterWhileBlockCharasSummonAndLeave) {
  int nRidingAll = 0, nRidingRoster = 0;
  size_t nGrowthAll = 0, nGrowthRoster = 0;
  const std::vector<double> all = Play(false, nRidingAll, true, true, &nGrowthAll);
  const std::vector<double> roster = Play(true, nRidingRoster, true, true, &nGrowthRoster);
  EXPECT_GT(nGrowthAll, 1u);  // summoned charas lived side by side
  // The sinker was met, and left well before the end, in both plays.
  EXPECT_GT(m_nSinkerFrames, 2 * 5);
  EXPECT_LT(m_nSinkerFrames, 2 * 100);
  EXPECT_EQ(nGrowthRoster, nGrowthAll);
  EXPECT_EQ(nRidingRoster, nRidingAll);
  ASSERT_EQ(roster.size(), all.size());
  EXPECT_TRUE(roster == all);
}

// Without any object's conditions the conditions pass keeps each chara's
// house (life time, invincibility, contacts, the box of the sub-step's
// start) in its own walk; an item's conditions, which may read player 1's
// target, have it done in a walk of its own after the items' tests: the
// same play either way.
TEST_F(BlockCharaCrowd, TheSamePlayWhetherTheConditionsPassKeepsTheCharasHouseOrNot) {
  int nRidingOwn = 0, nRidingPass = 0;
  size_t nGrowthOwn = 0, nGrowthPass = 0;
  const std::vector<double> own = Play(true, nRidingOwn, true, true, &nGrowthOwn, true);
  const std::vector<double> pass = Play(true, nRidingPass, true, true, &nGrowthPass, false);
  EXPECT_GT(nGrowthOwn, 1u);
  EXPECT_EQ(nGrowthPass, nGrowthOwn);
  EXPECT_EQ(nRidingPass, nRidingOwn);
  ASSERT_EQ(pass.size(), own.size());
  EXPECT_TRUE(pass == own);
}

// Without any block chara the walks answer before asking the roster's
// columns, and the enclosure test before working out its corners: the same
// play (pushes of the block map included) as the walks over the whole list.
TEST_F(BlockCharaCrowd, TheSamePlayWithAndWithoutTheRosterWhenThereIsNoBlockChara) {
  int nRidingAll = 0, nRidingRoster = 0;
  const std::vector<double> all = Play(false, nRidingAll, false);
  const std::vector<double> roster = Play(true, nRidingRoster, false);
  EXPECT_EQ(nRidingAll, 0);
  ASSERT_EQ(roster.size(), all.size());
  EXPECT_TRUE(roster == all);
}

}  // namespace

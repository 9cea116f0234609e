#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "play/condition_pass.h"
#include "play/stage_block.h"
#include "records/common_palette.h"
#include "records/flow_enums.h"
#include "tests/play/play_fixture.h"
#include "tests/play/scene_fixture.h"

namespace {

class BlockMovesTest : public cPlayFixture {
 protected:
  // A solid block put into the map in play, at a cell of the stage.
  bool PutSolidBlock(int col, int row) {
    cEdBlock b;
    b.SetDefaults();
    b.m_nImageIndex = 1;
    b.m_nHitKind = BLOCKHIT_SOLID;
    const size_t i = (static_cast<size_t>(row + STAGE_MARGIN_CELLS) << m_Ctx.RowShift()) + col + STAGE_MARGIN_CELLS;
    return g_vBlockMap.Put(i, b) != nullptr;
  }
  // Falls (gravity, step, floor and ceiling) until the chara stops or the
  // check gives 2; the result of the last check.
  int Fall(cTestChara& c, int nMaxSteps = 5000) {
    for (int i = 0; i < nMaxSteps; ++i) {
      m_Ctx.CharaApplyGravity(c);
      c.MoveY(2);
      int r = m_Ctx.BlockMoveY(c);
      if (r != 0 || c.m_bTouchBottom) return r;
    }
    return -1;
  }
};

constexpr uint32_t kLevels[] = {1, 10, 15};

TEST_F(BlockMovesTest, FallsAndLandsOnThePixelAboveTheFloorAtEveryLevel) {
  for (uint32_t nLevel : kLevels) {
    SCOPED_TRACE(nLevel);
    cEdStage s = MakeBlockStage(20, 15, nLevel);
    PlaceRow(s, 0, 19, 10, BLOCKHIT_SOLID);
    Start(s);
    cTestChara c;
    Place(c, CellPx(5) + 3, CellPx(4) + 7, 16, 24, 1, 0);
    c.m_bJumpA = c.m_bFalling = 1;
    ASSERT_EQ(Fall(c), 0);
    // Positions keep their fractions; the bottom's pixel is the last one
    // above the cell.
    EXPECT_EQ(static_cast<int>(c.m_dBottom), CellPx(10) - 1);
    EXPECT_EQ(c.m_dY, c.m_dBottom - 23);
    EXPECT_EQ(c.m_dSpeedY, 0.0);
    EXPECT_EQ(c.m_bJumpA, 0);
    EXPECT_EQ(c.m_bFalling, 0);
    EXPECT_EQ(c.m_lpLandBlock, &g_vBlockMap[((10 + 10) << m_Ctx.RowShift()) + 15]);
    EXPECT_EQ(c.m_vTriggers, (std::vector<int>{TRIGGER_HIT_BLOCK, TRIGGER_BLOCK_UP_DOWN, TRIGGER_BLOCK_DOWN}));
    // Standing on, it stays: the next sub-steps land it on the same pixel.
    for (int i = 0; i < 50; ++i) {
      m_Ctx.CharaApplyGravity(c);
      c.MoveY(2);
      ASSERT_EQ(m_Ctx.BlockMoveY(c), 0);
    }
    EXPECT_EQ(static_cast<int>(c.m_dBottom), CellPx(10) - 1);
  }
}

TEST_F(BlockMovesTest, StopsAtWallsAndUnderCeilings) {
  for (uint32_t nLevel : kLevels) {
    SCOPED_TRACE(nLevel);
    cEdStage s = MakeBlockStage(20, 15, nLevel);
    PlaceColumn(s, 3, 0, 14, BLOCKHIT_SOLID);
    PlaceColumn(s, 12, 0, 14, BLOCKHIT_SOLID);
    PlaceRow(s, 4, 11, 2, BLOCKHIT_SOLID);
    Start(s);

    cTestChara c;
    Place(c, CellPx(8), CellPx(6), 16, 24, 1, 0);
    for (int i = 0; i < 5000 && !c.m_bTouchRight; ++i) {
      c.m_dSpeedX = 100.0;  // limited to the level's maximum
      c.MoveX(2);
      ASSERT_EQ(m_Ctx.BlockMoveX(c), 0);
    }
    EXPECT_EQ(c.m_dRight, CellPx(12) - 1);
    EXPECT_EQ(c.m_nWallSide, 1);
    for (int i = 0; i < 5000 && !c.m_bTouchLeft; ++i) {
      c.m_dSpeedX = -100.0;
      c.MoveX(2);
      ASSERT_EQ(m_Ctx.BlockMoveX(c), 0);
    }
    EXPECT_EQ(c.m_dX, CellPx(4));
    EXPECT_EQ(c.m_nWallSide, 0);

    c.m_vTriggers.clear();
    for (int i = 0; i < 5000 && !c.m_bTouchTop; ++i) {
      c.m_dSpeedY = -100.0;
      c.MoveY(2);
      ASSERT_EQ(m_Ctx.BlockMoveY(c), 0);
    }
    EXPECT_EQ(c.m_dY, CellPx(3));
    EXPECT_EQ(c.m_dSpeedY, 0.0);
    EXPECT_TRUE(c.m_bJumpA && c.m_bJumpB && c.m_bJumpC);
    EXPECT_EQ(c.m_vTriggers, (std::vector<int>{TRIGGER_HIT_BLOCK, TRIGGER_BLOCK_UP_DOWN, TRIGGER_BLOCK_UP}));
  }
}

TEST_F(BlockMovesTest, DeadlyBlocksKillThePlayerAndAreFloorsForTypeOne) {
  for (uint32_t nLevel : kLevels) {
    SCOPED_TRACE(nLevel);
    cEdStage s = MakeBlockStage(20, 15, nLevel);
    PlaceRow(s, 0, 19, 10, BLOCKHIT_DEADLY);
    PlaceColumn(s, 15, 0, 9, BLOCKHIT_DEADLY);
    Start(s);
    cTestChara player;
    Place(player, CellPx(5), CellPx(6), 16, 24, 0, 0);
    EXPECT_EQ(Fall(player), 2);
    EXPECT_GE(player.m_dBottom, CellPx(10));  // not pushed out
    cTestChara walker;
    Place(walker, CellPx(5), CellPx(6), 16, 24, 1, 0);
    EXPECT_EQ(Fall(walker), 0);
    EXPECT_EQ(static_cast<int>(walker.m_dBottom), CellPx(10) - 1);
    // A deadly wall: 2 for the player, a wall for type 1.
    player.m_dX = walker.m_dX = CellPx(15) - 10;
    player.ClampX(-1);
    walker.ClampX(-1);
    EXPECT_EQ(m_Ctx.BlockMoveX(player), 2);
    EXPECT_EQ(m_Ctx.BlockMoveX(walker), 0);
    EXPECT_EQ(walker.m_dRight, CellPx(15) - 1);
  }
}

TEST_F(BlockMovesTest, ObjectsThatEndOnBlocksGetTwoAndStayWhereTheyAre) {
  cEdStage s = MakeBlockStage(20, 15, 10);
  PlaceBlock(s, 6, 6, BLOCKHIT_SOLID);
  Start(s);
  cTestObj shot;
  Place(shot, CellPx(6) - 8, CellPx(6) + 4, 16, 16, 0, 3);
  EXPECT_EQ(m_Ctx.BlockMoveX(shot), 2);
  EXPECT_EQ(shot.m_dX, CellPx(6) - 8);
  EXPECT_EQ(m_Ctx.BlockMoveY(shot), 2);
  // Pass-through objects never meet a block.
  shot.SetMoveType(1);
  EXPECT_EQ(m_Ctx.BlockMoveX(shot), 0);
  EXPECT_EQ(m_Ctx.TestSpawnSpot(shot), 0);
  shot.SetMoveType(0);
  EXPECT_EQ(m_Ctx.TestSpawnSpot(shot), 1);
}

TEST_F(BlockMovesTest, FallingStartsAfterEightFramesOfSubSteps) {
  for (uint32_t nLevel : kLevels) {
    SCOPED_TRACE(nLevel);
    Start(MakeBlockStage(20, 15, nLevel));
    const int n = static_cast<int>(g_Stage.m_nSpeedDiv);
    cTestChara player, rider, walker;
    m_Ctx.m_lpPlayer1 = &player;
    Place(player, CellPx(5), CellPx(3), 16, 24, 0, 0);
    Place(rider, CellPx(7), CellPx(3), 16, 24, 0, 0);
    Place(walker, CellPx(9), CellPx(3), 16, 24, 1, 0);
    rider.m_bRidingChara = 1;
    for (int i = 1; i <= 8 * n; ++i) {
      for (cTestChara* c : {&player, &rider, &walker}) ASSERT_EQ(m_Ctx.HitFloorBlock(*c), 0);
      if (i == 8 * n - 1) {
        ASSERT_FALSE(player.m_bFalling || walker.m_bFalling);
      }
    }
    EXPECT_EQ(player.m_bFalling, 1);
    EXPECT_EQ(walker.m_bFalling, 1);
    EXPECT_EQ(rider.m_bFalling, 0);
    EXPECT_EQ(player.m_bFellOff, 1);
    m_Ctx.m_lpPlayer1 = nullptr;
  }
}

TEST_F(BlockMovesTest, EdgeArithmetic) {
  cEdStage s = MakeBlockStage(20, 15, 10);
  PlaceBlock(s, 3, 5, BLOCKHIT_SOLID);
  PlaceBlock(s, 5, 8, BLOCKHIT_SOLID);
  PlaceBlock(s, 6, 8, BLOCKHIT_SOLID);
  PlaceBlock(s, 9, 8, BLOCKHIT_DEADLY);
  PlaceBlock(s, 10, 8, BLOCKHIT_SOLID);
  Start(s);

  // A left edge on a boundary inside a solid cell moves a whole cell.
  cTestChara c;
  Place(c, CellPx(3), CellPx(5), 16, 16, 1, 0);
  EXPECT_EQ(m_Ctx.HitLeftWall(c), 0);
  EXPECT_EQ(c.m_dX, CellPx(4));

  // Only the bottom-left corner of a 32-high box touches the cell: the
  // second sample (top + 31) finds it.
  Place(c, CellPx(3) + 20, CellPx(4) + 1, 16, 32, 1, 0);
  EXPECT_EQ(m_Ctx.HitLeftWall(c), 0);
  EXPECT_EQ(c.m_dX, CellPx(4));

  // A bottom 4 pixels into the cell moves up by (bottom & 31) + 1 = 5.
  Place(c, CellPx(5) + 4, CellPx(8) + 4 - 23, 16, 24, 1, 0);
  EXPECT_EQ(m_Ctx.HitFloorBlock(c), 0);
  EXPECT_EQ(c.m_dBottom, CellPx(8) - 1);

  // The feet: among two solid cells the one under the middle; a deadly one
  // beats a solid one.
  cTestChara p;
  Place(p, CellPx(5) + 20, CellPx(8) - 10, 40, 24, 0, 0);
  EXPECT_EQ(m_Ctx.ScanFootCells(p), m_Ctx.BlockAtCell(16, 18));
  Place(p, CellPx(9) + 20, CellPx(8) - 10, 40, 24, 0, 0);
  EXPECT_EQ(m_Ctx.ScanFootCells(p), m_Ctx.BlockAtCell(19, 18));
  // A scale of 0 (a giant status gone wrong) scans as 1.
  p.m_nScale = 0;
  EXPECT_EQ(m_Ctx.ScanFootCells(p), m_Ctx.BlockAtCell(19, 18));
}

// A scan that met nothing is not made again while the map stands; a block
// put where it scanned is met at once, on every edge.
TEST_F(BlockMovesTest, ABlockPutWhereAScanMetNothingIsMetAtOnce) {
  Start(MakeBlockStage(20, 15, 10));
  const struct {
    const char* pszEdge;
    double x, y;    // the 16 × 24 box's place
    int col, row;   // the cell under the edge, where the block is put
    int (cStageContext::*pfnCheck)(cGameObj&);
    int cTestChara::*pTouch;
    double (*pfnEdge)(const cTestChara&);
    double dEdge;  // where the block puts that edge
  } cases[] = {
      {"right", CellPx(5) + 20, CellPx(6) + 16, 6, 7, &cStageContext::HitRightWall, &cTestChara::m_bTouchRight,
       [](const cTestChara& o) -> double { return o.m_dRight; }, CellPx(6) - 1},
      {"left", CellPx(5) + 4, CellPx(6) + 16, 5, 6, &cStageContext::HitLeftWall, &cTestChara::m_bTouchLeft,
       [](const cTestChara& o) -> double { return o.m_dX; }, CellPx(6)},
      {"ceiling", CellPx(8) + 8, CellPx(6) + 4, 8, 6, &cStageContext::HitCeilingBlock, &cTestChara::m_bTouchTop,
       [](const cTestChara& o) -> double { return o.m_dY; }, CellPx(7)},
      {"floor", CellPx(11) + 8, CellPx(6) + 4, 11, 6, &cStageContext::HitFloorBlock, &cTestChara::m_bTouchBottom,
       [](const cTestChara& o) -> double { return o.m_dBottom; }, CellPx(6) - 1},
  };
  for (const auto& e : cases) {
    SCOPED_TRACE(e.pszEdge);
    cTestChara c;
    Place(c, e.x, e.y, 16, 24, 1, 0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ((m_Ctx.*e.pfnCheck)(c), 0);
    EXPECT_FALSE(c.*e.pTouch);
    ASSERT_TRUE(PutSolidBlock(e.col, e.row));
    EXPECT_EQ((m_Ctx.*e.pfnCheck)(c), 0);
    EXPECT_TRUE(c.*e.pTouch);
    EXPECT_EQ(e.pfnEdge(c), e.dEdge);
  }
}

// A move whose two scans of an axis met nothing keeps them as one, and its
// recheck of the same box asks the pair; once the map changed both ask
// again: a block put since on any edge is met.
TEST_F(BlockMovesTest, TheRecheckAfterACleanMoveMeetsABlockPutSince) {
  Start(MakeBlockStage(20, 15, 10));
  using CHECK = int (cStageContext::*)(cGameObj&);
  const struct {
    const char* pszEdge;
    double x, y;   // the 16 × 24 box's place
    int col, row;  // where the block is put
    CHECK pfnMove, pfnRecheck;
    int cTestChara::*pTouch;
    double (*pfnEdge)(const cTestChara&);
    double dEdge;  // where the block puts that edge
  } cases[] = {
      {"floor", CellPx(11) + 8, CellPx(6) + 20, 11, 7, &cStageContext::BlockMoveY, &cStageContext::BlockRecheckY,
       &cTestChara::m_bTouchBottom, [](const cTestChara& o) -> double { return o.m_dBottom; }, CellPx(7) - 1},
      {"ceiling", CellPx(14) + 8, CellPx(6) + 20, 14, 6, &cStageContext::BlockMoveY, &cStageContext::BlockRecheckY,
       &cTestChara::m_bTouchTop, [](const cTestChara& o) -> double { return o.m_dY; }, CellPx(7)},
      {"right", CellPx(5) + 20, CellPx(6) + 16, 6, 7, &cStageContext::BlockMoveX, &cStageContext::BlockRecheckX,
       &cTestChara::m_bTouchRight, [](const cTestChara& o) -> double { return o.m_dRight; }, CellPx(6) - 1},
      {"left", CellPx(8) + 20, CellPx(6) + 16, 8, 6, &cStageContext::BlockMoveX, &cStageContext::BlockRecheckX,
       &cTestChara::m_bTouchLeft, [](const cTestChara& o) -> double { return o.m_dX; }, CellPx(9)},
  };
  for (const auto& e : cases) {
    SCOPED_TRACE(e.pszEdge);
    cTestChara c;
    Place(c, e.x, e.y, 16, 24, 1, 0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ((m_Ctx.*e.pfnMove)(c), 0);
    EXPECT_EQ((m_Ctx.*e.pfnRecheck)(c), 0);
    EXPECT_FALSE(c.*e.pTouch);
    ASSERT_TRUE(PutSolidBlock(e.col, e.row));
    EXPECT_EQ((m_Ctx.*e.pfnRecheck)(c), 0);
    EXPECT_TRUE(c.*e.pTouch);
    EXPECT_EQ(e.pfnEdge(c), e.dEdge);
    // A check that met the block keeps nothing: back in place, the block is
    // met every time.
    for (int k = 0; k < 4; ++k) {
      cTestChara again;
      Place(again, e.x, e.y, 16, 24, 1, 0);
      EXPECT_EQ((m_Ctx.*(k % 2 ? e.pfnRecheck : e.pfnMove))(again), 0);
      EXPECT_TRUE(again.*e.pTouch) << k;
      EXPECT_EQ(e.pfnEdge(again), e.dEdge) << k;
    }
  }
}

// The cell tests that read the map's words at once when every cell lies in
// the map agree with the cell-by-cell test everywhere, across the map's
// edges too: a cell outside the map shows no kind.
TEST_F(BlockMovesTest, CornerAndRectangleCellTestsAgreeWithEachCellsTest) {
  cEdStage s = MakeBlockStage(20, 15, 10);
  const int nMargin = STAGE_MARGIN_CELLS;
  for (const auto& [col, row] : {std::pair{0, 0}, {19, 0}, {0, 14}, {19, 14}, {9, 7}})
    PlaceBlock(s, col, row, BLOCKHIT_SOLID);
  Start(s);
  const int nCols = 1 << m_Ctx.RowShift();
  const int nRows = static_cast<int>(g_vBlockMap.size() >> m_Ctx.RowShift());
  ASSERT_GE(nCols, 20 + 2 * nMargin);
  int nKinded = 0;
  for (int c0 = -2; c0 <= nCols + 1; ++c0)
    for (int r0 = -2; r0 <= nRows + 1; ++r0)
      for (int w = 0; w <= 2; ++w)
        for (int h = 0; h <= 2; ++h) {
          const int c1 = c0 + w, r1 = r0 + h;
          bool bEach = true, bCorners = true;
          for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) bEach = bEach && m_Ctx.KindlessAt(c, r);
          for (const int r : {r0, r1})
            for (const int c : {c0, c1}) bCorners = bCorners && m_Ctx.KindlessAt(c, r);
          nKinded += !bEach;
          ASSERT_EQ(m_Ctx.CellsKindless(c0, r0, c1, r1), bEach) << c0 << "," << r0 << " " << w << "x" << h;
          ASSERT_EQ(m_Ctx.CornersKindless(c0, r0, c1, r1), bCorners) << c0 << "," << r0 << " " << w << "x" << h;
        }
  EXPECT_GT(nKinded, 0);
}

TEST_F(BlockMovesTest, ProbesOutsideTheMapMeetNothing) {
  Start(MakeBlockStage(20, 15, 10));
  cTestChara c;
  Place(c, -200.0, -300.0, 16, 24, 1, 0);
  EXPECT_EQ(m_Ctx.BlockMoveX(c), 0);
  EXPECT_EQ(m_Ctx.BlockMoveY(c), 0);
  Place(c, 1e12, 1e12, 16, 24, 1, 0);
  EXPECT_EQ(m_Ctx.BlockMoveY(c), 0);
  EXPECT_EQ(m_Ctx.TestSpawnSpot(c), 0);
}

// An edge meets a block under any of its samples, wherever they fall: a
// scaled box's edge is probed at scale + 1 samples, so a block under one
// of its middle samples is met though the cells under its ends are empty,
// below it and beside it; a box one pixel wide probes below its bottom.
TEST_F(BlockMovesTest, EdgesMeetBlocksUnderAnyOfTheirSamples) {
  cEdStage s = MakeBlockStage(20, 15, 10);
  s.m_vecBlock.push_back([] {
    cEdBlock b;
    b.SetDefaults();
    b.m_nColumn = 6;
    b.m_nRow = 10;
    b.m_nImageIndex = 1;
    b.m_nHitKind = BLOCKHIT_SOLID;
    return b;
  }());
  Start(s);
  cTestChara c;
  Place(c, CellPx(5) + 20, CellPx(4), 16, 24, 1, 0);
  c.m_nScale = 3;
  c.SetScale(3, 1);
  c.m_dX = CellPx(5) + 20;  // samples at +20, +35, +50 and +65: cells 5, 6, 6 and 7
  c.SyncBoxX();
  ASSERT_EQ(static_cast<int>(c.m_dRight), CellPx(5) + 20 + 47);
  ASSERT_EQ(Fall(c), 0);
  EXPECT_TRUE(c.m_bTouchBottom);
  EXPECT_EQ(static_cast<int>(c.m_dBottom), CellPx(10) - 1);

  // Beside it: a box 72 pixels tall whose side samples (+0, +23, +46, +69
  // down from its top) meet the block only at the third.
  cTestChara w;
  Place(w, CellPx(6) - 60, CellPx(10) - 46, 16, 24, 1, 0);
  w.m_nScale = 3;
  w.SetScale(3, 1);
  w.m_dX = CellPx(6) - 48;  // its right edge steps into cell 6
  w.m_dY = CellPx(10) - 46;
  w.SyncBoxX();
  w.SyncBoxY();
  ASSERT_EQ(static_cast<int>(w.m_dRight), CellPx(6) - 1);
  w.m_dX += 4;
  w.SyncBoxX();
  EXPECT_EQ(m_Ctx.HitRightWall(w), 0);
  EXPECT_TRUE(w.m_bTouchRight);
  EXPECT_EQ(static_cast<int>(w.m_dRight), CellPx(6) - 1);

  // A box one pixel wide scans its floor as a column down from its bottom,
  // a box's height less one: a block 10 pixels below it is met.
  cTestChara thin;
  Place(thin, CellPx(6) + 5, CellPx(10) - 34, 1, 24, 1, 0);
  ASSERT_EQ(static_cast<int>(thin.m_dBottom), CellPx(10) - 11);
  EXPECT_EQ(m_Ctx.BlockMoveY(thin), 0);
  EXPECT_TRUE(thin.m_bTouchBottom);
}

}  // namespace

namespace {

TEST_F(BlockMovesTest, ABlockThatPassesASideLetsThatSideThrough) {
  cEdStage s = MakeBlockStage(20, 15, 10);
  PlaceRow(s, 0, 19, 10, BLOCKHIT_SOLID);
  s.m_vecBlock[5].m_nPassSide = 1;
  Start(s);
  cTestChara ally, enemy;
  Place(ally, CellPx(5) + 8, CellPx(10) - 20, 16, 24, 1, 0);
  Place(enemy, CellPx(5) + 8, CellPx(10) - 20, 16, 24, 1, 0);
  ally.m_nSide = 1;
  EXPECT_EQ(m_Ctx.HitFloorBlock(ally), 0);
  EXPECT_FALSE(ally.m_bTouchBottom);
  EXPECT_EQ(ally.m_lpFloorBlock, nullptr);
  EXPECT_EQ(m_Ctx.HitFloorBlock(enemy), 0);
  EXPECT_TRUE(enemy.m_bTouchBottom);
  EXPECT_EQ(static_cast<int>(enemy.m_dBottom), CellPx(10) - 1);
}

}  // namespace

namespace {

int s_nConditionTests = 0;
bool CountedOpenCondition(const cEdBlock&) {
  ++s_nConditionTests;
  return false;  // the condition does not hold: the block meets nothing
}

// A wall scan meets one cell twice when the box's top and bottom lie in it.
// A cell whose kind is fixed is read once; a block with conditions is asked
// at each sample as before, since asking may change it (a latch) or draw on
// play's random numbers.
TEST_F(BlockMovesTest, AWallScanAsksABlockWithConditionsAtEverySample) {
  cEdStage s = MakeBlockStage(20, 15, 10);
  PlaceColumn(s, 3, 0, 14, BLOCKHIT_SOLID);
  PlaceColumn(s, 12, 0, 14, BLOCKHIT_SOLID);
  for (cEdBlock& b : s.m_vecBlock)
    if (b.m_nColumn == 12) b.m_vecCondition.resize(1);
  Start(s);
  SetBlockConditionTest(&CountedOpenCondition);
  cTestChara c;
  // Both ends of a 32-pixel box from a cell's top lie in row 6; the right
  // edge in column 12.
  Place(c, CellPx(12) - 8, CellPx(6), 16, 32, 1, 0);
  s_nConditionTests = 0;
  EXPECT_EQ(m_Ctx.HitRightWall(c), 0);
  // Two samples and the kind of the one chosen; the block let it through.
  EXPECT_EQ(s_nConditionTests, 3);
  EXPECT_FALSE(c.m_bTouchRight);
  // It met nothing, but only by the block's answer: asked again next time.
  EXPECT_EQ(m_Ctx.HitRightWall(c), 0);
  EXPECT_EQ(s_nConditionTests, 6);
  // The plain wall on the left stops it in the same place of its row.
  Place(c, CellPx(4) - 4, CellPx(6), 16, 32, 1, 0);
  EXPECT_EQ(m_Ctx.HitLeftWall(c), 0);
  EXPECT_TRUE(c.m_bTouchLeft);
  EXPECT_EQ(c.m_dX, CellPx(4));
  SetBlockConditionTest(nullptr);
}

}  // namespace

// ---- The block map as the walkers of a running stage meet it ----

namespace {

// A 30-cell floored stage (floor on row 14) with ledges on row 9 and stage
// charas falling onto them, played as a real scene: its walkers take the
// block checks the stage step gives every stage chara. The block map's
// words answer most probes without the blocks; these cases are where a
// word could tell something other than its block would.
class BlockMapWalkersTest : public ::testing::Test {
 protected:
  static constexpr int kLedgeRow = 9;
  static constexpr int kFloorRow = 14;

  void SetUp() override {
    ResetSceneRecords();
    InstallBlockConditionTest();
    g_Progress.m_vVar.assign(2, 0);  // common variable 1 the conditions read
    // A removed block leaves the common palette's block 0, the empty one.
    cEdBlock empty = Block(BLOCKHIT_NONE);
    empty.m_nImageIndex = 0;
    g_CommonPalette.m_vecBlock.assign(1, empty);
    m_Stage = MakeSceneStage(30);
    m_Stage.m_vecChara.push_back(PlacedAt(MakeCharaDef(0, 10), 1, 13));
  }
  void TearDown() override {
    ClearScene();
    SetBlockConditionTest(nullptr);
    g_CommonPalette.m_vecBlock.clear();
  }

  static cEdBlock Block(uint8_t nHit) {
    cEdBlock b;
    b.SetDefaults();
    b.m_nImageIndex = 1;
    b.m_nHitKind = nHit;
    return b;
  }
  static cEdCondition CommonVarIs(int32_t nValue) {
    return MakeVarEqualsCondition(FlowConditionKind::CommonVarCondition, 1, nValue);
  }
  void PlaceLedge(int col, const cEdBlock& b) {
    cEdBlock placed = b;
    placed.m_nColumn = static_cast<uint16_t>(col);
    placed.m_nRow = kLedgeRow;
    m_Stage.m_vecBlock.push_back(placed);
  }
  // An enemy of the side at (col, row 5), above its ledge; its flows.
  void PlaceFaller(int col, uint8_t nSide, cVector<cEdFlow> flows = {}) {
    cEdChara d = MakeEnemyDef(10);
    d.m_nSide = nSide;
    d.m_vecFlow = std::move(flows);
    m_Stage.m_vecChara.push_back(PlacedAt(d, col, 5));
  }
  static void Frames(cSceneStage& s, int n) {
    for (int i = 0; i < n; ++i) s.Update();
  }
  // The row whose top the chara stands on: kLedgeRow, kFloorRow, or -1 when
  // it stands on neither.
  static int StandsOn(const cStageChara& c) {
    if (!c.m_bTouchBottom) return -1;
    for (int row : {kLedgeRow, kFloorRow})
      if (static_cast<int>(c.m_dBottom) == static_cast<int>(CellPx(row)) - 1) return row;
    return -1;
  }
  // A block command's summon (mode 0) or removal (mode 1) of def into the
  // stage's cell.
  static void SummonBlock(cSceneStage& s, int col, int row, int nMode, const cEdBlock& def) {
    cEdShot p;
    p.SetDefaults();
    p.m_bySetting38 = static_cast<uint8_t>(nMode);
    s.SpawnBlockFromCommand(CellPx(col), CellPx(row), p, def);
  }

  cEdStage m_Stage;
};

TEST_F(BlockMapWalkersTest, EachLedgeMeetsTheWalkersItsBlockWould) {
  struct CASE {
    const char* name;
    uint8_t nHit, nPassSide, nCharaSide;
    int nConditionValue;  // the common variable 1 the ledge asks for; -1 none
    int nStandsOn;
  };
  const CASE cases[] = {
      {"a solid ledge", BLOCKHIT_SOLID, BLOCK_NO_PASS_SIDE, 1, -1, kLedgeRow},
      {"a deadly ledge holds a stage chara", BLOCKHIT_DEADLY, BLOCK_NO_PASS_SIDE, 1, -1, kLedgeRow},
      {"a hit kind past the three", 3, BLOCK_NO_PASS_SIDE, 1, -1, kFloorRow},
      {"a hit kind that reads as negative", 200, BLOCK_NO_PASS_SIDE, 1, -1, kFloorRow},
      {"a ledge that lets the chara's side through", BLOCKHIT_SOLID, 1, 1, -1, kFloorRow},
      {"a ledge that lets another side through", BLOCKHIT_SOLID, 1, 2, -1, kLedgeRow},
      {"a ledge that lets side 0 through", BLOCKHIT_SOLID, 0, 0, -1, kFloorRow},
      {"conditions that fail", BLOCKHIT_SOLID, BLOCK_NO_PASS_SIDE, 1, 1, kFloorRow},
      {"conditions that hold", BLOCKHIT_SOLID, BLOCK_NO_PASS_SIDE, 1, 0, kLedgeRow},
  };
  int col = 3;
  for (const CASE& c : cases) {
    cEdBlock b = Block(c.nHit);
    b.m_nPassSide = c.nPassSide;
    if (c.nConditionValue >= 0) b.m_vecCondition.push_back(CommonVarIs(c.nConditionValue));
    PlaceLedge(col, b);
    PlaceFaller(col, c.nCharaSide);
    col += 2;
  }
  auto s = PlayScene(m_Stage);
  ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
  Frames(*s, 180);
  ASSERT_EQ(g_lstChara.size(), std::size(cases));
  auto it = g_lstChara.begin();
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StandsOn(**it++), c.nStandsOn);
  }
  // The conditions that held fail now: that chara drops to the floor.
  g_Progress.m_vVar[1] = 1;
  Frames(*s, 120);
  EXPECT_EQ(StandsOn(*g_lstChara.back()), kFloorRow);
}

// Blocks a command summons or removes during play change what the walkers
// meet from the next probe on, whatever the cell held.
TEST_F(BlockMapWalkersTest, BlocksSummonedOrRemovedInPlayAreMetAtOnce) {
  for (int col : {3, 5, 7}) {
    PlaceLedge(col, Block(BLOCKHIT_SOLID));
    PlaceFaller(col, 1);
  }
  // A walker heading right along the floor from column 12.
  cVector<cEdFlow> walk{MakeFlowOf(FlowTrigger::Always, {MakeStraightMove(3, 10, 600)})};
  cEdChara walker = MakeEnemyDef(10);
  walker.m_vecFlow = walk;
  m_Stage.m_vecChara.push_back(PlacedAt(walker, 12, 13));
  auto s = PlayScene(m_Stage);
  ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
  // A wall two cells ahead of the walker, summoned into an empty cell.
  SummonBlock(*s, 15, 13, 0, Block(BLOCKHIT_SOLID));
  Frames(*s, 180);
  ASSERT_EQ(g_lstChara.size(), 4u);
  std::vector<cStageChara*> c;
  for (auto& p : g_lstChara) c.push_back(p.get());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StandsOn(*c[i]), kLedgeRow) << i;
  EXPECT_TRUE(c[3]->m_bTouchRight);
  EXPECT_EQ(static_cast<int>(c[3]->m_dRight), static_cast<int>(CellPx(15)) - 1);

  // Under each faller its solid ledge becomes: nothing (removed), a block
  // whose conditions fail, a block that lets the faller's side through.
  SummonBlock(*s, 3, kLedgeRow, 1, Block(BLOCKHIT_SOLID));
  cEdBlock gated = Block(BLOCKHIT_SOLID);
  gated.m_vecCondition.push_back(CommonVarIs(1));
  SummonBlock(*s, 5, kLedgeRow, 0, gated);
  cEdBlock passing = Block(BLOCKHIT_SOLID);
  passing.m_nPassSide = 1;
  SummonBlock(*s, 7, kLedgeRow, 0, passing);
  // The wall lets the walker's side through from now on.
  SummonBlock(*s, 15, 13, 0, passing);
  Frames(*s, 120);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StandsOn(*c[i]), kFloorRow) << i;
  EXPECT_GT(c[3]->m_dX, CellPx(15));
}

}  // namespace

// A spring under player 1's feet throws it up once it stands there: the
// recheck after the landing finds only air above the floor, and must leave
// the floor block the landing found.
TEST_F(BlockMapWalkersTest, ASpringUnderPlayer1ThrowsItUp) {
  for (cEdBlock& b : m_Stage.m_vecBlock) {
    if (b.m_nRow != kFloorRow) continue;
    b.m_nEffect = BLOCKEFFECT_JUMP;
    b.m_nEffectValue = 6;
  }
  auto s = PlayScene(m_Stage);
  ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
  const cPlayer* p = FirstPlayer();
  ASSERT_NE(p, nullptr);
  const double dStanding = CellPx(kFloorRow) - 1;
  double dHighest = p->m_dBottom;
  for (int i = 0; i < 120; ++i) {
    s->Update();
    dHighest = std::min<double>(dHighest, p->m_dBottom);
  }
  EXPECT_LT(dHighest, dStanding - 16) << "player 1 was never thrown up";
}

// Live objects from a stage's placements (copies, held items, consecutive
// ids, copies outside the stage dropped) and from the summon commands:
// charas with their groups and ids, nothing for a bad palette index, blocks
// by the keep, undo and toggle rules; summoned charas dropped inside the
// walk that made them, or defeated and freed in their first sub-step.
#include <gtest/gtest.h>

#include <vector>

#include "play/condition_pass.h"
#include "play/hit_effect.h"
#include "play/live_limits.h"
#include "play/live_lists.h"
#include "play/play_links.h"
#include "play/player.h"
#include "play/stage_block.h"
#include "play/stage_chara.h"
#include "play/stage_scene.h"
#include "play/target_index.h"
#include "base/report.h"
#include "records/common_palette.h"
#include "records/flow_enums.h"
#include "records/progress.h"
#include "records/system.h"
#include "tests/play/chara_fixture.h"
#include "tests/play/scene_fixture.h"
#include "tests/support/allocation_probe.h"
#include "tests/support/temp_folder.h"

namespace {

// Copies of a chara: count (the definition's copy byte) and the x step.
cEdChara WithCopies(cEdChara def, int nCopies, int nStepX) {
  def.m_nSetting6 = static_cast<uint8_t>(nCopies);
  def.m_nOffsetXStep = static_cast<int16_t>(nStepX);
  return def;
}

cEdShot SummonParams(int nIndex) {
  cEdShot p;
  p.SetDefaults();
  p.m_cCount = 1;
  p.m_bySummonSource = 0;
  p.m_nSummonIndex = static_cast<int16_t>(nIndex);
  return p;
}

std::vector<int> CharaIds() {
  std::vector<int> v;
  for (auto& c : g_lstChara) v.push_back(c->m_nId);
  return v;
}

// A seeded sequence of whole numbers below n.
struct cSeeded {
  uint32_t nSeed;
  int operator()(int n) {
    nSeed = nSeed * 1103515245u + 12345u;
    return static_cast<int>((nSeed >> 8) % static_cast<uint32_t>(n));
  }
};

class Spawning : public cSceneTest {
 protected:
  void SetUp() override {
    cSceneTest::SetUp();
    g_CommonPalette = cEdCommonPalette();
  }
  void TearDown() override {
    cSceneTest::TearDown();
    g_CommonPalette = cEdCommonPalette();
  }
  // Player 1 and a placement of def every third column, in rows 2 to 11.
  void PlaceEveryThirdColumn(const cEdChara& def) {
    m_Stage = MakeSceneStage(60);
    m_Stage.m_vecChara.push_back(PlacedAt(MakeCharaDef(0, 10), 2, 13));
    for (int col = 4; col < 56; col += 3) m_Stage.m_vecChara.push_back(PlacedAt(def, col, 2 + col % 10));
  }
  // A spot of enemy 5's box, in no list.
  static void MakeSpot(cStageChara& spot) {
    spot.StageCharaInitFromPlacement(9999, *std::make_unique<cEdChara>(MakeEnemyDef(5)), nullptr, 0, 0, 0);
  }
  // The spot moved so that its right and bottom edges lie at (x, y).
  static void PutFarCornerAt(cStageChara& spot, double x, double y) {
    spot.m_dX += x - spot.m_dRight;
    spot.m_dY += y - spot.m_dBottom;
    spot.SyncBoxX();
    spot.SyncBoxY();
  }
  // A chara on the floor lifted a cell: a summon beside it stands in the open.
  static void LiftACell(cChara& c) {
    c.m_dY -= 32;
    c.SyncBoxY();
  }
  // The spawn test's answer by the walk over every live chara.
  static bool AnyLiveCharaMeets(const cStageChara& spot) {
    for (auto& c : g_lstChara)
      if (!c->m_bDefeated && !c->m_bRemoved && BoxOverlaps(ObjectBox(*c), ObjectBox(spot))) return true;
    return false;
  }
};

TEST_F(Spawning, PlacementsBecomeCopiesAndHeldItemsWithConsecutiveIds) {
  // Three copies 64 pixels apart; one chara holding item placement 1; three
  // copies near the right edge 300 pixels apart, of which the last would
  // stand outside the stage; a placement of no copies.
  m_Stage.m_vecChara.push_back(PlacedAt(WithCopies(MakeEnemyDef(5), 2, 64), 3, 10));
  cEdChara holder = MakeEnemyDef(5);
  holder.m_nPlacementValue = 2;  // item placement 1
  m_Stage.m_vecChara.push_back(PlacedAt(holder, 8, 13));
  m_Stage.m_vecChara.push_back(PlacedAt(WithCopies(MakeEnemyDef(5), 2, 300), 19, 10));
  // A count below 0 makes no chara at all.
  m_Stage.m_vecChara.push_back(PlacedAt(WithCopies(MakeEnemyDef(5), -1, 0), 15, 10));
  cEdItem coin = MakeItemDef({});
  coin.m_nColumn = 6;
  coin.m_nRow = 13;
  cEdItem held = MakeItemDef({});
  held.m_nImageIndex = 7;
  held.m_nColumn = 12;
  held.m_nRow = 13;
  m_Stage.m_vecItem.push_back(coin);
  m_Stage.m_vecItem.push_back(held);
  auto s = Play();
  ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);

  EXPECT_EQ(FirstPlayer()->m_nId, 0);
  EXPECT_EQ(CharaIds(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  std::vector<cStageChara*> v;
  for (auto& c : g_lstChara) v.push_back(c.get());
  ASSERT_EQ(v.size(), 6u);
  EXPECT_DOUBLE_EQ(v[1]->m_dX - v[0]->m_dX, 64.0);
  EXPECT_DOUBLE_EQ(v[2]->m_dX - v[0]->m_dX, 128.0);
  EXPECT_DOUBLE_EQ(v[5]->m_dX - v[4]->m_dX, 300.0);
  // The holder carries the item, which took the first item id; the item
  // placement does not appear by itself.
  ASSERT_NE(v[3]->GetCarriedItem(), nullptr);
  EXPECT_EQ(v[3]->GetCarriedItem()->m_Def.m_nImageIndex, 7);
  EXPECT_EQ(v[3]->GetCarriedItem()->m_nId, 0);
  ASSERT_EQ(g_lstItem.size(), 1u);
  EXPECT_EQ(g_lstItem.front()->m_nId, 1);
  EXPECT_EQ(g_lstItem.front()->m_Def.m_nImageIndex, 1);
  EXPECT_EQ(s->m_nNextCharaId, 7);
  EXPECT_EQ(s->m_nNextItemId, 2);
}

TEST_F(Spawning, AHeldItemPastTheItemPlacementsGivesTheCharaNoItem) {
  cEdChara holder = MakeEnemyDef(5);
  holder.m_nPlacementValue = 9;
  m_Stage.m_vecChara.push_back(PlacedAt(holder, 8, 13));
  auto s = Play();
  ASSERT_EQ(g_lstChara.size(), 1u);
  EXPECT_EQ(g_lstChara.front()->GetCarriedItem(), nullptr);
  EXPECT_EQ(s->m_nNextItemId, 0);
}

TEST_F(Spawning, SummonedCharasTakeTheNextIdsAndTheirGroupByTheGroupMode) {
  cEdChara def = MakeEnemyDef(5);
  def.m_nSide = 4;
  cEdChara player0 = MakeEnemyDef(5);
  player0.m_nType = 0;
  g_CommonPalette.m_vecChara.resize(1);  // entry 0 is the empty chara
  g_CommonPalette.m_vecChara.push_back(def);
  g_CommonPalette.m_vecChara.push_back(player0);
  g_CommonPalette.m_vecChara.push_back(WithCopies(def, 1, -5000));
  m_Stage.m_vecChara.push_back(PlacedAt(MakeEnemyDef(5), 12, 13));
  auto s = Play();
  ASSERT_EQ(g_lstChara.size(), 1u);
  cPlayer& owner = *FirstPlayer();
  owner.m_nDir = 1;  // faces right: the summons stand in the open to its right
  // A cell up, so that the summons level with its middle clear the floor.
  owner.m_dY -= 32;
  owner.SyncBoxY();

  struct CASE {
    const char* name;
    int nIndex, nGroupMode, nGroupValue;
    size_t nMade;
    int nSide;
  };
  const CASE cases[] = {
      {"the definition's side", 1, 0, 0, 1, 4},
      {"the owner's side", 1, 1, 0, 1, 1},
      {"the record's value", 1, 2, 9, 1, 9},
      {"a player chara is never summoned", 2, 0, 0, 0, 0},
      {"an index past the palette", 4, 0, 0, 0, 0},
      {"a copy outside the stage is dropped", 3, 0, 0, 1, 4},
  };
  int nNextId = s->m_nNextCharaId;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    cEdShot p = SummonParams(c.nIndex);
    p.m_byGroupMode = static_cast<uint8_t>(c.nGroupMode);
    p.m_byGroupValue = static_cast<uint8_t>(c.nGroupValue);
    p.m_bySetting41 = 1;  // with a life time of 2 tenths
    p.m_nLaunch2 = 2;
    const size_t nBefore = g_lstChara.size();
    s->SummonObjects(owner, 14, 0, p);
    ASSERT_EQ(g_lstChara.size(), nBefore + c.nMade);
    if (c.nMade == 0) continue;
    cStageChara& made = *g_lstChara.back();
    EXPECT_EQ(made.m_nId, nNextId);
    EXPECT_EQ(made.m_nSide, c.nSide);
    EXPECT_EQ(made.m_nDir, 1);
    EXPECT_EQ(made.m_nLifeTime, 2 * static_cast<int>(g_Stage.m_nSpeedDiv) * 6);
    nNextId += static_cast<int>(c.nMade);
    EXPECT_EQ(s->m_nNextCharaId, nNextId);
    // Out of the way of the next summon's spawn-spot test.
    made.m_dX += 200;
    made.SyncBoxX();
  }
}

TEST_F(Spawning, SummonedItemsTakeTheNextItemIds) {
  g_CommonPalette.m_vecItem.resize(1);
  g_CommonPalette.m_vecItem.push_back(MakeItemDef({}));
  cEdItem placed = MakeItemDef({});
  placed.m_nColumn = 6;
  placed.m_nRow = 13;
  m_Stage.m_vecItem.push_back(placed);
  auto s = Play();
  ASSERT_EQ(g_lstItem.size(), 1u);
  cEdShot p = SummonParams(1);
  p.m_cCount = 3;
  p.m_nSpacing = 1;
  s->SummonObjects(*FirstPlayer(), 15, 0, p);
  std::vector<int> ids;
  for (auto& it : g_lstItem) ids.push_back(it->m_nId);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));
  p.m_nSummonIndex = 2;
  s->SummonObjects(*FirstPlayer(), 15, 0, p);
  EXPECT_EQ(g_lstItem.size(), 4u);
}

// One summoned block over the cell at the player's feet: the block map
// afterwards, by mode, by what the cell held, by the undo switches, and
// whether the player was marked crushed.
TEST_F(Spawning, BlockSummonsKeepUndoAndToggle) {
  auto s = Play();
  cPlayer& p1 = *FirstPlayer();
  const int cx = static_cast<int>(p1.m_dX + 8) / 32, cy = static_cast<int>(p1.m_dY + 8) / 32;
  const size_t nCell = (static_cast<size_t>(cy) << s->RowShift()) + static_cast<size_t>(cx);
  cEdBlock summoned;
  summoned.SetDefaults();
  summoned.m_nImageIndex = 5;
  summoned.m_nHitKind = 1;
  cEdBlock empty;
  empty.SetDefaults();
  empty.m_nImageIndex = 0;
  empty.m_nHitKind = 0;
  g_CommonPalette.m_vecBlock.assign(1, empty);
  cEdBlock old = summoned;
  old.m_nImageIndex = 3;
  cEdBlock kept = old;
  kept.m_nSettingC = 1;

  enum { EMPTY, OLD, KEPT };
  struct CASE {
    const char* name;
    int nMode, nHeld;
    int bUndoPlayer, bKeepAlone;
    int nImage, nCrush;
  };
  const CASE cases[] = {
      {"summon onto an empty cell", 0, EMPTY, 0, 0, 5, 2},
      {"summon replaces a block", 0, OLD, 0, 0, 5, 2},
      {"undone over the player", 0, OLD, 1, 0, 3, 2},
      {"remove", 1, OLD, 0, 0, 0, 0},
      {"toggle an empty cell summons", 2, EMPTY, 0, 0, 5, 2},
      {"toggle an occupied cell removes", 2, OLD, 0, 0, 0, 0},
      {"a kept block stays in every mode", 0, KEPT, 0, 0, 3, 0},
      {"a kept block stays when removed", 1, KEPT, 0, 0, 3, 0},
      {"a kept block stays when toggled", 2, KEPT, 0, 1, 3, 0},
      {"an unknown mode does nothing", 7, OLD, 0, 0, 3, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    g_vBlockMap.Edit(nCell)->SetBlock(c.nHeld == EMPTY ? empty : c.nHeld == OLD ? old : kept);
    g_System.m_bBlockKeepAlone = static_cast<uint32_t>(c.bKeepAlone);
    p1.m_nCrushState = 0;
    cEdShot params = SummonParams(0);
    params.m_bySetting38 = static_cast<uint8_t>(c.nMode);
    params.m_bySetting35 = static_cast<uint8_t>(c.bUndoPlayer);
    s->m_vToggledCell.clear();
    s->SpawnBlockFromCommand(cx * 32.0, cy * 32.0, params, summoned);
    EXPECT_EQ(g_vBlockMap[nCell].m_nImageIndex, c.nImage);
    EXPECT_EQ(p1.m_nCrushState, c.nCrush);
  }
  // Far outside the map nothing is written and nothing breaks.
  s->SpawnBlockFromCommand(-1e300, 1e300, SummonParams(0), summoned);
  s->SpawnBlockFromCommand(1e7, 100, SummonParams(0), summoned);
}

TEST_F(Spawning, ASummonLaunchTogglesEachCellOnce) {
  auto s = Play();
  cEdBlock b;
  b.SetDefaults();
  b.m_nImageIndex = 5;
  g_CommonPalette.m_vecBlock.resize(1);
  g_CommonPalette.m_vecBlock.push_back(b);
  cPlayer& p1 = *FirstPlayer();
  p1.m_nDir = 1;
  cEdShot p = SummonParams(1);
  p.m_bySetting38 = 2;
  p.m_cCount = 2;  // two half-cell objects, the same 32-pixel cell
  p.m_byPattern = 4;
  p.m_cSize = 1;
  s->SummonObjects(p1, 13, 0, p);
  const int cx = static_cast<int>(p1.m_dX + p1.m_nBoxW / 2.0 + 16.5 - 8) >> 5;
  const int cy = static_cast<int>(p1.m_dY + p1.m_nBoxH / 2.0 + 16.5 - 8) >> 5;
  const size_t nCell = (static_cast<size_t>(cy) << s->RowShift()) + static_cast<size_t>(cx);
  EXPECT_EQ(g_vBlockMap[nCell].m_nImageIndex, 5);
}

TEST_F(Spawning, ACharaSummonedByADefeatFlowOntoAnotherIsDroppedWithoutAnId) {
  // The defeat flow runs inside the walk over the charas; its summon lands
  // on the watcher and fails the spawn-spot test.
  cEdChara ghost = MakeEnemyDef(5);
  g_CommonPalette.m_vecChara.resize(1);
  g_CommonPalette.m_vecChara.push_back(ghost);
  cEdCommand summon = MakeFlowCommand(FlowCommandKind::SummonChara, 1);
  NewEdShot(summon.m_pShot);
  *summon.m_pShot = SummonParams(1);
  cEdChara bomb = MakeEnemyDef(5);
  bomb.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {MakeHpCommand(0, 0, 0)}));
  bomb.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Died, {summon}));
  m_Stage.m_vecChara.push_back(PlacedAt(bomb, 9, 13));
  m_Stage.m_vecChara.push_back(PlacedAt(MakeEnemyDef(5), 8, 13));  // the watcher, left of the bomb
  auto s = Play();
  ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
  ASSERT_EQ(g_lstChara.size(), 2u);
  cStageChara* lpWatcher = g_lstChara.back().get();
  const int nNextId = s->m_nNextCharaId;
  for (int n = 0; n < 3; ++n) s->Update();
  ASSERT_EQ(g_lstChara.size(), 1u);
  EXPECT_EQ(g_lstChara.front().get(), lpWatcher);
  EXPECT_EQ(s->m_nNextCharaId, nNextId);  // no id used
  EXPECT_EQ(s->m_nState, STAGESTATE_PLAY);
}

TEST_F(Spawning, ASummonedCharaDefeatedInItsFirstSubStepIsFreedFromEveryList) {
  g_CommonPalette.m_vecChara.resize(1);
  cEdChara def = MakeEnemyDef(1);
  def.m_nSide = 3;
  g_CommonPalette.m_vecChara.push_back(def);
  auto s = Play();
  cPlayer& owner = *FirstPlayer();
  owner.m_nDir = 1;
  cEdShot p = SummonParams(1);
  p.m_cCount = 3;
  p.m_nSpacing = 1;
  p.m_byPattern = 1;  // a column rising from the owner's feet
  s->SummonObjects(owner, 14, 0, p);
  ASSERT_EQ(g_lstChara.size(), 3u);
  // In play from the next conditions pass, under a shot of the player's
  // side that passes through.
  EvaluateCharaConditions(s->m_Shots);
  for (auto& c : g_lstChara) ASSERT_EQ(c->m_bPresent, 1);
  g_Stage.m_bOnScreenOnly = 0;
  auto shot = std::make_unique<cShot>();
  shot->m_nGroup = 1;
  shot->m_dAtkRight = shot->m_dAtkBottom = 1e6;
  shot->m_Shot.m_nAttack = 5;
  shot->m_Shot.m_byPassChara = 1;
  s->m_Shots.Add(std::move(shot));
  s->m_nSubStep = 1;
  s->m_vHitSubStep.assign(1, 1);
  s->ResolvePlayerContacts();
  EXPECT_TRUE(g_lstChara.empty());
  ASSERT_EQ(s->m_Shots.m_lstShot.size(), 1u);
  EXPECT_EQ(s->m_Shots.m_lstShot.front()->m_lstHit.size(), 3u);  // ids, not pointers
  // The ids stay used.
  s->SummonObjects(owner, 14, 0, p);
  EXPECT_EQ(g_lstChara.front()->m_nId, s->m_nNextCharaId - 3);
}


// A hostile stage of 80 placements of 128 charas each: the stage keeps its
// bound of charas, and a summon past it is not made and uses no id.
// The report says so once; a chara that goes makes room for a summon.
TEST_F(Spawning, CharasPastTheStagesBoundAreNotMade) {
  cTempFolder tmp;
  ASSERT_TRUE(OpenReport("Report_Game.txt"));
  for (int i = 0; i < 80; ++i) m_Stage.m_vecChara.push_back(PlacedAt(WithCopies(MakeEnemyDef(5), 127, 0), 5, 10));
  g_CommonPalette.m_vecChara.resize(1);
  g_CommonPalette.m_vecChara.push_back(MakeEnemyDef(5));
  auto s = Play();
  ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
  EXPECT_EQ(g_lstChara.size(), LIVE_MAX[LIVE_CHARA]);
  const int nNextId = s->m_nNextCharaId;
  cPlayer& owner = *FirstPlayer();
  for (int i = 0; i < 3; ++i) s->SummonObjects(owner, 14, 0, SummonParams(1));
  EXPECT_EQ(g_lstChara.size(), LIVE_MAX[LIVE_CHARA]);
  EXPECT_EQ(s->m_nNextCharaId, nNextId);
  const std::string report = tmp.ReadFile("Report_Game.txt");
  const std::string line = "the stage holds at most 10000 charas at once: no more are made";
  EXPECT_NE(report.find(line), std::string::npos) << report;
  EXPECT_EQ(report.find(line), report.rfind(line)) << report;

  // One chara goes: the next summon is made, in the open to the owner's
  // right a cell up, and the bound holds again.
  g_lstChara.front()->m_bRemoved = 1;
  SweepCharas();
  ASSERT_EQ(g_lstChara.size(), LIVE_MAX[LIVE_CHARA] - 1);
  owner.m_nDir = 1;
  owner.m_dY -= 32;
  owner.SyncBoxY();
  s->SummonObjects(owner, 14, 0, SummonParams(1));
  EXPECT_EQ(g_lstChara.size(), LIVE_MAX[LIVE_CHARA]);
  EXPECT_EQ(s->m_nNextCharaId, nNextId + 1);
}

// A chara whose definition holds over a megabyte of flows, summoned again
// and again: copies stop where the live definitions reach their bound (a
// few hundred here, far below the bound of charas), the report says so once,
// and what the charas held is given back when they go.
TEST_F(Spawning, DefinitionsPastTheStagesBoundAreNotMade) {
  cTempFolder tmp;
  ASSERT_TRUE(OpenReport("Report_Game.txt"));
  cEdChara heavy = MakeEnemyDef(5);
  cEdFlow flow;
  flow.m_byTrigger = FlowTrigger::Died;
  flow.m_vecCondition.assign(20000, cEdCondition());
  heavy.m_vecFlow.assign(1, flow);
  const size_t nBytes = heavy.HeldListBytes();
  ASSERT_GT(nBytes, size_t{1} << 20);
  g_CommonPalette.m_vecChara.resize(1);
  g_CommonPalette.m_vecChara.push_back(heavy);
  g_vBlockMap.clear();
  const size_t nBefore = LiveDefinitionBytesForTests();
  {
    auto s = Play();
    ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
    const size_t nFit = (DEFINITION_COPY_MAX_BYTES - LiveDefinitionBytesForTests()) / nBytes;
    ASSERT_LT(nFit, LIVE_MAX[LIVE_CHARA]);
    cPlayer& owner = *FirstPlayer();
    owner.m_nDir = 1;  // the summons stand in the open to its right, a cell up
    owner.m_dY -= 32;
    owner.SyncBoxY();
    for (size_t i = 0; i < nFit + 20; ++i) {
      const size_t nHad = g_lstChara.size();
      s->SummonObjects(owner, 14, 0, SummonParams(1));
      if (g_lstChara.size() == nHad) continue;
      // Out of the way of the next summon's spawn-spot test.
      cStageChara& made = *g_lstChara.back();
      made.m_dX += 400;
      made.SyncBoxX();
    }
    EXPECT_EQ(g_lstChara.size(), nFit);
    EXPECT_LE(LiveDefinitionBytesForTests(), DEFINITION_COPY_MAX_BYTES);
    // Refused before anything is copied: a summon past the bound takes no
    // memory for the definition it would have held.
    if (cAllocationProbe::Available()) {
      cAllocationProbe probe;
      s->SummonObjects(owner, 14, 0, SummonParams(1));
      EXPECT_LT(probe.PeakBytes(), nBytes / 16);
    }
    s->Update();
    EXPECT_EQ(s->m_nState, STAGESTATE_PLAY);
    const std::string report = tmp.ReadFile("Report_Game.txt");
    const std::string line = "the stage's objects hold at most 256 MB of definitions at once: no more are made";
    EXPECT_NE(report.find(line), std::string::npos) << report;
    EXPECT_EQ(report.find(line), report.rfind(line)) << report;
  }
  ClearScene();
  g_vBlockMap.clear();
  EXPECT_EQ(LiveDefinitionBytesForTests(), nBefore);
}

// Player 1's own flow summons a chara onto its spot each frame: the spawn
// test counts the stage charas only, so the first one is made there; the
// later ones land on it and are not.
TEST_F(Spawning, ACharaSummonedOntoPlayer1sSpotIsMade) {
  g_CommonPalette.m_vecChara.resize(1);
  cEdChara ghost = MakeEnemyDef(5);
  g_CommonPalette.m_vecChara.push_back(ghost);
  cEdCommand summon = MakeFlowCommand(FlowCommandKind::SummonChara, 1);
  NewEdShot(summon.m_pShot);
  *summon.m_pShot = SummonParams(1);
  summon.m_pShot->m_byPattern = 4;  // centred on the owner's centre,
  summon.m_pShot->m_nOffsetY = -16;  // clear of the floor under its feet
  m_Stage.m_vecChara[0].m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {summon}));
  auto s = Play();
  ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
  for (int n = 0; n < 4; ++n) s->Update();
  ASSERT_EQ(g_lstChara.size(), 1u);
  const cPlayer& p1 = *FirstPlayer();
  EXPECT_TRUE(BoxOverlaps(ObjectBox(*g_lstChara.front()), ObjectBox(p1)));
}

// The spawn test as the index answers it against the walk over every live
// chara: a crowd of placements, moved about, some defeated or removed, some
// freed after they took spots (the test's first guesses), and spots all
// over the stage; between the questions charas move far, step a few pixels
// or grow wider.
TEST_F(Spawning, TheSpawnTestFindsEveryOverlapThroughTheIndex) {
  PlaceEveryThirdColumn(WithCopies(MakeEnemyDef(5), 40, 7));
  auto s = Play();
  ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
  ASSERT_GT(g_lstChara.size(), 500u);
  cSeeded next{12345};
  cStageChara probe;
  MakeSpot(probe);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    if (round >= 5) {
      int m = 0;
      for (auto it = g_lstChara.begin(); it != g_lstChara.end();) it = ++m % 7 == round % 7 ? EraseChara(it) : std::next(it);
    }
    int n = 0;
    for (auto& c : g_lstChara) {
      if (++n % 4 == round % 4) {
        c->m_dX += next(200) - 100;
        c->m_dY += next(60) - 30;
        c->SyncBoxX();
        c->SyncBoxY();
      } else if (n % 4 == (round + 2) % 4) {
        // A step of a few pixels, most often within the cell of the box's
        // corner; now and then the box grows wider where it stands.
        c->m_dX += (next(9) - 4) * 0.75;
        c->m_dY += (next(9) - 4) * 0.75;
        c->SyncBoxX();
        c->SyncBoxY();
        if (n % 25 == 0) c->m_dRight += next(90);
      }
      if (round == 3 && n % 50 == 0) c->m_bDefeated = 1;
      if (round == 4 && n % 70 == 0) c->m_bRemoved = 1;
    }
    if (round == 2) {
      // A chara whose box spans the stage is always looked at.
      g_lstChara.front()->m_dRight = g_lstChara.front()->m_dX + 1500;
    }
    for (int k = 0; k < 300; ++k) {
      probe.m_dX = next(60 * 32 + 640);
      probe.m_dY = next(15 * 32 + 640);
      probe.SyncBoxX();
      probe.SyncBoxY();
      if (k % 2 == 1) {
        // Right and bottom edges at a chara's corner, a pixel either way:
        // the index must file each corner in the cell it is in now.
        const cStageChara& c = **std::next(g_lstChara.begin(), next(static_cast<int>(g_lstChara.size())));
        const double x = c.m_dX + next(3) - 1;
        const double y = c.m_dY + next(3) - 1;
        PutFarCornerAt(probe, x, y);
      }
      const bool bAny = AnyLiveCharaMeets(probe);
      // The quick first ask never finds a taker where there is none.
      ASSERT_TRUE(!s->m_pfnSpotHintTaken(probe) || bAny) << probe.m_dX << "," << probe.m_dY;
      ASSERT_EQ(s->m_pfnOverlapsLiveChara(probe), bAny) << probe.m_dX << "," << probe.m_dY;
    }
  }
}

// Charas apart from one another step a fraction of a pixel at a time, over
// the edges of the cells their box corners are filed in, and now and then
// grow: after each step a spot touching the stepping chara's edges, or a
// pixel off them, meets it exactly when the walk over every chara says so.
TEST_F(Spawning, TheSpawnTestFollowsBoxesThatStepOverTheirCellsEdges) {
  PlaceEveryThirdColumn(MakeEnemyDef(5));
  auto s = Play();
  ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
  ASSERT_GT(g_lstChara.size(), 15u);
  cSeeded next{777};
  cStageChara probe;
  MakeSpot(probe);
  int nMet = 0, nHinted = 0;
  for (int step = 0; step < 3000; ++step) {
    cStageChara& c = **std::next(g_lstChara.begin(), next(static_cast<int>(g_lstChara.size())));
    c.m_dX += (next(13) - 6) * 0.25;
    c.m_dY += (next(13) - 6) * 0.25;
    c.SyncBoxX();
    c.SyncBoxY();
    if (next(40) == 0) c.m_dRight += next(80);
    // The spot's right and bottom edges at the chara's corner, or its left
    // and top at the chara's far corner, give or take a pixel.
    const int d = next(3) - 1;
    if (next(2) == 0) {
      PutFarCornerAt(probe, c.m_dX + d, c.m_dY + d);
    } else {
      probe.m_dX = c.m_dRight + d;
      probe.m_dY = c.m_dBottom + d;
      probe.SyncBoxX();
      probe.SyncBoxY();
    }
    const bool bAny = AnyLiveCharaMeets(probe);
    const bool bHinted = s->m_pfnSpotHintTaken(probe);
    ASSERT_TRUE(!bHinted || bAny) << "step " << step;
    ASSERT_EQ(s->m_pfnOverlapsLiveChara(probe), bAny) << "step " << step;
    nMet += bAny;
    nHinted += bHinted;
  }
  // Both answers came often, and the quick ask gave many of the takers.
  EXPECT_GT(nMet, 1000);
  EXPECT_LT(nMet, 2000);
  EXPECT_GT(nHinted, 100);
}

// A summon attempt among 2,000 charas looks at the few near its spot, not
// at every live chara.
TEST_F(Spawning, ASummonAttemptLooksAtTheCharasNearItsSpot) {
  m_Stage = MakeSceneStage(200);
  m_Stage.m_vecChara.push_back(PlacedAt(MakeCharaDef(0, 10), 2, 13));
  for (int col = 10; col < 190; col += 2) m_Stage.m_vecChara.push_back(PlacedAt(WithCopies(MakeEnemyDef(5), 21, 0), col, 13));
  g_CommonPalette.m_vecChara.resize(1);
  g_CommonPalette.m_vecChara.push_back(MakeEnemyDef(5));
  auto s = Play();
  ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
  ASSERT_GE(g_lstChara.size(), 1900u);
  cPlayer& owner = *FirstPlayer();
  owner.m_nDir = 1;  // the summon stands in the open to its right, a cell up
  LiftACell(owner);
  const size_t nBefore = g_lstChara.size();
  const uint64_t nLooked = cTargetIndex::ReadyBoxes().BoxCandidatesForTests();
  s->SummonObjects(owner, 14, 0, SummonParams(1));
  EXPECT_EQ(g_lstChara.size(), nBefore + 1);
  // The two piles of 22 beside its spot, give or take a third.
  EXPECT_LE(cTargetIndex::ReadyBoxes().BoxCandidatesForTests() - nLooked, 66u);
}

// A spot a chara took is free again once that chara has left it, however
// it left, though the same spot was just tried and found taken.
TEST_F(Spawning, ASpotTakenByACharaIsFreeOnceThatCharaLeavesIt) {
  struct LEAVING {
    const char* lpName;
    void (*pfnLeave)(cStageChara& taker);
  };
  const LEAVING aWay[] = {
      {"taken out of play", [](cStageChara& c) { c.m_bRemoved = 1; }},
      {"defeated", [](cStageChara& c) { c.m_bDefeated = 1; }},
      {"moved away",
       [](cStageChara& c) {
         c.m_dX += 200;
         c.SyncBoxX();
       }},
      // Moved once a new frame has started, before any search has filed
      // the boxes afresh.
      {"moved away in the next frame",
       [](cStageChara& c) {
         TargetIndexNewFrame();
         c.m_dX += 200;
         c.SyncBoxX();
       }},
      // Freed, the last chara filed taking its place in the index.
      {"freed",
       [](cStageChara& c) {
         c.m_bRemoved = 1;
         SweepCharas();
       }},
  };
  for (const LEAVING& way : aWay) {
    SCOPED_TRACE(way.lpName);
    m_Stage = MakeSceneStage(60);
    m_Stage.m_vecChara.push_back(PlacedAt(MakeCharaDef(0, 10), 2, 13));
    for (int col = 30; col < 40; col += 3) m_Stage.m_vecChara.push_back(PlacedAt(MakeEnemyDef(5), col, 13));
    g_CommonPalette.m_vecChara.resize(1);
    g_CommonPalette.m_vecChara.push_back(MakeEnemyDef(5));
    auto s = Play();
    ASSERT_EQ(s->m_nState, STAGESTATE_PLAY);
    cPlayer& owner = *FirstPlayer();
    owner.m_nDir = 1;  // the summon stands in the open to its right, a cell up
    LiftACell(owner);
    const size_t nBefore = g_lstChara.size();
    s->SummonObjects(owner, 14, 0, SummonParams(1));
    ASSERT_EQ(g_lstChara.size(), nBefore + 1);
    cStageChara& taker = *g_lstChara.back();
    // Another chara after it in the list, far from the spot.
    cStageChara& far = *g_lstChara.front();
    LiftACell(far);
    s->SummonObjects(far, 14, 0, SummonParams(1));
    ASSERT_EQ(g_lstChara.size(), nBefore + 2);
    // Tried again and again while the taker stands there.
    for (int i = 0; i < 3; ++i) {
      s->SummonObjects(owner, 14, 0, SummonParams(1));
      ASSERT_EQ(g_lstChara.size(), nBefore + 2);
    }
    way.pfnLeave(taker);
    const size_t nLeft = g_lstChara.size();
    s->SummonObjects(owner, 14, 0, SummonParams(1));
    EXPECT_EQ(g_lstChara.size(), nLeft + 1);
  }
}

}  // namespace

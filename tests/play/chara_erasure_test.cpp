// Charas and items leaving play in the middle of a sub-step: defeats inside
// flows, items whose holder dies, links from targets, pursuers, children,
// the flow context and outside holders. Run under ASan/UBSan, any walk that
// meets a freed object fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/play/chara_fixture.h"

namespace {

std::vector<int>* s_pForgotten = nullptr;  // the test's log while it runs
// A chara the next forgetting marks removed, as a holder's own leaving may.
cStageChara* s_lpMarkOnForget = nullptr;
void RecordForgotten(cChara& c) {
  if (s_pForgotten) s_pForgotten->push_back(c.m_nId);
  if (s_lpMarkOnForget && s_lpMarkOnForget != &c) std::exchange(s_lpMarkOnForget, nullptr)->m_bRemoved = 1;
}

class CharaErasureTest : public cCharaFixture {
 protected:
  void SetUp() override {
    cCharaFixture::SetUp();
    static bool s_bInstalled = false;
    if (!s_bInstalled) AddCharaForgetter(RecordForgotten);
    s_bInstalled = true;
    s_pForgotten = &m_vForgotten;
  }
  void TearDown() override {
    s_pForgotten = nullptr;
    s_lpMarkOnForget = nullptr;
    cCharaFixture::TearDown();
  }
  std::vector<int> m_vForgotten;
};

TEST_F(CharaErasureTest, AFlowThatDefeatsItsTargetLeavesNoLinkBehind) {
  cEdChara pd = MakePlayerDef();
  pd.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {MakeHpCommand(1, 0, 0)}));
  cPlayer& p = AddPlayer(3, pd);
  cStageChara& e = AddEnemy(MakeEnemyDef(5), 5, 11, nullptr, 200);
  EXPECT_EQ(e.m_lpTarget, &p);
  p.SetTargetChara(&e);
  ASSERT_EQ(e.m_vTargetedBy.size(), 1u);

  EXPECT_EQ(SubStep(), 1);
  EXPECT_TRUE(g_lstChara.empty());
  EXPECT_EQ(p.m_lpTarget, nullptr);
  EXPECT_TRUE(p.m_vTargetedBy.empty());
  EXPECT_EQ(m_vForgotten, std::vector<int>{200});
  // Play goes on with the target gone.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SubStep(), 0);
}

TEST_F(CharaErasureTest, DefeatInsideTheCharasOwnFlowRunsItsDiedFlowOnce) {
  cPlayer& p = AddPlayer(3);
  cEdChara d = MakeEnemyDef(5);
  // Always: lose all HP, then (never reached) lose more.
  d.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {MakeHpCommand(0, 0, 0), MakeHpCommand(0, 2, 1)}));
  // Died: the target (player 1) gains 2 HP.
  d.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Died, {MakeHpCommand(1, 1, 2)}));
  d.m_nScore = 30;
  AddEnemy(d, 5, 11);
  p.m_nHp = 5;
  EXPECT_EQ(SubStep(), 1);
  EXPECT_EQ(p.m_nHp, 7);
  EXPECT_EQ(g_Progress.m_nScore, 30);
  EXPECT_TRUE(p.m_vTargetedBy.empty());
}

TEST_F(CharaErasureTest, AnItemWhoseHolderDiesDuringItsListRunsToItsEnd) {
  cPlayer& p = AddPlayer(3);
  cStageChara* holder = nullptr;
  // The item's list: the player's target (the holder) loses all HP, then
  // the player gains 3 HP. The list is the holder's own carried item.
  cEdCommand kill = MakeItemCommand(ItemCommandKind::StatusOp);
  kill.m_vParam.assign(18, 0);
  kill.m_vParam[3] = 1;
  kill.m_vParam[4] = CharaStatus::Hp;
  kill.m_vParam[5] = 0;
  cEdCommand heal = kill;
  heal.m_vParam[3] = 0;
  heal.m_vParam[5] = 1;
  heal.m_vParam[7] = 3;
  cItemObj item;
  item.ItemObjInit(9, MakeItemDef({kill, heal}), 1);
  cEdChara d = MakeEnemyDef(5);
  d.m_vecFlow.push_back(MakeFlowOf(FlowTrigger::Always, {MakeHpCommand(0, 0, 0)}));
  holder = &AddEnemy(d, 5, 11, &item);
  p.SetTargetChara(holder);
  p.m_nHp = 4;
  EXPECT_EQ(SubStep(), 1);
  EXPECT_EQ(p.m_nHp, 7);
  EXPECT_EQ(p.m_lpTarget, nullptr);
  EXPECT_TRUE(g_lstChara.empty());
}

TEST_F(CharaErasureTest, SweepClearsParentsChildrenAndTheFlowContext) {
  AddPlayer(3);
  cStageChara& parent = AddEnemy(MakeEnemyDef(5), 5, 11);
  cStageChara& child = AddEnemy(MakeEnemyDef(5), 6, 11);
  cStageChara& other = AddEnemy(MakeEnemyDef(5), 7, 11);
  child.m_lpParent = &parent;
  parent.m_vChildren.push_back(&child);
  other.SetTargetChara(&parent);
  parent.m_bRemoved = 1;
  g_FlowContext.m_lpCurChara = &parent;
  m_Ctx.m_lpCurChara = &parent;
  EXPECT_EQ(SweepCharas(), 1);
  EXPECT_EQ(child.m_lpParent, nullptr);
  EXPECT_EQ(other.m_lpTarget, nullptr);
  EXPECT_EQ(g_FlowContext.m_lpCurChara, nullptr);
  EXPECT_EQ(m_Ctx.m_lpCurChara, nullptr);
  // The child goes next; nothing names it afterwards.
  child.m_bDefeated = 1;
  EXPECT_EQ(SweepCharas(), 1);
  EXPECT_EQ(g_lstChara.size(), 1u);
}

// Pursuers changing aim in every order leave each target's list holding
// exactly its pursuers, once each; a target swept mid-crowd lets go of them.
TEST_F(CharaErasureTest, PursuersChangingAimKeepEveryTargetsListExact) {
  AddPlayer(3);
  std::vector<cStageChara*> v;
  for (int i = 0; i < 24; ++i) v.push_back(&AddEnemy(MakeEnemyDef(5), 4 + i % 8, 11 - i / 8));
  auto check = [&] {
    for (cStageChara* t : v) {
      std::vector<cChara*> want, got(t->m_vTargetedBy.begin(), t->m_vTargetedBy.end());
      for (cStageChara* c : v)
        if (!c->m_bRemoved && c->m_lpTarget == t) want.push_back(c);
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, want);
    }
  };
  uint32_t r = 7;
  for (int round = 0; round < 400; ++round) {
    r = r * 1103515245u + 12345u;
    cStageChara* c = v[(r >> 8) % v.size()];
    const uint32_t k = (r >> 16) % (v.size() + 4);
    // Now and then no target, or the same one again.
    c->SetTargetChara(k < v.size() ? v[k] : (k == v.size() ? nullptr : c->m_lpTarget));
    if (round % 50 == 0) check();
  }
  check();
  cStageChara* target = v[3];
  for (int i = 0; i < 6; ++i) v[10 + i]->SetTargetChara(target);
  target->m_bRemoved = 1;
  EXPECT_EQ(SweepCharas(), 1);
  v.erase(v.begin() + 3);
  for (cStageChara* c : v) EXPECT_NE(c->m_lpTarget, target);
  check();
}

TEST_F(CharaErasureTest, ACharaFreedOutsideTheListsUnlinksItself) {
  cPlayer& p = AddPlayer(3);
  {
    cStageChara standIn;
    standIn.StageCharaInitFromPlacement(60, *std::make_unique<cEdChara>(MakeEnemyDef(1)), nullptr, CellPx(5),
                                        CellPx(11), 0);
    ASSERT_EQ(p.m_vTargetedBy.size(), 1u);
    p.SetTargetChara(&standIn);
  }
  EXPECT_TRUE(p.m_vTargetedBy.empty());
  EXPECT_EQ(p.m_lpTarget, nullptr);
  SubStep();
}

TEST_F(CharaErasureTest, ItemsMarkedRemovedAreFreedByTheSweep) {
  for (int id : {1, 2, 3}) {
    g_lstItem.push_back(std::make_unique<cItemObj>());
    g_lstItem.back()->ItemObjInit(id, MakeItemDef({}), 1);
  }
  (*std::next(g_lstItem.begin()))->m_bRemoved = 1;
  EXPECT_EQ(SweepItems(), 1);
  std::vector<int> vLeft;
  for (auto& it : g_lstItem) vLeft.push_back(it->m_nId);
  EXPECT_EQ(vLeft, (std::vector<int>{1, 3}));
}

// A sweep walks the list only when a chara was marked since its last walk
// began: what was marked before, during and after a walk, and what the
// keep-defeated setting stops keeping, all leave.
TEST_F(CharaErasureTest, EverySweepFreesWhatWasMarkedSinceItsLastWalk) {
  const uint32_t bKeep = g_System.m_bKeepDefeated;
  cStageChara& a = AddEnemy(MakeEnemyDef(5), 4, 11, nullptr, 201);
  cStageChara& b = AddEnemy(MakeEnemyDef(5), 6, 11, nullptr, 202);
  AddEnemy(MakeEnemyDef(5), 8, 11, nullptr, 203);
  cStageChara& d = AddEnemy(MakeEnemyDef(5), 10, 11, nullptr, 204);
  EXPECT_EQ(SweepCharas(), 0);
  EXPECT_EQ(SweepCharas(), 0);
  // b's leaving marks a, which the walk has passed: the next sweep frees it.
  s_lpMarkOnForget = &a;
  b.m_bRemoved = 1;
  EXPECT_EQ(SweepCharas(), 1);
  EXPECT_EQ(SweepCharas(), 1);
  EXPECT_EQ(m_vForgotten, (std::vector<int>{202, 201}));
  // Kept while defeated, freed once the setting no longer keeps it.
  g_System.m_bKeepDefeated = 1;
  d.m_bDefeated = 1;
  EXPECT_EQ(SweepCharas(), 0);
  g_System.m_bKeepDefeated = 0;
  EXPECT_EQ(SweepCharas(), 1);
  g_System.m_bKeepDefeated = bKeep;
  ASSERT_EQ(g_lstChara.size(), 1u);
  EXPECT_EQ(g_lstChara.front()->m_nId, 203);
}

// The lists' links made anew hold the same objects in the same order, and
// play goes on over them; a list too short to gain is left as it is.
TEST_F(CharaErasureTest, CompactedListsHoldTheSameObjectsInTheirOrder) {
  AddPlayer(3);
  for (int i = 0; i < 300; ++i) {
    AddEnemy(MakeEnemyDef(5), 5 + i % 10, 11, nullptr, 300 + i);
    if (i % 2 == 0) continue;
    g_lstItem.push_back(std::make_unique<cItemObj>());
    g_lstItem.back()->ItemObjInit(i, MakeItemDef({}), 1);
  }
  std::vector<const void*> vCharas, vItems;
  for (auto& c : g_lstChara) vCharas.push_back(c.get());
  for (auto& it : g_lstItem) vItems.push_back(it.get());
  const void* lpFirstItemLink = &g_lstItem.front();
  CompactLiveLists();
  std::vector<const void*> vCharasAfter, vItemsAfter;
  for (auto& c : g_lstChara) vCharasAfter.push_back(c.get());
  for (auto& it : g_lstItem) vItemsAfter.push_back(it.get());
  EXPECT_EQ(vCharasAfter, vCharas);
  EXPECT_EQ(vItemsAfter, vItems);
  EXPECT_EQ(&g_lstItem.front(), lpFirstItemLink);  // 150 items: too few
  (*std::next(g_lstChara.begin(), 7))->m_bRemoved = 1;
  SubStep();
  EXPECT_EQ(m_vForgotten, std::vector<int>{307});
  EXPECT_EQ(g_lstChara.size(), 299u);
}

// The walks of every chara go through a side-by-side copy of the list's
// order: after each way the list changes (a sweep, the last chara erased,
// one erased from the middle, new links, charas added during a walk) they
// meet the list's charas in the list's order.
TEST_F(CharaErasureTest, TheWalksMeetTheListsCharasInItsOrderAfterEveryChange) {
  auto listed = [] {
    std::vector<int> v;
    for (auto& c : g_lstChara) v.push_back(c->m_nId);
    return v;
  };
  auto walked = [] {
    std::vector<int> v;
    for (auto& c : WalkCharas([](const cStageChara&) {})) v.push_back(c->m_nId);
    return v;
  };
  AddPlayer(3);
  for (int i = 0; i < 300; ++i) AddEnemy(MakeEnemyDef(5), 5 + i % 10, 11, nullptr, 300 + i);
  ASSERT_EQ(walked(), listed());
  for (int n : {0, 5, 6, 150, 299}) (*std::next(g_lstChara.begin(), n))->m_bRemoved = 1;
  EXPECT_EQ(SweepCharas(), 5);
  EXPECT_EQ(walked(), listed());
  EraseChara(std::prev(g_lstChara.end()));
  EXPECT_EQ(walked(), listed());
  EraseChara(std::next(g_lstChara.begin(), 40));
  AddEnemy(MakeEnemyDef(5), 5, 11, nullptr, 900);
  EXPECT_EQ(walked(), listed());
  const void* lpFirstLink = &g_lstChara.front();
  CompactLiveLists();
  ASSERT_NE(&g_lstChara.front(), lpFirstLink);  // new links
  EXPECT_EQ(walked(), listed());
  // The sweep erases through the new links.
  (*std::next(g_lstChara.begin(), 10))->m_bRemoved = 1;
  EXPECT_EQ(SweepCharas(), 1);
  EXPECT_EQ(walked(), listed());
  for (int i = 0; i < 60; ++i) EraseChara(g_lstChara.begin());
  EXPECT_EQ(walked(), listed());
  // Added during a walk: walked in the same walk, after the rest.
  std::vector<int> v;
  for (auto& c : WalkCharas([](const cStageChara&) {})) {
    v.push_back(c->m_nId);
    if (c->m_nId == 900) AddEnemy(MakeEnemyDef(5), 6, 11, nullptr, 901);
  }
  EXPECT_EQ(v, listed());
  EXPECT_EQ(v.back(), 901);
  (*std::next(g_lstChara.begin(), 3))->m_bRemoved = 1;
  SubStep();
  EXPECT_EQ(walked(), listed());
  EXPECT_EQ(g_lstChara.size(), 233u);
}

}  // namespace

// The walk that asks memory ahead: every object in order, those added at
// the end during the walk too; each stage asks for each object once, in
// order, before the walk reaches it, the far stage before the middle and
// the middle before the near; empty links are passed over.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

#include "play/live_lists.h"

namespace {

TEST(WalkAhead, EveryObjectInOrderWithEachStageAskingAheadOnce) {
  for (int nObjects : {0, 1, 3, 20}) {
    SCOPED_TRACE(nObjects);
    std::list<std::unique_ptr<int>> list;
    for (int i = 0; i < nObjects; ++i) list.push_back(i == 1 ? nullptr : std::make_unique<int>(i));
    std::vector<int> vWalked, vFar, vMid, vNear;
    // Where the walk stood when each stage asked for an object.
    std::vector<int> vFarAt, vMidAt, vNearAt;
    int nAt = 0;
    auto far = [&](const int& n) { vFar.push_back(n), vFarAt.push_back(nAt); };
    auto mid = [&](const int& n) { vMid.push_back(n), vMidAt.push_back(nAt); };
    auto nearby = [&](const int& n) { vNear.push_back(n), vNearAt.push_back(nAt); };
    for (auto& p : WalkAhead(list, far, mid, nearby)) {
      ++nAt;
      if (!p) continue;
      vWalked.push_back(*p);
      // Two objects added during the walk are walked too.
      if (*p == nObjects - 1) list.push_back(std::make_unique<int>(100)), list.push_back(std::make_unique<int>(101));
    }
    std::vector<int> vAll;
    for (int i = 0; i < nObjects; ++i)
      if (i != 1) vAll.push_back(i);
    std::vector<int> vExpected = vAll;
    if (nObjects > 0) vExpected.insert(vExpected.end(), {100, 101});
    EXPECT_EQ(vWalked, vExpected);
    // Each stage asked for the objects there from the start, in order, each
    // once, and for none before the one it follows.
    for (const std::vector<int>* v : {&vFar, &vMid, &vNear}) {
      ASSERT_LE(v->size(), vExpected.size());
      EXPECT_TRUE(std::equal(v->begin(), v->end(), vExpected.begin()));
      EXPECT_GE(v->size(), vAll.size());
    }
    for (size_t i = 0; i < vAll.size(); ++i) {
      const int nIndex = vAll[i];  // its place in the walk
      EXPECT_LE(vFarAt[i], vMidAt[i]);
      EXPECT_LE(vMidAt[i], vNearAt[i]);
      EXPECT_LE(vNearAt[i], nIndex);
    }
  }
}

}  // namespace

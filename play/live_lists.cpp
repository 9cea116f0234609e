#include "play/live_lists.h"

#include <algorithm>

#include "flow/flow_host.h"
#include "play/block_chara_collision.h"
#include "play/id_index.h"
#include "play/item_object.h"
#include "play/live_chara.h"
#include "play/player.h"
#include "play/stage_chara.h"
#include "play/stage_context.h"
#include "play/target_index.h"
#include "records/system.h"

namespace {
// Installed at start-up, read by the game thread.
cVector<CHARAFORGETTER> s_vCharaForgetters;

// Where the last walk of each sweep began: the count of marks then, and for
// the charas the keep-defeated setting it went by. Until a mark is set
// again every object the walk would free is gone. Game thread only.
struct SWEPT {
  uint64_t nMarks = UINT64_MAX;
  uint32_t nKeepDefeated = 0;
};
SWEPT s_CharasSwept, s_ItemsSwept;

// CharaOrder's charas, and whether they must be made anew from the list.
cVector<CHARASLOT> s_vCharaOrder;
bool s_bCharaOrderStale = false;

// The list's erasure and the chara's freeing, with the order left to the
// caller.
cList<std::unique_ptr<cStageChara>>::iterator EraseFromList(cList<std::unique_ptr<cStageChara>>::iterator it) {
  // Out of the list first, so that the forgetters walk only live charas.
  std::unique_ptr<cStageChara> gone = std::move(*it);
  it = g_lstChara.erase(it);
  BlockCharaRosterForget(gone.get());
  if (gone) IdIndexForget(*gone);
  if (gone) ForgetChara(*gone);
  return it;
}

cVector<CHARASLOT>& OrderNow() {
  if (s_bCharaOrderStale) {
    s_vCharaOrder.clear();
    s_vCharaOrder.reserve(g_lstChara.size());
    for (auto it = g_lstChara.begin(); it != g_lstChara.end(); ++it) s_vCharaOrder.push_back({it->get(), it});
    s_bCharaOrderStale = false;
  }
  return s_vCharaOrder;
}
}  // namespace

const cVector<CHARASLOT>& CharaOrder() { return OrderNow(); }

cPlayer* FirstPlayer() { return g_vPlayer.empty() ? nullptr : g_vPlayer.front().get(); }

void AddCharaForgetter(CHARAFORGETTER pfn) { s_vCharaForgetters.push_back(pfn); }

void ForgetChara(cChara& chara) {
  // Targets and families are linked both ways (a chara cannot be copied,
  // and a target is only set through SetTargetChara), so the chara's own
  // lists name everyone who names it: no walk over the other charas.
  chara.DropLinks();
  if (g_FlowContext.m_lpCurChara == static_cast<cFlowChara*>(&chara)) {
    g_FlowContext.m_lpCurChara = nullptr;
    g_FlowContext.m_lpCurFlow = nullptr;
    g_FlowContext.m_lpCurCommand = nullptr;
  }
  if (g_lpStageContext) {
    if (g_lpStageContext->m_lpCurChara == &chara) g_lpStageContext->m_lpCurChara = nullptr;
    if (g_lpStageContext->m_lpPlayer1 == &chara) g_lpStageContext->m_lpPlayer1 = nullptr;
  }
  for (CHARAFORGETTER pfn : s_vCharaForgetters) pfn(chara);
}

cStageChara& AppendChara(std::unique_ptr<cStageChara> chara) {
  cStageChara& c = *chara;
  g_lstChara.push_back(std::move(chara));
  if (!s_bCharaOrderStale) s_vCharaOrder.push_back({&c, std::prev(g_lstChara.end())});
  BlockCharaRosterJoin(c);
  return c;
}

cList<std::unique_ptr<cStageChara>>::iterator EraseChara(cList<std::unique_ptr<cStageChara>>::iterator it) {
  s_bCharaOrderStale = true;
  return EraseFromList(it);
}

int SweepCharas() {
  const SWEPT now{cSweepMark<SWEEP_CHARAS>::SetCount(), g_System.m_bKeepDefeated};
  if (now.nMarks == s_CharasSwept.nMarks && now.nKeepDefeated == s_CharasSwept.nKeepDefeated) return 0;
  s_CharasSwept = now;
  int n = 0;
  // The walk goes through the order, which keeps the charas that stay in
  // their order as it goes: a crowd where some chara falls every sub-step
  // walks them all each time. The marks of the charas a few ahead are
  // asked for as it goes.
  constexpr size_t kAhead = 8;
  cVector<CHARASLOT>& v = OrderNow();
  size_t nKept = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i + kAhead < v.size() && v[i + kAhead].lpChara) AskAhead(&v[i + kAhead].lpChara->m_bRemoved);
    const CHARASLOT slot = v[i];
    const cStageChara* c = slot.lpChara;
    // With the project's keep-defeated setting a defeated chara stays
    // until the drawing has shown its defeat effect to the end.
    const bool bGone = !c || c->m_bRemoved || (c->m_bDefeated && !g_System.m_bKeepDefeated);
    if (!bGone) {
      v[nKept++] = slot;
      continue;
    }
    EraseFromList(slot.it);
    ++n;
  }
  v.resize(nKept);
  return n;
}

int SweepItems() {
  const uint64_t nMarks = cSweepMark<SWEEP_ITEMS>::SetCount();
  if (nMarks == s_ItemsSwept.nMarks) return 0;
  s_ItemsSwept.nMarks = nMarks;
  int n = 0;
  for (auto it = g_lstItem.begin(); it != g_lstItem.end();) {
    if (*it && !(*it)->m_bRemoved) {
      ++it;
      continue;
    }
    it = g_lstItem.erase(it);
    ++n;
  }
  return n;
}

namespace {

// How far a list may change (in objects made or freed, as its size shows)
// before its links are made anew, and how often they are made anew
// whatever its size does: a stage whose charas come and go as many as
// leave keeps its size.
constexpr size_t kCompactFrom = 256;
constexpr int kCompactEveryFrames = 600;

template <typename LIST>
struct cCompaction {
  size_t nSize = 0;
  const void* lpFront = nullptr;
  int nFrames = 0;

  // A list that is due gets its links made anew; its old links go to
  // lstOld, for the caller to free.
  void Step(LIST& list, LIST& lstOld) {
    ++nFrames;
    const size_t n = list.size();
    const void* lpNowFront = n ? list.front().get() : nullptr;
    const size_t nMoved = n > nSize ? n - nSize : nSize - n;
    const bool bDue = lpNowFront != lpFront || nMoved > nSize / 8 || nFrames >= kCompactEveryFrames;
    if (n < kCompactFrom || !bDue) return;
    for (auto& p : list) lstOld.push_back(std::move(p));
    list.swap(lstOld);
    nSize = n;
    lpFront = lpNowFront;
    nFrames = 0;
  }
};
cCompaction<cList<std::unique_ptr<cStageChara>>> s_CharaCompaction;
cCompaction<cList<std::unique_ptr<cItemObj>>> s_ItemCompaction;

}  // namespace

void CompactLiveLists() {
  // Both lists' new links are made before either's old ones are freed:
  // links freed just now would be handed out again first, as scattered as
  // they were.
  cList<std::unique_ptr<cStageChara>> oldCharas;
  cList<std::unique_ptr<cItemObj>> oldItems;
  s_CharaCompaction.Step(g_lstChara, oldCharas);
  s_ItemCompaction.Step(g_lstItem, oldItems);
  // New links: the order's places are the old ones.
  if (!oldCharas.empty()) s_bCharaOrderStale = true;
}

void ClearLiveObjects() {
  // Nothing is searched for until the lists fill again.
  TargetIndexNewFrame();
  while (!g_lstChara.empty()) EraseChara(std::prev(g_lstChara.end()));
  g_lstItem.clear();
  while (!g_vPlayer.empty()) {
    std::unique_ptr<cPlayer> gone = std::move(g_vPlayer.back());
    g_vPlayer.pop_back();
    if (gone) ForgetChara(*gone);
  }
}

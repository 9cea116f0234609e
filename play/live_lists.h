// The live players, charas and items of a running stage, and how objects
// leave them: marked first, taken out of every list that refers to them,
// then freed, so that no walk meets a freed object.
//
// These lists own the live objects; every other list (hit groups, targets,
// held items, the running flow's chara, the indexes) refers to them by id,
// or drops them through a forgetter before they are freed. The sweeps walk
// a list only after a new removal or defeat mark (cSweepMark,
// play/sweep_mark.h) or a change of the keep-defeated setting.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "base/checked_containers.h"

class cChara;
class cPlayer;
class cStageChara;
class cItemObj;

// Stage set-up fills them; the game thread reads and writes them; the
// frozen-frame threads read them only while the game thread waits.
// Players are held by pointer so that targets and flow contexts that name
// them stay valid whatever the vector does.
extern cVector<std::unique_ptr<cPlayer>> g_vPlayer;
extern cList<std::unique_ptr<cStageChara>> g_lstChara;
extern cList<std::unique_ptr<cItemObj>> g_lstItem;

// Player 1, null when there is none.
cPlayer* FirstPlayer();

// Holders outside these lists (shots, hit lists, the scene's effect and
// text lists) register a forgetter: it is called for every chara just
// before it is freed, and must drop every pointer to it. Game thread only;
// forgetters are installed at start-up. Nothing outside the item list
// holds an item.
typedef void (*CHARAFORGETTER)(cChara& chara);
void AddCharaForgetter(CHARAFORGETTER pfn);

// Unlinks a chara from every other live chara and from the running flow's
// context, and tells the forgetters. Called before a chara is freed.
void ForgetChara(cChara& chara);

// Puts a new chara at g_lstChara's end, the one place charas join it, and
// tells the block-chara roster. Returns the chara.
cStageChara& AppendChara(std::unique_ptr<cStageChara> chara);

// g_lstChara's charas in the list's order, side by side in memory, each
// with its place in the list. The list's links lie wherever they were made
// (a stage that makes and loses thousands of charas a frame scatters them),
// and a walk of the links waits on memory at every one, one after another:
// the walks of every chara step through this instead. AppendChara adds to
// its end and the chara sweep takes out what it frees; any other erasure,
// or new links, make it anew on its next use. Game thread only.
struct CHARASLOT {
  cStageChara* lpChara;
  cList<std::unique_ptr<cStageChara>>::iterator it;
};
const cVector<CHARASLOT>& CharaOrder();

// Takes the chara at `it` out of g_lstChara, forgets it and frees it. Returns the place after it, so a walk of the list
// may erase the chara in hand.
cList<std::unique_ptr<cStageChara>>::iterator EraseChara(cList<std::unique_ptr<cStageChara>>::iterator it);

// The end of a sub-step: every chara that is removed, or defeated without
// the keep-defeated setting, is taken out of g_lstChara and freed; every
// item marked for removal likewise.
// Returns the number of objects freed.
int SweepCharas();
int SweepItems();
// Every live object freed (the stage ends).
void ClearLiveObjects();

// Once in a while at the start of a play frame, while no walk is under way:
// the chara and item lists' links are made anew side by side in memory, in
// the same order, holding the same objects. Links made one by one among
// the objects they hold lie a few kilobytes apart, and every walk of a list
// of thousands then waits for memory at every step. No iterator of either
// list may be held across the call.
void CompactLiveLists();

// A walk of a live list, in its order, that asks memory for what it will
// read of the objects a few links ahead: fnAhead(object) names the members
// (AskAhead(&o.m_x)). A walk of thousands of objects waits on memory at
// every object otherwise; with the links side by side (CompactLiveLists)
// the asks run ahead of the walk. Objects added at the list's end during
// the walk are walked, as in a plain walk; no object may be erased during
// it.
//   for (auto& it : WalkAhead(g_lstItem, [](const cItemObj& o) { AskAhead(&o.m_bRemoved); })) ...
inline void AskAhead(const void* lpAt) { __builtin_prefetch(lpAt); }

// A list at least this long no longer stays in the cache from one walk of
// it to the next.
constexpr size_t kAskWholeFrom = 1024;
// Asks memory for every line of an object from lpFrom up to lpTo, into the
// second-level cache: a walk whose work on each object reads members
// scattered over all of that span (a chara's flows, its movement and its
// flags) waits on memory at each of them otherwise, one after another.
// Lines the walk never reads are better left out: each ask of a walk of
// thousands of objects costs a trip to memory.
inline void AskAheadSpan(const void* lpFrom, const void* lpTo) {
  const char* p = static_cast<const char*>(lpFrom);
  for (const char* pEnd = static_cast<const char*>(lpTo); p < pEnd; p += 64) __builtin_prefetch(p, 0, 2);
}

// No ask at a stage of a walk.
struct NOASK {
  template <typename T>
  void operator()(const T&) const {}
};

// The stages of a walk that asks ahead: how far, and which stages ask.
template <typename FNMID, typename FNNEAR>
struct WALKSTAGES {
  // Objects between the one in hand and the one asked for; the middle and
  // near stages ask at a half and a quarter of it. A trip to memory on a
  // host whose other guests keep its memory busy outlasts eight objects'
  // steps: sixteen keep the asks ahead of the walk there, and cost nothing
  // where memory answers sooner.
  static constexpr int kAhead = 16;
  static constexpr bool kMid = !std::is_same_v<FNMID, NOASK>;
  static constexpr bool kNear = !std::is_same_v<FNNEAR, NOASK>;
};

template <typename LIST, typename FN, typename FNMID = NOASK, typename FNNEAR = NOASK>
class cWalkAhead : public WALKSTAGES<FNMID, FNNEAR> {
 public:
  using WALKSTAGES<FNMID, FNNEAR>::kAhead;
  using WALKSTAGES<FNMID, FNNEAR>::kMid;
  using WALKSTAGES<FNMID, FNNEAR>::kNear;

  class iterator {
   public:
    iterator(typename LIST::iterator it, typename LIST::iterator ahead, typename LIST::iterator mid,
             typename LIST::iterator nearby, cWalkAhead* lpWalk)
        : m_it(it), m_ahead(ahead), m_mid(mid), m_near(nearby), m_lpWalk(lpWalk) {}
    auto& operator*() const { return *m_it; }
    iterator& operator++() {
      ++m_it;
      m_lpWalk->Ask(m_ahead, m_lpWalk->m_fnAhead);
      if constexpr (kMid) m_lpWalk->Ask(m_mid, m_lpWalk->m_fnMid);
      if constexpr (kNear) m_lpWalk->Ask(m_near, m_lpWalk->m_fnNear);
      return *this;
    }
    bool operator!=(const iterator& other) const { return m_it != other.m_it; }

   private:
    typename LIST::iterator m_it, m_ahead, m_mid, m_near;
    cWalkAhead* m_lpWalk;
  };

  cWalkAhead(LIST& list, FN fnAhead, FNMID fnMid = {}, FNNEAR fnNear = {})
      : m_List(list), m_fnAhead(std::move(fnAhead)), m_fnMid(std::move(fnMid)), m_fnNear(std::move(fnNear)) {}
  iterator begin() {
    auto ahead = m_List.begin(), mid = m_List.begin(), nearby = m_List.begin();
    for (int i = 0; i < kAhead; ++i) {
      Ask(ahead, m_fnAhead);
      if constexpr (kMid)
        if (i >= kAhead / 2) Ask(mid, m_fnMid);
      if constexpr (kNear)
        if (i >= kAhead - kAhead / 4) Ask(nearby, m_fnNear);
    }
    return iterator(m_List.begin(), ahead, mid, nearby, this);
  }
  iterator end() { return iterator(m_List.end(), m_List.end(), m_List.end(), m_List.end(), this); }

 private:
  template <typename F>
  void Ask(typename LIST::iterator& ahead, F& fn) {
    if (ahead == m_List.end()) return;
    if (*ahead) fn(**ahead);
    ++ahead;
  }
  LIST& m_List;
  FN m_fnAhead;
  FNMID m_fnMid;
  FNNEAR m_fnNear;
};

// The asks of a walk of a live list that erases the object in hand or
// needs the list's own iterators, which WalkAhead gives neither: made with
// the list and how many objects ahead to ask, it asks for those at once,
// and each call asks for the next object after them (fn(object), as
// WalkAhead's). Only the object in hand may be erased, never one asked for.
template <typename LIST, typename FN>
class cAskAhead {
 public:
  cAskAhead(LIST& list, size_t nAhead, FN fn) : m_List(list), m_Ahead(list.begin()), m_fn(std::move(fn)) {
    for (size_t i = 0; i < nAhead; ++i) (*this)();
  }
  void operator()() {
    if (m_Ahead == m_List.end()) return;
    if (*m_Ahead) m_fn(**m_Ahead);
    ++m_Ahead;
  }

 private:
  LIST& m_List;
  typename LIST::iterator m_Ahead;
  FN m_fn;
};

// WalkAhead's walk of g_lstChara, through CharaOrder: the same order, the
// same asks at the same distances, and the charas added at the list's end
// during the walk are walked; none may be erased during it. Each step
// hands the chara in hand (null for a null entry of the list).
//   for (auto& pc : WalkCharas([](const cStageChara& o) { AskAhead(&o.m_bRemoved); })) ...
template <typename FN, typename FNMID = NOASK, typename FNNEAR = NOASK>
class cCharaWalk : public WALKSTAGES<FNMID, FNNEAR> {
 public:
  static constexpr size_t kAhead = WALKSTAGES<FNMID, FNNEAR>::kAhead;
  using WALKSTAGES<FNMID, FNNEAR>::kMid;
  using WALKSTAGES<FNMID, FNNEAR>::kNear;

  class iterator {
   public:
    iterator(cCharaWalk* lpWalk, size_t i) : m_lpWalk(lpWalk), m_i(i) { Load(); }
    // A reference to the iterator's own copy: the order's storage may move
    // when the walk's work adds a chara.
    cStageChara* const& operator*() const { return m_lpChara; }
    iterator& operator++() {
      ++m_i;
      Load();
      m_lpWalk->Ask(m_i + kAhead - 1, m_lpWalk->m_fnAhead);
      if constexpr (kMid) m_lpWalk->Ask(m_i + kAhead / 2 - 1, m_lpWalk->m_fnMid);
      if constexpr (kNear) m_lpWalk->Ask(m_i + kAhead / 4 - 1, m_lpWalk->m_fnNear);
      return *this;
    }
    // Only the walk's end is compared with: the order's length is read
    // afresh at every step.
    bool operator!=(const iterator&) const { return m_i < m_lpWalk->m_Order.size(); }

   private:
    void Load() { m_lpChara = m_i < m_lpWalk->m_Order.size() ? m_lpWalk->m_Order[m_i].lpChara : nullptr; }
    cCharaWalk* m_lpWalk;
    size_t m_i;
    cStageChara* m_lpChara = nullptr;
  };

  cCharaWalk(FN fnAhead, FNMID fnMid, FNNEAR fnNear)
      : m_Order(CharaOrder()), m_fnAhead(std::move(fnAhead)), m_fnMid(std::move(fnMid)), m_fnNear(std::move(fnNear)) {}
  iterator begin() {
    for (size_t i = 0; i < kAhead; ++i) {
      Ask(i, m_fnAhead);
      if constexpr (kMid)
        if (i < kAhead / 2) Ask(i, m_fnMid);
      if constexpr (kNear)
        if (i < kAhead / 4) Ask(i, m_fnNear);
    }
    return iterator(this, 0);
  }
  iterator end() { return iterator(this, 0); }

 private:
  template <typename F>
  void Ask(size_t i, F& fn) {
    if (i < m_Order.size())
      if (cStageChara* c = m_Order[i].lpChara) fn(*c);
  }
  const cVector<CHARASLOT>& m_Order;
  FN m_fnAhead;
  FNMID m_fnMid;
  FNNEAR m_fnNear;
};

template <typename FN, typename FNMID = NOASK, typename FNNEAR = NOASK>
cCharaWalk<FN, FNMID, FNNEAR> WalkCharas(FN fnAhead, FNMID fnMid = {}, FNNEAR fnNear = {}) {
  return cCharaWalk<FN, FNMID, FNNEAR>(std::move(fnAhead), std::move(fnMid), std::move(fnNear));
}

// A walk whose work reads what the objects point to, asked for in stages:
// fnAhead asks for an object's own lines; fnMid, half as far ahead, may read
// them (they have come) and ask for what they point to; fnNear, a quarter as
// far ahead, for what that points to in turn (a stage not named asks
// nothing). Each reads the object as it is then, so a pointer an earlier
// object's work changed is read afresh.
template <typename LIST, typename FN, typename FNMID = NOASK, typename FNNEAR = NOASK>
cWalkAhead<LIST, FN, FNMID, FNNEAR> WalkAhead(LIST& list, FN fnAhead, FNMID fnMid = {}, FNNEAR fnNear = {}) {
  return cWalkAhead<LIST, FN, FNMID, FNNEAR>(list, std::move(fnAhead), std::move(fnMid), std::move(fnNear));
}

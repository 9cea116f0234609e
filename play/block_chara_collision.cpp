#include "play/block_chara_collision.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <utility>

#include "play/box_columns.h"
#include "play/hit_effect.h"
#include "play/live_lists.h"
#include "play/play_math.h"
#include "play/player.h"
#include "play/stage_block.h"
#include "play/stage_chara.h"
#include "play/stage_context.h"
#include "records/flow_enums.h"

namespace {

HITBOX BoxOf(const cChara& c) { return {c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom}; }

// The block charas of g_lstChara, in the list's order, and what the walks
// derive from them: a 64-pixel column index of stage x files each block
// chara's slot (its place in the roster) under the columns its box covers,
// and every assignment of a box coordinate refiles it (cBoxCoord). It
// follows the list at the only places the list changes: AppendChara adds
// at its end, EraseChara takes out. Nothing makes a chara a block chara or
// changes its id once it is in the list. So it stands from frame to frame:
// no walk of every chara looks for the few block charas, and a stage
// without them never asks anything of its charas for them. Game thread
// only.
struct ROSTER {
  std::vector<cStageChara*> vBlockChara;  // by slot; null once erased
  size_t nLive = 0;                       // of them not null
  cSlotColumns columns;
  // (id, slot) ascending, for the carrier lookups; erased ones left out.
  std::vector<std::pair<int, int>> vById;
  // Grows with every block chara that joins or leaves.
  uint64_t nChanges = 0;
  // The candidates of the walks in progress, one vector for each depth.
  std::deque<std::vector<int>> vNear;
  size_t nDepth = 0;
};
// Never freed: a stage torn down at exit still tells it of the charas it
// erases, whatever was destroyed before.
ROSTER& s_Roster = *new ROSTER;
bool s_bUseRoster = true;

// The roster stands for the list: the stage's own list, roster in use.
bool RosterServes(const CHARALIST& list) { return s_bUseRoster && &list == &g_lstChara; }

// Erased slots kept before the roster is numbered anew (and always when
// none is live).
constexpr size_t kErasedSlotsKept = 64;

// Columns over the stage's width with its margins.
void ResetColumns(ROSTER& r) {
  r.columns.Reset(g_lpStageContext ? g_lpStageContext->PaddedExtent(SCROLL_X) : 0.0);
}

void File(ROSTER& r, cStageChara& o) {
  ++r.nChanges;
  const int k = static_cast<int>(r.vBlockChara.size());
  r.vBlockChara.push_back(&o);
  ++r.nLive;
  o.SetBoxSlot(k);
  r.columns.Add(BoxOf(o));
}

// The live block charas in slots 0, 1, 2... again, in the same order.
void Renumber(ROSTER& r) {
  std::vector<cStageChara*> vLive;
  vLive.reserve(r.nLive);
  for (cStageChara* o : r.vBlockChara)
    if (o) vLive.push_back(o);
  r.vBlockChara.clear();
  r.vById.clear();
  r.nLive = 0;
  ResetColumns(r);
  for (cStageChara* o : vLive) {
    r.vById.push_back({o->m_nId, static_cast<int>(r.vBlockChara.size())});
    File(r, *o);
  }
  std::sort(r.vById.begin(), r.vById.end());
}

// The roster with every block chara that moved filed where it is now.
ROSTER& ReadyRoster() {
  ROSTER& r = s_Roster;
  r.columns.Refresh([&r](int k) {
    const cStageChara* o = r.vBlockChara[k];
    return o ? BoxOf(*o) : kNoBox;
  });
  return r;
}

// The block charas of the list that may meet an area, in the list's order:
// every block chara whose box overlaps it is among them, and the caller's
// own test decides. The roster is asked once; the answer may be walked as
// often as needed while no block chara moves, joins or leaves. Without the
// roster (tests) every block chara of the list is a candidate.
class cNearBlockCharas {
 public:
  cNearBlockCharas(CHARALIST& list, const HITBOX& area) : m_List(list) {
    if (!RosterServes(list)) {
      m_bWholeList = true;
      return;
    }
    m_nChanges = s_Roster.nChanges;
    // A stage (or a moment) without block charas: nothing to ask the columns.
    if (s_Roster.nLive == 0) return;
    ROSTER& r = ReadyRoster();
    if (r.vNear.size() <= r.nDepth) r.vNear.resize(r.nDepth + 1);
    m_lpNear = &r.vNear[r.nDepth++];
    r.columns.Query(area, *m_lpNear);
  }
  ~cNearBlockCharas() {
    if (m_lpNear) --s_Roster.nDepth;
  }
  cNearBlockCharas(const cNearBlockCharas&) = delete;
  cNearBlockCharas& operator=(const cNearBlockCharas&) = delete;

  // f on each candidate until f gives true. f moves no block chara.
  template <class F>
  void ForEach(F&& f) const {
    if (m_bWholeList) {
      for (auto& p : m_List)
        if (p && p->m_Def.m_bBlockChara && f(*p)) return;
      return;
    }
    if (!m_lpNear) return;
    for (int k : *m_lpNear)
      if (cStageChara* o = s_Roster.vBlockChara[k]; o && f(*o)) return;
  }
  // The candidates still hold every block chara that meets the area: no
  // block chara's box was assigned, and none joined or left, since the ask.
  // Not said of the whole list.
  bool Holds() const { return !m_bWholeList && s_Roster.nChanges == m_nChanges && !s_Roster.columns.AnyMoved(); }

 private:
  CHARALIST& m_List;
  bool m_bWholeList = false;
  std::vector<int>* m_lpNear = nullptr;
  uint64_t m_nChanges = 0;
};

// f on each chara of the list that may be a block chara whose box meets
// `box`, in the list's order, until f gives true: every block chara whose
// box overlaps it is among them, and f's own test decides. f moves no
// block chara (the candidates were found before).
template <class F>
void ForEachBlockCharaNear(CHARALIST& list, const HITBOX& box, F&& f) {
  const cNearBlockCharas near(list, box);
  near.ForEach(f);
}

// f on each chara of the list that may be a block chara with the id, in
// the list's order, until f gives true.
template <class F>
void ForEachBlockCharaOfId(CHARALIST& list, int nId, F&& f) {
  if (!RosterServes(list)) {
    for (auto& p : list)
      if (p && p->m_Def.m_bBlockChara && p->m_nId == nId && f(*p)) return;
    return;
  }
  const ROSTER& r = s_Roster;
  const auto& v = r.vById;
  for (auto it = std::lower_bound(v.begin(), v.end(), std::pair<int, int>{nId, -1}); it != v.end() && it->first == nId;
       ++it)
    if (f(*r.vBlockChara[it->second])) return;
}

constexpr double CARRIER_STRIP = 5.0;
constexpr int UNSTICK_STEPS = 15;
constexpr double UNSTICK_STEP = 0.1;
constexpr double SIDE_MARGIN_LEFT = 0.5;   // pushed left: other.left − width − 0.5
constexpr double SIDE_MARGIN_RIGHT = 1.5;  // pushed right: other.right + 1.5

HITBOX SavedOf(const cChara& c) { return {c.m_dSavedBox[0], c.m_dSavedBox[1], c.m_dSavedBox[2], c.m_dSavedBox[3]}; }

// The walks below test a candidate's box before this: the box lies in the
// first lines of the object, these marks far apart in it, and most
// candidates of the columns lie above or below the box asked about.
bool IsBlockCharaFor(const cStageChara& o, const cChara& c) {
  return o.m_Def.m_bBlockChara && !o.m_bDefeated && !o.m_bRemoved && o.m_bEnabled && o.m_nId != c.m_nId &&
         static_cast<const cChara*>(&o) != &c;
}

cStageChara* CarrierOf(const cChara& c) {
  cStageChara* lpFound = nullptr;
  ForEachBlockCharaOfId(g_lstChara, c.m_nCarrierId, [&](cStageChara& o) {
    if (IsBlockCharaFor(o, c)) lpFound = &o;
    return lpFound != nullptr;
  });
  return lpFound;
}

HITBOX StripBelow(const cChara& c) { return {c.m_dX, c.m_dBottom, c.m_dRight, c.m_dBottom + CARRIER_STRIP}; }

void StoreCarrier(cChara& c, const cStageChara& o) {
  c.m_nCarrierId = o.m_nId;
  c.m_dCarrierBox[0] = o.m_dX;
  c.m_dCarrierBox[1] = o.m_dY;
  c.m_dCarrierBox[2] = o.m_dRight;
  c.m_dCarrierBox[3] = o.m_dBottom;
}

// A solid cell of the block map at a stage pixel (for the chara's side).
bool SolidAt(const cChara& c, double x, double y) {
  if (!g_lpStageContext) return false;
  const cStageBlock* cell;
  return g_lpStageContext->KindAtCell(TruncToInt(x) >> 5, TruncToInt(y) >> 5, c.m_nSide, cell) != 0;
}

bool CornersInSolid(const cChara& c, const HITBOX& b) {
  return SolidAt(c, b.dLeft, b.dTop) || SolidAt(c, b.dRight, b.dTop) || SolidAt(c, b.dLeft, b.dBottom) ||
         SolidAt(c, b.dRight, b.dBottom);
}

HITBOX MovedTo(const cChara& c, double x, double y) { return {x, y, x + c.m_nBoxW - 1.0, y + c.m_nBoxH - 1.0}; }

void RaiseRidden(cChara& rider, cStageChara& carrier) {
  if (rider.IsPlayer()) carrier.RaiseTrigger(FlowTrigger::RiddenByPlayer);
  carrier.RaiseTrigger(FlowTrigger::RiddenByChara);
}

// The best proposal of one kind: smallest or largest value, with the block
// chara that made it.
struct PROPOSAL {
  bool bHas = false;
  double v = 0;
  cStageChara* lpBy = nullptr;
  void Offer(double x, cStageChara* o, bool bSmallest) {
    if (!bHas || (bSmallest ? x < v : x > v)) {
      bHas = true;
      v = x;
      lpBy = o;
    }
  }
};

// Move types 2 and 3: the push along the smaller overlap.
int CollideFlier(cChara& c, CHARALIST& list) {
  const HITBOX box = BoxOf(c);
  bool bTouched = false;
  PROPOSAL pushL, pushR, land, bump;
  ForEachBlockCharaNear(list, box, [&](cStageChara& o) {
    const HITBOX ob = BoxOf(o);
    if (!BoxOverlaps(box, ob) || !IsBlockCharaFor(o, c)) return false;
    bTouched = true;
    const double ow = std::min(box.dRight, ob.dRight) - std::max(box.dLeft, ob.dLeft) + 1.0;
    const double oh = std::min(box.dBottom, ob.dBottom) - std::max(box.dTop, ob.dTop) + 1.0;
    if (oh > ow) {
      if (BoxOverlaps({box.dRight, box.dTop + 1.0, box.dRight, box.dBottom - 1.0}, ob)) {
        pushL.Offer(ob.dLeft - c.m_nBoxW, &o, true);
        c.m_bPushedLeft = 1;
      } else if (BoxOverlaps({box.dLeft, box.dTop + 1.0, box.dLeft, box.dBottom - 1.0}, ob)) {
        pushR.Offer(ob.dRight + 1.0, &o, false);
        c.m_bPushedRight = 1;
      }
    } else {
      if (BoxOverlaps({box.dLeft + 1.0, box.dBottom, box.dRight - 1.0, box.dBottom}, ob)) {
        land.Offer(ob.dTop - c.m_nBoxH, &o, true);
        c.m_bPushedUp = 1;
      } else if (BoxOverlaps({box.dLeft + 1.0, box.dTop, box.dRight - 1.0, box.dTop}, ob)) {
        bump.Offer(ob.dBottom + 1.0, &o, false);
        c.m_bPushedDown = 1;
      }
    }
    return false;
  });
  if (bTouched) c.RaiseTrigger(FlowTrigger::HitBlockChara);
  const bool bH = pushL.bHas || pushR.bHas, bV = land.bHas || bump.bHas;
  if (c.m_nMoveAxes == 2) return (bH || bV) ? 2 : 0;
  if (bH) {
    const PROPOSAL& h = pushL.bHas ? pushL : pushR;
    const bool bToward = pushL.bHas ? (h.lpBy->m_dMoveDX < 0 && c.m_dMoveDX >= 0)
                                    : (h.lpBy->m_dMoveDX > 0 && c.m_dMoveDX <= 0);
    if (bToward) {
      (pushL.bHas ? c.m_bPushedLeft : c.m_bPushedRight) = 0;
      PushOutAlongAxis(c, list, 1);
    } else {
      c.m_dX = h.v;
      c.OnMovedX();
    }
  }
  if (bV) {
    const PROPOSAL& v = land.bHas ? land : bump;
    const bool bToward = land.bHas ? (v.lpBy->m_dMoveDY < 0 && c.m_dMoveDY >= 0)
                                   : (v.lpBy->m_dMoveDY > 0 && c.m_dMoveDY <= 0);
    if (bToward) {
      (land.bHas ? c.m_bPushedUp : c.m_bPushedDown) = 0;
      PushOutAlongAxis(c, list, 0);
    } else {
      c.m_dY = v.v;
      c.OnMovedY();
    }
  }
  return 0;
}

void StartFalling(cChara& c) {
  c.m_dSpeedY = 0;
  c.m_bFalling = 1;
  c.OnMovedY();
  if (g_lpStageContext) g_lpStageContext->BlockMoveY(c);
}

// An area around a chara's box, its box at the sub-step's entry and the
// corners the enclosure test asks about, when none of them is a not-a-
// number; else the box alone (and false).
bool EnclosureArea(const HITBOX& box, const HITBOX& entry, HITBOX& area) {
  const double ax[4] = {box.dLeft, box.dRight, entry.dLeft, entry.dRight};
  const double ay[6] = {box.dTop, box.dBottom, box.dBottom - 1.0, entry.dTop, entry.dBottom, entry.dBottom - 1.0};
  area = box;
  for (double v : ax)
    if (std::isnan(v)) return false;
  for (double v : ay)
    if (std::isnan(v)) return false;
  area = {*std::min_element(ax, ax + 4), *std::min_element(ay, ay + 6), *std::max_element(ax, ax + 4),
          *std::max_element(ay, ay + 6)};
  return true;
}

int Enclosed(const cChara& c, const double adEntry[4], const cNearBlockCharas* lpNear);

}  // namespace

void BeginSubStepMove(cChara& c) {
  c.CharaSaveBox();
  c.m_bPushedLeft = c.m_bPushedRight = c.m_bPushedUp = c.m_bPushedDown = 0;
}

void EndSubStepMove(cChara& c) {
  c.m_dMoveDX = c.m_dX - c.m_dSavedBox[0];
  c.m_dMoveDY = c.m_dY - c.m_dSavedBox[1];
}

namespace {

// The end of a chara's meeting with the block charas: the triggers of a
// touch or a ride, the squeeze (pushed from both sides, or enclosed), the
// way out of a wall a push pressed it into, and its carrier kept or left.
template <class E>
int SettleAfterBlockCharas(cChara& c, bool bTouched, bool bLanded, E&& enclosed) {
  if (bTouched) c.RaiseTrigger(FlowTrigger::HitBlockChara);
  if (c.m_bRidingChara) {
    if (!bTouched) c.RaiseTrigger(FlowTrigger::HitBlockChara);
    c.RaiseTrigger(FlowTrigger::OnBlockChara);
  }

  if ((c.m_bPushedLeft && c.m_bPushedRight) || (c.m_bPushedUp && c.m_bPushedDown) || enclosed()) return 2;

  // Out of a wall a block chara pressed the chara into: back toward the
  // pusher by at most 15 steps of 0.1 pixel.
  const struct {
    int* pFlag;
    double dx, dy;
  } unstick[4] = {{&c.m_bPushedRight, -UNSTICK_STEP, 0},
                  {&c.m_bPushedLeft, UNSTICK_STEP, 0},
                  {&c.m_bPushedDown, 0, -UNSTICK_STEP},
                  {&c.m_bPushedUp, 0, UNSTICK_STEP}};
  for (const auto& u : unstick) {
    if (!*u.pFlag) continue;
    for (int i = 0; i < UNSTICK_STEPS && CornersInSolid(c, BoxOf(c)); ++i) {
      if (u.dx != 0) {
        c.m_dX += u.dx;
        c.OnMovedX();
      } else {
        c.m_dY += u.dy;
        c.OnMovedY();
      }
    }
  }

  if (c.m_bRidingChara && !bLanded) {
    if (c.m_dSpeedY >= 0) {
      if (cStageChara* o = IsOnCarrier(c) ? CarrierOf(c) : nullptr) StoreCarrier(c, *o);
      else if (cStageChara* b = FindCarrierBelow(c)) StoreCarrier(c, *b);
      else LeaveCarrier(c, 0);
    } else {
      LeaveCarrier(c, 0);
    }
  }
  return 0;
}

// A walker's settling on a stage (or at a moment) without block charas:
// nothing to meet, no carrier to find, and nothing encloses it.
[[gnu::noinline]] int SettleWithoutBlockCharas(cChara& c) {
  return SettleAfterBlockCharas(c, false, false, [] { return false; });
}

// A walker's meeting with the block charas near it.
[[gnu::noinline]] int CollideWalker(cChara& c, CHARALIST& list) {
  const double B = SpeedDivisor();
  const double dFallThreshold = 2.0 / B, dOverlapThreshold = 0.4 / B;
  const double adEntry[4] = {c.m_dSavedBox[0], c.m_dSavedBox[1], c.m_dSavedBox[2], c.m_dSavedBox[3]};
  const HITBOX box = BoxOf(c), saved = SavedOf(c);
  const int h = c.m_nBoxH;
  const HITBOX band = {box.dLeft + 1.0, box.dTop + h / 2, box.dRight - 1.0, box.dBottom - h / 3};
  bool bTouched = false;
  PROPOSAL pushL, pushR, land, bump;

  auto Side = [&](cStageChara& o, const HITBOX& ob) {
    const bool bRightHit = BoxOverlaps({box.dRight, box.dTop, box.dRight, box.dBottom}, ob);
    const bool bLeftHit = BoxOverlaps({box.dLeft, box.dTop, box.dLeft, box.dBottom}, ob);
    auto PushLeft = [&] {
      pushL.Offer(ob.dLeft - c.m_nBoxW - SIDE_MARGIN_LEFT, &o, true);
      c.m_bPushedLeft = 1;
    };
    auto PushRight = [&] {
      pushR.Offer(ob.dRight + SIDE_MARGIN_RIGHT, &o, false);
      c.m_bPushedRight = 1;
    };
    if (c.m_dMoveDX >= 0) {
      if (bRightHit)
        PushLeft();
      else if (bLeftHit)
        PushRight();
    } else {
      if (bLeftHit)
        PushRight();
      else if (bRightHit)
        PushLeft();
    }
  };
  auto Land = [&](cStageChara& o, const HITBOX& ob) {
    land.Offer(ob.dTop - h, &o, true);
    if (o.m_dMoveDY < 0) c.m_bPushedUp = 1;
  };

  // One ask of the roster serves this walk and, while nothing has moved a
  // box since, the enclosure test at the end: most charas of a crowd meet
  // no block chara, and are then left where they were; when none lies in
  // the area the test has nothing to ask. With no block chara at all
  // nothing is worked out.
  HITBOX area = box;
  const bool bArea = s_Roster.nLive != 0 && EnclosureArea(box, saved, area);
  bool bInArea = false;
  const cNearBlockCharas near(list, area);
  near.ForEach([&](cStageChara& o) {
    const HITBOX ob = BoxOf(o);
    // The area holds the box: a block chara off the one is off the other.
    if (!BoxOverlaps(area, ob)) return false;
    bInArea = true;
    if (!BoxOverlaps(box, ob) || !IsBlockCharaFor(o, c)) return false;
    const HITBOX os = SavedOf(o);
    bTouched = true;
    if (BoxOverlaps(band, ob)) {
      const bool bFromAbove = os.dTop > saved.dTop && saved.dTop <= os.dBottom && os.dTop <= saved.dBottom;
      // The head bump: before this sub-step's movement the block chara's
      // bottom lay above the chara's top, or overlapped it by no more than
      // 0.4 / B (a block chara beside the chara, however tall, pushes it
      // sideways instead).
      const bool bAbove = ob.dBottom < box.dBottom && os.dBottom < saved.dTop + dOverlapThreshold;
      if (c.m_dSpeedY > dFallThreshold && bFromAbove) {
        Land(o, ob);
      } else if (bAbove) {
        bump.Offer(ob.dBottom + 1.0, &o, false);
        if (o.m_dMoveDY > 0) c.m_bPushedDown = 1;
      } else {
        Side(o, ob);
      }
      return false;
    }
    const double ow = std::min(box.dRight, ob.dRight) - std::max(box.dLeft, ob.dLeft) + 1.0;
    const double oh = std::min(box.dBottom, ob.dBottom) - std::max(box.dTop, ob.dTop) + 1.0;
    if (ow < oh) {
      Side(o, ob);
    } else if (BoxOverlaps({box.dLeft, box.dBottom, box.dRight, box.dBottom}, ob)) {
      Land(o, ob);
    } else if (BoxOverlaps({box.dLeft, box.dTop, box.dRight, box.dTop}, ob) && (c.m_dSpeedY < 0 || o.m_dMoveDY > 0)) {
      // The head's edge against a block chara: the head bump of a jump
      // (or of a block chara coming down) without waiting for the body.
      bump.Offer(ob.dBottom + 1.0, &o, false);
      if (o.m_dMoveDY > 0) c.m_bPushedDown = 1;
    }
    return false;
  });

  bool bLanded = false;
  const bool bDoubleSide = pushL.bHas && pushR.bHas;
  if (land.bHas && !bDoubleSide) {
    cStageChara& o = *land.lpBy;
    bool bDrop = false;
    if (o.m_dMoveDY > 0 && CornersInSolid(c, MovedTo(c, c.m_dX, land.v))) {
      c.m_bRidingChara = 0;
      bDrop = true;
    }
    if (!bDrop) {
      c.m_dSpeedY = 0;
      if (!c.m_bRidingChara) {
        c.m_bRidingChara = 1;
        RaiseRidden(c, o);
      }
      StoreCarrier(c, o);
      c.m_dY = land.v;
      c.OnMovedY();
      c.m_dMoveDY = 0;
      c.m_bJumpA = c.m_bJumpB = 0;
      c.m_bFalling = 0;
      c.m_nAirFrames = 0;
      bLanded = true;
    }
  }
  if (bump.bHas && !bLanded) {
    cStageChara& o = *bump.lpBy;
    bool bDrop = false;
    if (o.m_dMoveDY < 0) {
      cChara& probe = c;
      const double y0 = probe.m_dY;
      bDrop = CornersInSolid(c, MovedTo(c, c.m_dX, bump.v));
      if (!bDrop) {
        // The copy at the bumped position must not overlap another block chara.
        probe.m_dY = bump.v;
        probe.m_dBottom = bump.v + c.m_nBoxH - 1.0;
        bDrop = OverlapsBlockChara(probe, o.m_nId) != 0;
        probe.m_dY = y0;
        probe.m_dBottom = y0 + c.m_nBoxH - 1.0;
      }
    }
    if (!bDrop) {
      c.m_dY = bump.v;
      c.m_dMoveDY = o.m_dMoveDY;
      StartFalling(c);
    }
  }
  if ((pushL.bHas || pushR.bHas) && !(bDoubleSide && !bLanded)) {
    const PROPOSAL& s = pushL.bHas ? pushL : pushR;
    c.m_dX = s.v;
    c.OnMovedX();
    c.m_dMoveDX = 0;
    if (s.lpBy->m_nId != c.m_nCarrierId || !c.m_bRidingChara) c.m_bStartFall = 1;
  } else if (bDoubleSide && !bLanded) {
    c.m_dX = adEntry[0];
    c.OnMovedX();
    const HITBOX nb = BoxOf(c);
    ForEachBlockCharaNear(list, nb, [&](cStageChara& o) {
      if (!BoxOverlaps(nb, BoxOf(o)) || !IsBlockCharaFor(o, c)) return false;
      c.m_dY = o.m_dBottom + 1.0;
      c.m_dMoveDY = o.m_dMoveDY;
      if (o.m_dMoveDY > 0) c.m_bPushedDown = 1;
      StartFalling(c);
      return true;
    });
    c.m_bPushedLeft = c.m_bPushedRight = 0;
  }
  return SettleAfterBlockCharas(c, bTouched, bLanded, [&] {
    const HITBOX now = BoxOf(c);
    const bool bNearHolds = bArea && now.dLeft == box.dLeft && now.dTop == box.dTop && now.dRight == box.dRight &&
                            now.dBottom == box.dBottom && near.Holds();
    return bNearHolds ? bInArea && Enclosed(c, adEntry, &near) : IsEnclosedByBlockCharas(c, adEntry) != 0;
  });
}

}  // namespace

int CollideWithBlockCharas(cChara& c, CHARALIST& list) {
  if (PassesBlocks(c)) return 0;
  // Pushes of the block map count with those of block charas.
  c.m_bPushedRight |= c.m_bTouchLeft;
  c.m_bPushedLeft |= c.m_bTouchRight;
  c.m_bPushedDown |= c.m_bTouchTop;
  c.m_bPushedUp |= c.m_bTouchBottom;
  if (c.m_nNoGravity) return CollideFlier(c, list);
  if (RosterServes(list) && s_Roster.nLive == 0) {
    // Unpushed and riding nothing, there is nothing to settle either.
    if (!c.m_bPushedLeft && !c.m_bPushedRight && !c.m_bPushedUp && !c.m_bPushedDown && !c.m_bRidingChara) return 0;
    return SettleWithoutBlockCharas(c);
  }
  return CollideWalker(c, list);
}

void PushOutAlongAxis(cChara& c, CHARALIST& list, int nAxis) {
  const HITBOX box = BoxOf(c);
  PROPOSAL lo, hi;  // toward smaller and larger values
  ForEachBlockCharaNear(list, box, [&](cStageChara& o) {
    const HITBOX ob = BoxOf(o);
    if (!BoxOverlaps(box, ob) || !IsBlockCharaFor(o, c)) return false;
    if (nAxis == 1) {
      if (BoxOverlaps({box.dRight, box.dTop + 1.0, box.dRight, box.dBottom - 1.0}, ob))
        lo.Offer(ob.dLeft - c.m_nBoxW, &o, true);
      else
        hi.Offer(ob.dRight + 1.0, &o, false);
    } else {
      if (BoxOverlaps({box.dLeft + 1.0, box.dBottom, box.dRight - 1.0, box.dBottom}, ob))
        lo.Offer(ob.dTop - c.m_nBoxH, &o, true);
      else
        hi.Offer(ob.dBottom + 1.0, &o, false);
    }
    return false;
  });
  const PROPOSAL& w = lo.bHas ? lo : hi;
  if (!w.bHas) return;
  if (nAxis == 1) {
    c.m_dX = w.v;
    c.OnMovedX();
  } else {
    if (lo.bHas && (w.lpBy->m_nId != c.m_nCarrierId || !c.m_bRidingChara)) c.m_bStartFall = 1;
    c.m_dY = w.v;
    c.OnMovedY();
  }
}

int OverlapsBlockChara(const cChara& c, int nExceptId) {
  if (PassesBlocks(c)) return 0;
  const HITBOX box = BoxOf(c);
  bool bFound = false;
  ForEachBlockCharaNear(g_lstChara, box, [&](cStageChara& o) {
    bFound = BoxOverlaps(box, BoxOf(o)) && IsBlockCharaFor(o, c) && o.m_nId != nExceptId;
    return bFound;
  });
  return bFound ? 1 : 0;
}

int IsOnCarrier(const cChara& c) {
  const cStageChara* o = CarrierOf(c);
  return o && BoxOverlaps(StripBelow(c), BoxOf(*o)) ? 1 : 0;
}

cStageChara* FindCarrierBelow(const cChara& c) {
  const HITBOX strip = StripBelow(c);
  cStageChara* lpFound = nullptr;
  ForEachBlockCharaNear(g_lstChara, strip, [&](cStageChara& o) {
    if (BoxOverlaps(strip, BoxOf(o)) && IsBlockCharaFor(o, c)) lpFound = &o;
    return lpFound != nullptr;
  });
  return lpFound;
}

namespace {

// The enclosure test; lpNear, when given, holds the candidates of an area
// around every corner it asks about (EnclosureArea), still true.
int Enclosed(const cChara& c, const double adEntry[4], const cNearBlockCharas* lpNear) {
  // With no block chara in the roster no corner can be held: the usual
  // answer on a stage without them, given before any corner is worked out.
  if (s_bUseRoster && s_Roster.nLive == 0) return 0;
  const HITBOX now = BoxOf(c), entry = {adEntry[0], adEntry[1], adEntry[2], adEntry[3]};
  const double px[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // The corners asked about, now and at the sub-step's entry.
  double ax[8], ay[8];
  for (int k = 0; k < 4; ++k) {
    const HITBOX* b[2] = {&now, &entry};
    for (int e = 0; e < 2; ++e) {
      ax[2 * k + e] = px[k][0] ? b[e]->dRight : b[e]->dLeft;
      ay[2 * k + e] = px[k][1] ? b[e]->dBottom - 1.0 : b[e]->dTop;
    }
  }
  // One walk gathers the block charas that can hold one of them (a box
  // around the corners; a corner that is not a number is inside nothing);
  // the corners are then asked of those only.
  bool bAny = false;
  HITBOX hull{};
  for (int i = 0; i < 8; ++i) {
    if (std::isnan(ax[i]) || std::isnan(ay[i])) continue;
    if (!bAny) hull = {ax[i], ay[i], ax[i], ay[i]};
    hull = {std::min(hull.dLeft, ax[i]), std::min(hull.dTop, ay[i]), std::max(hull.dRight, ax[i]),
            std::max(hull.dBottom, ay[i])};
    bAny = true;
  }
  if (!bAny) return 0;
  // Reused from call to call (game thread only, and the walk below calls
  // nothing that comes back here): a crowd among block charas asks this of
  // every chara in every sub-step.
  static std::vector<const cStageChara*> vNear;
  vNear.clear();
  if (s_bUseRoster) {
    auto near = [&](cStageChara& o) {
      if (BoxOverlaps(hull, BoxOf(o)) && IsBlockCharaFor(o, c)) vNear.push_back(&o);
      return false;
    };
    if (lpNear)
      lpNear->ForEach(near);
    else
      ForEachBlockCharaNear(g_lstChara, hull, near);
  }
  auto Inside = [&](double x, double y) {
    if (!s_bUseRoster) {
      bool bIn = false;
      ForEachBlockCharaNear(g_lstChara, {x, y, x, y}, [&](cStageChara& o) {
        bIn = BoxOverlaps({x, y, x, y}, BoxOf(o)) && IsBlockCharaFor(o, c);
        return bIn;
      });
      return bIn;
    }
    for (const cStageChara* o : vNear)
      if (BoxOverlaps({x, y, x, y}, BoxOf(*o))) return true;
    return false;
  };
  for (int k = 0; k < 4; ++k)
    if (!Inside(ax[2 * k], ay[2 * k]) && !Inside(ax[2 * k + 1], ay[2 * k + 1])) return 0;
  return 1;
}

}  // namespace

int IsEnclosedByBlockCharas(const cChara& c, const double adEntry[4]) { return Enclosed(c, adEntry, nullptr); }

void RideCarrier(cChara& c, CHARALIST& list) {
  if (c.m_nNoGravity || !c.m_bRidingChara) return;
  cStageChara* o = nullptr;
  ForEachBlockCharaOfId(list, c.m_nCarrierId, [&](cStageChara& b) {
    if (IsBlockCharaFor(b, c)) o = &b;
    return o != nullptr;
  });
  if (!o) return;
  const double dx = o->m_dX - c.m_dCarrierBox[0];
  c.m_dX += dx;
  c.OnMovedX();
  c.m_dMoveDX += dx;
  if (o->m_nNoGravity || o->m_bOwnMove) {
    const double dy = o->m_dY - c.m_dCarrierBox[1];
    c.m_dY += dy;
    c.OnMovedY();
    c.m_dMoveDY = dy;
  }
  RaiseRidden(c, *o);
}

void LeaveCarrier(cChara& c, int bStartFall) {
  c.m_bRidingChara = 0;
  if (c.m_dSpeedY == 0) c.m_dMoveDY = 0;
  if (bStartFall) c.m_bStartFall = 1;
}

void BlockCharaRosterJoin(cStageChara& c) {
  if (!c.m_Def.m_bBlockChara) return;
  ROSTER& r = s_Roster;
  if (r.vBlockChara.empty()) ResetColumns(r);
  const std::pair<int, int> id{c.m_nId, static_cast<int>(r.vBlockChara.size())};
  r.vById.insert(std::upper_bound(r.vById.begin(), r.vById.end(), id), id);
  File(r, c);
}

void BlockCharaRosterForget(cStageChara* lpGone) {
  if (!lpGone) return;
  ROSTER& r = s_Roster;
  const int k = lpGone->BoxSlot();
  if (k < 0 || static_cast<size_t>(k) >= r.vBlockChara.size() || r.vBlockChara[k] != lpGone) return;
  r.vBlockChara[k] = nullptr;
  --r.nLive;
  ++r.nChanges;
  r.columns.Drop(k);
  const auto it = std::lower_bound(r.vById.begin(), r.vById.end(), std::pair<int, int>{lpGone->m_nId, k});
  if (it != r.vById.end() && it->second == k) r.vById.erase(it);
  lpGone->SetBoxSlot(-1);
  // Not while a walk holds candidates by slot.
  if (r.nDepth == 0 && (r.nLive == 0 || r.vBlockChara.size() - r.nLive > r.nLive + kErasedSlotsKept)) Renumber(r);
}

const std::vector<cStageChara*>* StandingBlockCharas() { return s_bUseRoster ? &s_Roster.vBlockChara : nullptr; }

void NoteBoxMoved(int nSlot) { s_Roster.columns.Moved(nSlot); }

void UseBlockCharaRosterForTests(bool bUse) { s_bUseRoster = bUse; }

// Movement against the block map: after an object has stepped along one
// axis, the cells under the box's edges are probed and a solid block puts
// the edge exactly against the cell boundary. Results are 0, or 2 when the
// object met a block that kills it (or, for move type (1, 2), any block).
//
// The geometry (position, speeds, the move hooks) applies to every object;
// the contact flags, air time, jump state and triggers only to charas.

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "play/game_object.h"
#include "play/play_math.h"
#include "play/stage_block.h"
#include "play/stage_chara.h"
#include "play/stage_context.h"

// The checks are written once for any object and made twice: for a
// cGameObj, whose contact state, move hooks and triggers are asked of the
// object, and for a cStageChara (a final class), whose calls are known at
// compile time. Every walker takes eight edge checks a sub-step.

namespace {

constexpr size_t NO_CELL = cStageContext::NO_CELL;

// Scales below 1 would leave the scans without a step; they count as 1.
int ScaleOf(const BLOCKCONTACT* c) { return (c && c->m_nScale >= 1) ? c->m_nScale : 1; }

// One probe of the map: the cell (NO_CELL outside the map), the hit kind it
// shows the side, and whether that kind is the cell's word's (fixed while
// the block stays) rather than its block's answer of the moment.
struct PROBE {
  size_t nCell = NO_CELL;
  int nKind = 0;
  bool bFixed = true;
};

[[gnu::always_inline]] inline PROBE Probe(size_t i, int nSide) {
  if (i == NO_CELL) return {};
  PROBE p{i, 0, true};
  p.nKind = cStageContext::KindOfCell(i, nSide, &p.bFixed);
  return p;
}

// What an edge's scan chose: the cell (null outside the map) and the kind
// the check acts on.
struct EDGEHIT {
  const cStageBlock* lpCell;
  int nKind;
};

// The chosen cell and its kind. A block only it can answer for is asked once
// more for the cell chosen, as the checks always have: asking may change it
// (a latch) or draw on play's random numbers.
[[gnu::always_inline]] inline EDGEHIT Chosen(const PROBE& best, int nSide) {
  if (best.nCell == NO_CELL) return {nullptr, 0};
  const cStageBlock* cell = &g_vBlockMap[best.nCell];
  return {cell, best.bFixed ? best.nKind : cStageContext::HitKindOf(cell, nSide)};
}

// The choice along a horizontal edge: the stronger kind, or the same kind
// nearer the middle; the first stays on a tie.
struct EDGEBEST {
  PROBE best{NO_CELL, -1, true};
  int nDist = 0;
  void Offer(const PROBE& p, int nDist2) {
    if (p.nKind > best.nKind || (p.nKind == best.nKind && nDist2 < nDist)) {
      best = p;
      nDist = nDist2;
    }
  }
};

// Positions far outside the map stay comparable without overflowing.
int DistOf(int64_t x, int64_t nMiddle) {
  int64_t d = x > nMiddle ? x - nMiddle : nMiddle - x;
  return d > INT32_MAX ? INT32_MAX : static_cast<int>(d);
}

// A column of samples down from (x, y): scale + 1 of them, a box's height
// less one apart. The strongest kind; the first stays on a tie. Samples
// that fall in the cell just probed take its kind while that is fixed (a
// box no taller than a cell often has both ends in one); a block only it can
// answer for is asked at every sample, as the checks always have.
[[gnu::always_inline]] inline EDGEHIT ScanColumn(const cStageContext& ctx, const cGameObj& obj, const BLOCKCONTACT* c, int x, int y,
                                                  bool& bAllFixed) {
  const int nSamples = ScaleOf(c) + 1;
  const int nCol = x >> 5;
  const int nSide = obj.m_nSide;
  const int64_t nStep = obj.m_nBoxH0 - 1;
  PROBE best{NO_CELL, -1, true};
  PROBE last;
  int nLastRow = 0;
  bAllFixed = true;
  for (int i = 0; i < nSamples; ++i) {
    const int nRow = static_cast<int>((y + i * nStep) >> 5);
    if (i == 0 || !last.bFixed || nRow != nLastRow) {
      last = Probe(ctx.CellNumber(nCol, nRow), nSide);
      nLastRow = nRow;
      bAllFixed &= last.bFixed;
    }
    if (last.nKind > best.nKind) best = last;
  }
  return Chosen(best, nSide);
}

// The samples along a horizontal edge at y, from x1 (nCount of them, the
// i-th at x(i)), offered in turn. Samples that fall in the cell just probed
// take its kind while that is fixed.
template <class F>
[[gnu::always_inline]] inline PROBE ScanAlong(const cStageContext& ctx, int nSide, int nCount, int64_t nMiddle, int y, F x,
                                              bool& bAllFixed) {
  const int nRow = y >> 5;
  EDGEBEST best;
  PROBE last;
  int nLastCol = 0;
  bAllFixed = true;
  for (int i = 0; i < nCount; ++i) {
    const int64_t xi = x(i);
    const int nCol = static_cast<int>(xi >> 5);
    if (i == 0 || !last.bFixed || nCol != nLastCol) {
      last = Probe(ctx.CellNumber(nCol, nRow), nSide);
      nLastCol = nCol;
      bAllFixed &= last.bFixed;
    }
    best.Offer(last, DistOf(xi, nMiddle));
  }
  return best.best;
}

// The cell under a horizontal edge from x1 to x2 at y: scale + 1 samples
// along it, a box's width less one apart (a box one pixel wide scans its
// edge as a column down from it).
[[gnu::always_inline]] inline EDGEHIT ScanRow(const cStageContext& ctx, const cGameObj& obj, const BLOCKCONTACT* c, int x1, int x2, int y,
                                               bool& bAllFixed) {
  if (x1 == x2) return ScanColumn(ctx, obj, c, x1, y, bAllFixed);
  const int64_t nStep = obj.m_nBoxW0 - 1;
  const int64_t nMiddle = (static_cast<int64_t>(x1) + x2) >> 1;
  const PROBE best =
      ScanAlong(ctx, obj.m_nSide, ScaleOf(c) + 1, nMiddle, y, [&](int i) { return x1 + i * nStep; }, bAllFixed);
  return Chosen(best, obj.m_nSide);
}

// An edge's scan that met nothing, every cell's kind its word's, is kept
// with what decided it: the same scan finds nothing again while the map is
// unchanged, without a probe. A walker's rechecks after its moves scan
// where its moves just did, and a chara standing still scans the same
// cells sub-step after sub-step; a crowd's charas share many of them. Kept
// in a table by place, each entry the last clean scan that fell on it;
// game thread only. A column's scan is the row scan of ends x1 = x2.
struct SCANKEY {
  // Four words, each made whole in a register and stored whole: a compare
  // that loaded a word over narrower stores just made would wait for them
  // to reach the cache. Word 0 is the map's changes; 1, the edge's ends x1
  // and x2; 2, its row (the top, for a column) and the box's width at
  // scale 1; 3, its height, then the scan's scale (16 bits, never 0), the
  // side and the row shift (8 bits each). A key whose side does not fit
  // there has scale 0 and side and shift 255: it is never kept and meets
  // no entry (an entry never written is all 0).
  uint64_t w[4];
  int X1() const { return static_cast<int>(static_cast<uint32_t>(w[1])); }
  int X2() const { return static_cast<int>(static_cast<uint32_t>(w[1] >> 32)); }
  int Y() const { return static_cast<int>(static_cast<uint32_t>(w[2])); }
  bool Keepable() const { return ((w[3] >> 32) & 0xFFFF) != 0; }
  // Compared whole, four words at once and with no call: every scan asks.
  [[gnu::always_inline]] bool operator==(const SCANKEY& o) const {
    return ((w[0] ^ o.w[0]) | (w[1] ^ o.w[1]) | (w[2] ^ o.w[2]) | (w[3] ^ o.w[3])) == 0;
  }
};
// Two to a line, each within one: a look-up reads one line.
static_assert(sizeof(SCANKEY) == 32, "a key is four words");
constexpr int kCleanScanBits = 12;
alignas(64) SCANKEY s_aClean[size_t{1} << kCleanScanBits] = {};

// Whether every sample of the edge from x1 to x2 at y, taken as ScanRow
// takes them, falls in a cell that shows no kind to any side (outside the
// map there is none): the edge then meets nothing and asks no block, and
// the cell it would name is wanted only for a kind. A falling chara's
// edges are new every sub-step, and most of them lie in the air.
[[gnu::always_inline]] inline bool EdgeInKindlessCells(const cStageContext& ctx, const cGameObj& obj,
                                                       const BLOCKCONTACT* c, int x1, int x2, int y) {
  const int nSamples = ScaleOf(c) + 1;
  if (x1 == x2) {
    const int64_t nStep = obj.m_nBoxH0 - 1;
    for (int i = 0; i < nSamples; ++i)
      if (!ctx.KindlessAt(x1 >> 5, static_cast<int>((y + i * nStep) >> 5))) return false;
    return true;
  }
  const int64_t nStep = obj.m_nBoxW0 - 1;
  for (int i = 0; i < nSamples; ++i)
    if (!ctx.KindlessAt(static_cast<int>((x1 + i * nStep) >> 5), y >> 5)) return false;
  return true;
}

// Whether the cells under every sample of the box's four edges, as the
// scans take them, show no kind to any side: each edge's samples lie within
// the box's ends and the scans' reach (a box one pixel wide scans its floor
// as a column down from it), so all the cells of that rectangle are read,
// a few at most (a rectangle of more than four cells a side is left to the
// scans). Then no check of the box meets anything or asks a block.
[[gnu::noinline]] bool BoxInKindlessCells(const cStageContext& ctx, const cGameObj& obj,
                                         const BLOCKCONTACT* c, int xl, int xr, int yt, int yb) {
  if (obj.m_nBoxW0 < 1 || obj.m_nBoxH0 < 1 || xr < xl || yb < yt) return false;
  const int64_t nScale = ScaleOf(c);
  const int64_t xHi = std::max<int64_t>(xr, xl + nScale * (obj.m_nBoxW0 - 1));
  int64_t yHi = std::max<int64_t>(yb, yt + nScale * (obj.m_nBoxH0 - 1));
  if (xl == xr) yHi = std::max<int64_t>(yHi, yb + nScale * (obj.m_nBoxH0 - 1));
  const int64_t c0 = int64_t{xl} >> 5, c1 = xHi >> 5, r0 = int64_t{yt} >> 5, r1 = yHi >> 5;
  if (c1 - c0 > 3 || r1 - r0 > 3 || c0 < INT_MIN || c1 > INT_MAX || r0 < INT_MIN || r1 > INT_MAX) return false;
  return ctx.CellsKindless(c0, r0, c1, r1);
}

// The scan itself, out of line: the checks' own code stays small where
// the kept answer serves.
[[gnu::noinline]] EDGEHIT RowScan(const cStageContext& ctx, const cGameObj& obj, const BLOCKCONTACT* c, int x1, int x2,
                                  int y, bool& bAllFixed) {
  if (EdgeInKindlessCells(ctx, obj, c, x1, x2, y)) {
    bAllFixed = true;
    return {nullptr, 0};
  }
  return ScanRow(ctx, obj, c, x1, x2, y, bAllFixed);
}

// The key of the scan from x1 to x2 at y of the object's box as it is now;
// nScale is the scan's scale, or its negation for a pair of side walls.
[[gnu::always_inline]] inline SCANKEY ScanKeyOf(const cStageContext& ctx, const cGameObj& obj, int x1, int x2, int y,
                                                int nScale) {
  // The scale is a chara's (1 to 255, ScaleOf) or its negation, and the
  // row shift a map width's bits (at most 32): both always fit. A side is
  // any number a shot's group took.
  const int nSide = obj.m_nSide;
  auto pair = [](int lo, int hi) {
    return static_cast<uint64_t>(static_cast<uint32_t>(lo)) | static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32;
  };
  uint32_t nTail = 0xFFFF0000u;  // scale 0, side and shift 255: never kept
  if (static_cast<unsigned>(nSide) <= 255u) [[likely]]
    nTail = static_cast<uint32_t>(static_cast<uint16_t>(nScale)) | static_cast<uint32_t>(nSide) << 16 |
            static_cast<uint32_t>(static_cast<uint8_t>(ctx.RowShift())) << 24;
  return SCANKEY{{cBlockMap::Changes(), pair(x1, x2), pair(y, obj.m_nBoxW0),
                  pair(obj.m_nBoxH0, static_cast<int>(nTail))}};
}

// A key's place in the table, from its ends and row.
[[gnu::always_inline]] inline uint32_t ScanHash(const SCANKEY& key) {
  return static_cast<uint32_t>(key.X1()) * 0x9E3779B1u ^ static_cast<uint32_t>(key.X2()) * 0x85EBCA77u ^
         static_cast<uint32_t>(key.Y()) * 0xC2B2AE3Du;
}
[[gnu::always_inline]] inline size_t CleanIndex(uint32_t h) { return h >> (32 - kCleanScanBits); }
[[gnu::always_inline]] inline SCANKEY& CleanEntry(uint32_t h) { return s_aClean[CleanIndex(h)]; }

// The edge's key and the table's entry for it.
[[gnu::always_inline]] inline SCANKEY& CleanSlot(const cStageContext& ctx, const cGameObj& obj, const BLOCKCONTACT* c, int x1,
                                                 int x2, int y, SCANKEY& key) {
  key = ScanKeyOf(ctx, obj, x1, x2, y, ScaleOf(c));
  return CleanEntry(ScanHash(key));
}

// Scans made that were not kept as clean, all told: a check whose scans
// left it unchanged met nothing and changed nothing.
uint64_t s_nUnclean = 0;

// The edge's scan, made at the key's place (its entry did not hold it):
// kept in the entry when it met nothing and every cell's kind was its
// word's.
[[gnu::always_inline]] inline EDGEHIT ScanKeep(const cStageContext& ctx, const cGameObj& obj, const BLOCKCONTACT* c,
                                               SCANKEY& e, const SCANKEY& key) {
  bool bAllFixed = true;
  const EDGEHIT hit = RowScan(ctx, obj, c, key.X1(), key.X2(), key.Y(), bAllFixed);
  if (hit.nKind == 0 && bAllFixed && key.Keepable()) e = key;
  else ++s_nUnclean;
  return hit;
}

// The cell under the feet: the samples along the bottom (an odd number of
// them, the last at the right edge), the stronger kind, or the same kind
// nearer the middle.
const cStageBlock* FootCell(const cStageContext& ctx, const cGameObj& obj, const BLOCKCONTACT* c) {
  const int nScale = ScaleOf(c);
  const int nCount = (nScale % 2 == 0) ? nScale + 1 : nScale + 2;
  const int64_t nStep = obj.m_nBoxW / (nCount - 1);
  const int xl = TruncToInt(obj.m_dX);
  const int xr = TruncToInt(obj.m_dRight);
  const int64_t nMiddle = (static_cast<int64_t>(xr) + xl) >> 1;
  bool bAllFixed = true;  // not kept: the foot cell's block itself is wanted
  const PROBE best = ScanAlong(
      ctx, obj.m_nSide, nCount, nMiddle, TruncToInt(obj.m_dBottom),
      [&](int i) { return i == nCount - 1 ? int64_t{xr} : xl + i * nStep; }, bAllFixed);
  return best.nCell != NO_CELL ? &g_vBlockMap[best.nCell] : nullptr;
}

template <class T>
[[gnu::noinline]] int SideWallScan(const cStageContext& ctx, T& obj, bool bLeft, SCANKEY& e, const SCANKEY& key) {
  BLOCKCONTACT* c = obj.Contact();
  const int nKind = ScanKeep(ctx, obj, c, e, key).nKind;
  if (nKind == 0) return 0;
  if (nKind == 2 && obj.m_nType != 1) return 2;
  if (nKind != 1 && nKind != 2) return 0;
  if (EndsOnBlocks(obj)) return 2;
  if (bLeft) {
    if (c) c->m_bTouchLeft = 1;
    obj.m_dX += 32 - (TruncToInt(obj.m_dX) & 31);
  } else {
    if (c) c->m_bTouchRight = 1;
    obj.m_dX -= (TruncToInt(obj.m_dRight) & 31) + 1;
  }
  obj.m_dSpeedX2 = 0.0;
  obj.SyncBoxX();
  obj.OnMovedX();
  if (c) {
    c->m_nWallSide = bLeft ? 0 : 1;
    obj.RaiseTrigger(TRIGGER_HIT_BLOCK);
    obj.RaiseTrigger(TRIGGER_BLOCK_LEFT_RIGHT);
    obj.RaiseTrigger(bLeft ? TRIGGER_BLOCK_LEFT : TRIGGER_BLOCK_RIGHT);
  }
  return 0;
}

template <class T>
void Land(T& obj) {
  BLOCKCONTACT* c = obj.Contact();
  obj.m_dSpeedY = 0.0;
  obj.m_dSpeedY2 = 0.0;
  if (c) {
    c->m_bTouchBottom = 1;
    c->m_nAirFrames = 0;
    c->m_bFalling = 0;
    c->m_bJumpA = 0;
    c->m_bJumpB = 0;
    c->m_bKnockedBack = 0;
    if (obj.m_nType != 0) c->m_bJumpC = 0;
  }
  obj.m_dY -= (TruncToInt(obj.m_dBottom) & 31) + 1;
  obj.SyncBoxY();
  obj.OnMovedY();
  if (c) {
    obj.RaiseTrigger(TRIGGER_HIT_BLOCK);
    obj.RaiseTrigger(TRIGGER_BLOCK_UP_DOWN);
    obj.RaiseTrigger(TRIGGER_BLOCK_DOWN);
  }
}

template <class T>
void HitCeiling(T& obj) {
  BLOCKCONTACT* c = obj.Contact();
  if (c) {
    c->m_bJumpA = 1;
    c->m_bJumpB = 1;
    c->m_bJumpC = 1;
    c->m_bTouchTop = 1;
  }
  obj.m_dSpeedY = 0.0;
  obj.m_dSpeedY2 = 0.0;
  obj.m_dY += 32 - (TruncToInt(obj.m_dY) & 31);
  obj.SyncBoxY();
  obj.OnMovedY();
  if (c) {
    obj.RaiseTrigger(TRIGGER_HIT_BLOCK);
    obj.RaiseTrigger(TRIGGER_BLOCK_UP_DOWN);
    obj.RaiseTrigger(TRIGGER_BLOCK_UP);
  }
}

// A sub-step in the air: no floor block, and the air time counts; at eight
// frames' worth the chara falls.
template <class T>
[[gnu::always_inline]] inline int CountAir(const cStageContext& ctx, const T& obj, BLOCKCONTACT* c) {
  if (!c) return 0;
  c->m_lpFloorBlock = nullptr;
  c->m_nAirFrames += 1;
  if (c->m_nAirFrames == 8 * SpeedDivisorInt()) [[unlikely]] {
    if (obj.m_nType != 0) {
      c->m_bFalling = 1;
    } else if (!c->m_bRidingChara) {
      c->m_bFalling = 1;
      BLOCKCONTACT* p = ctx.m_lpPlayer1 ? ctx.m_lpPlayer1->Contact() : nullptr;
      if (p) p->m_bFellOff = 1;
    }
  }
  return 0;
}

template <class T>
[[gnu::noinline]] int FloorEdgeScan(cStageContext& ctx, T& obj, bool bCountAir, SCANKEY& e, const SCANKEY& key) {
  BLOCKCONTACT* c = obj.Contact();
  const EDGEHIT hit = ScanKeep(ctx, obj, c, e, key);
  const int nKind = hit.nKind;
  // The recheck after a landing finds the air just above the floor: it
  // leaves the floor block the landing found, so that the block's effect
  // (a spring, a conveyor) reaches the chara standing on it.
  if (!bCountAir && nKind != 1 && nKind != 2) return 0;
  if (c) c->m_lpFloorBlock = hit.lpCell;
  if (nKind == 1) {
    if (EndsOnBlocks(obj)) return 2;
    if (c) {
      if (obj.m_nType == 0) c->m_lpFloorBlock = ctx.ScanFootCells(obj);
      c->m_lpLandBlock = c->m_lpFloorBlock;
    }
    Land(obj);
    return 0;
  }
  if (nKind == 2) {
    if (c) c->m_lpLandBlock = c->m_lpFloorBlock;
    if (obj.m_nType != 1) return 2;
    if (EndsOnBlocks(obj)) return 2;
    Land(obj);
    return 0;
  }
  if (!bCountAir) return 0;
  return CountAir(ctx, obj, c);
}

template <class T>
[[gnu::noinline]] int CeilingEdgeScan(const cStageContext& ctx, T& obj, SCANKEY& e, const SCANKEY& key) {
  const int nKind = ScanKeep(ctx, obj, obj.Contact(), e, key).nKind;
  if (nKind == 2 && obj.m_nType != 1) return 2;
  if (nKind != 1 && nKind != 2) return 0;
  if (EndsOnBlocks(obj)) return 2;
  HitCeiling(obj);
  return 0;
}

// Each check's front: an edge whose scan is kept as clean meets nothing,
// and only the floor's has anything to do then (the air time). The scan
// and what it meets are out of line, handed the key and its entry.
template <class T>
[[gnu::always_inline]] inline int SideWall(const cStageContext& ctx, T& obj, bool bLeft) {
  const int x = TruncToInt(bLeft ? obj.m_dX : obj.m_dRight);
  SCANKEY key;
  SCANKEY& e = CleanSlot(ctx, obj, obj.Contact(), x, x, TruncToInt(obj.m_dY), key);
  if (e == key) return 0;
  return SideWallScan(ctx, obj, bLeft, e, key);
}

template <class T>
[[gnu::always_inline]] inline int FloorEdge(cStageContext& ctx, T& obj, bool bCountAir) {
  BLOCKCONTACT* c = obj.Contact();
  SCANKEY key;
  SCANKEY& e = CleanSlot(ctx, obj, c, TruncToInt(obj.m_dX), TruncToInt(obj.m_dRight), TruncToInt(obj.m_dBottom), key);
  if (e == key) return bCountAir ? CountAir(ctx, obj, c) : 0;
  return FloorEdgeScan(ctx, obj, bCountAir, e, key);
}

template <class T>
[[gnu::always_inline]] inline int CeilingEdge(const cStageContext& ctx, T& obj) {
  SCANKEY key;
  SCANKEY& e = CleanSlot(ctx, obj, obj.Contact(), TruncToInt(obj.m_dX), TruncToInt(obj.m_dRight), TruncToInt(obj.m_dY), key);
  if (e == key) return 0;
  return CeilingEdgeScan(ctx, obj, e, key);
}

// Both side walls of a box kept as clean, as one entry of the table: the
// key of the row scan from the left wall's column to the right's, its scale
// negated (a scan's is never below 1), so that no edge's key equals it. It
// is filed beside that row scan's entry, the other half of its line: the
// box's top row is its ceiling's scan, so a chara's walls and ceiling are
// looked up in one line.
[[gnu::always_inline]] inline SCANKEY& WallsSlot(const cStageContext& ctx, const cGameObj& obj, const BLOCKCONTACT* c,
                                                 int xl, int xr, int y, SCANKEY& key) {
  key = ScanKeyOf(ctx, obj, xl, xr, y, -ScaleOf(c));
  return s_aClean[CleanIndex(ScanHash(key)) ^ 1];
}

// The two side walls' checks: nothing when both scans are kept as clean;
// otherwise the checks themselves, and the pair kept when both met nothing
// and changed nothing (the box, and so the pair's key, as they were).
template <class T, class F>
[[gnu::always_inline]] inline int BothWalls(const cStageContext& ctx, T& obj, F&& checks) {
  const int xl = TruncToInt(obj.m_dX), xr = TruncToInt(obj.m_dRight), y = TruncToInt(obj.m_dY);
  const BLOCKCONTACT* c = obj.Contact();
  SCANKEY key;
  SCANKEY& e = WallsSlot(ctx, obj, c, xl, xr, y, key);
  if (e == key) return 0;
  // Both walls in kindless cells: neither check meets anything or asks a
  // block, told by the map's words; kept as the checks would keep it.
  if (BoxInKindlessCells(ctx, obj, c, xl, xr, y, TruncToInt(obj.m_dBottom))) {
    if (key.Keepable()) e = key;
    return 0;
  }
  const uint64_t nUnclean = s_nUnclean;
  const int r = checks();
  if (r == 0 && s_nUnclean == nUnclean && key.Keepable()) e = key;
  return r;
}

template <class T>
int MoveX(cStageContext& ctx, T& obj) {
  if (PassesBlocks(obj)) return 0;
  return BothWalls(ctx, obj, [&] {
    const bool bRightFirst = FixedBlockOrder(obj) || obj.m_dSpeedX > 0.0;
    if (bRightFirst) {
      if (ctx.HitRightWall(obj) == 2) return 2;
      return ctx.HitLeftWall(obj) == 2 ? 2 : 0;
    }
    if (ctx.HitLeftWall(obj) == 2) return 2;
    return ctx.HitRightWall(obj) == 2 ? 2 : 0;
  });
}

template <class T>
int RecheckX(cStageContext& ctx, T& obj) {
  if (PassesBlocks(obj)) return 0;
  return BothWalls(ctx, obj, [&] {
    if (ctx.HitRightWall(obj) == 2) return 2;
    return ctx.HitLeftWall(obj) == 2 ? 2 : 0;
  });
}

// The floor's key of the last vertical move whose floor and ceiling scans
// were both kept as clean, and the ceiling's row: the recheck that follows
// the move on the same box meets nothing again, asked without the table.
// A key says all that decided its scan, so the pair holds for whatever
// object asks it (game thread only).
struct CLEANPAIR {
  SCANKEY floor{};
  int yTop = 0;
};
CLEANPAIR s_CleanPairY;

template <class T>
int MoveY(cStageContext& ctx, T& obj) {
  if (PassesBlocks(obj)) return 0;
  BLOCKCONTACT* c = obj.Contact();
  if (c) c->m_lpFloorBlock = nullptr;
  // Both edges kept as clean, or both in kindless cells: the air time is
  // all that either order does. Kept as the scans would keep them.
  const int xl = TruncToInt(obj.m_dX), xr = TruncToInt(obj.m_dRight), yt = TruncToInt(obj.m_dY);
  const int yb = TruncToInt(obj.m_dBottom);
  SCANKEY floor, ceiling;
  SCANKEY& ef = CleanSlot(ctx, obj, c, xl, xr, yb, floor);
  SCANKEY& ec = CleanSlot(ctx, obj, c, xl, xr, yt, ceiling);
  const bool bFloorKept = ef == floor, bCeilingKept = ec == ceiling;
  if (bFloorKept && bCeilingKept) {
    s_CleanPairY = {floor, yt};
    return CountAir(ctx, obj, c);
  }
  if (BoxInKindlessCells(ctx, obj, c, xl, xr, yt, yb)) {
    if (floor.Keepable()) {
      ef = floor;
      ec = ceiling;
      s_CleanPairY = {floor, yt};
    }
    return CountAir(ctx, obj, c);
  }
  // The edge checked second reads the box as the first left it: the keys
  // made above serve while every scan was clean (nothing met, nothing
  // moved); after one that was not, the check starts afresh.
  const uint64_t nUnclean = s_nUnclean;
  auto Floor = [&] {
    if (s_nUnclean != nUnclean) return ctx.HitFloorBlock(obj);
    return bFloorKept ? CountAir(ctx, obj, c) : FloorEdgeScan(ctx, obj, true, ef, floor);
  };
  auto Ceiling = [&] {
    if (s_nUnclean != nUnclean) return ctx.HitCeilingBlock(obj);
    return bCeilingKept ? 0 : CeilingEdgeScan(ctx, obj, ec, ceiling);
  };
  const bool bFloorFirst = FixedBlockOrder(obj) || obj.m_dSpeedY > 0.0;
  int r = 0;
  if (bFloorFirst) r = Floor() == 2 || Ceiling() == 2 ? 2 : 0;
  else r = Ceiling() == 2 || Floor() == 2 ? 2 : 0;
  if (r == 0 && s_nUnclean == nUnclean && floor.Keepable()) s_CleanPairY = {floor, yt};
  return r;
}

template <class T>
int RecheckY(cStageContext& ctx, T& obj) {
  if (PassesBlocks(obj)) return 0;
  const int yt = TruncToInt(obj.m_dY);
  if (yt == s_CleanPairY.yTop) {
    const SCANKEY floor = ScanKeyOf(ctx, obj, TruncToInt(obj.m_dX), TruncToInt(obj.m_dRight), TruncToInt(obj.m_dBottom),
                                    ScaleOf(obj.Contact()));
    if (floor == s_CleanPairY.floor) return 0;
  }
  // Neither check meets anything in kindless cells, and without the air
  // time the floor's check then changes nothing.
  if (BoxInKindlessCells(ctx, obj, obj.Contact(), TruncToInt(obj.m_dX), TruncToInt(obj.m_dRight), yt,
                         TruncToInt(obj.m_dBottom)))
    return 0;
  if (FloorEdge(ctx, obj, false) == 2) return 2;
  return CeilingEdge(ctx, obj) == 2 ? 2 : 0;
}

}  // namespace

const cStageBlock* cStageContext::ScanFootCells(cGameObj& obj) { return FootCell(*this, obj, obj.Contact()); }

const cStageBlock* cStageContext::BestCornerCell(int colLeft, int rowTop, int colRight, int rowBottom, int nSide) {
  const int corners[4][2] = {{colLeft, rowTop}, {colRight, rowTop}, {colLeft, rowBottom}, {colRight, rowBottom}};
  int nBest = -1;
  const cStageBlock* lpBest = nullptr;
  for (const auto& c : corners) {
    const cStageBlock* cell;
    const int k = KindAtCell(c[0], c[1], nSide, cell);
    if (k > nBest) nBest = k, lpBest = cell;
  }
  return lpBest;
}

// The walls and the floor and ceiling checks of any object, and of a stage
// chara.
int cStageContext::HitLeftWall(cGameObj& obj) { return PassesBlocks(obj) ? 0 : SideWall(*this, obj, true); }
int cStageContext::HitRightWall(cGameObj& obj) { return PassesBlocks(obj) ? 0 : SideWall(*this, obj, false); }
int cStageContext::HitFloorBlock(cGameObj& obj) { return PassesBlocks(obj) ? 0 : FloorEdge(*this, obj, true); }
int cStageContext::HitCeilingBlock(cGameObj& obj) { return PassesBlocks(obj) ? 0 : CeilingEdge(*this, obj); }
int cStageContext::BlockMoveX(cGameObj& obj) { return MoveX(*this, obj); }
int cStageContext::BlockRecheckX(cGameObj& obj) { return RecheckX(*this, obj); }
int cStageContext::BlockMoveY(cGameObj& obj) { return MoveY(*this, obj); }
int cStageContext::BlockRecheckY(cGameObj& obj) { return RecheckY(*this, obj); }
int cStageContext::HitLeftWall(cStageChara& obj) { return PassesBlocks(obj) ? 0 : SideWall(*this, obj, true); }
int cStageContext::HitRightWall(cStageChara& obj) { return PassesBlocks(obj) ? 0 : SideWall(*this, obj, false); }
int cStageContext::HitFloorBlock(cStageChara& obj) { return PassesBlocks(obj) ? 0 : FloorEdge(*this, obj, true); }
int cStageContext::HitCeilingBlock(cStageChara& obj) { return PassesBlocks(obj) ? 0 : CeilingEdge(*this, obj); }
int cStageContext::BlockMoveX(cStageChara& obj) { return MoveX(*this, obj); }
int cStageContext::BlockRecheckX(cStageChara& obj) { return RecheckX(*this, obj); }
int cStageContext::BlockMoveY(cStageChara& obj) { return MoveY(*this, obj); }
int cStageContext::BlockRecheckY(cStageChara& obj) { return RecheckY(*this, obj); }

void cStageContext::KeepInViewX(cGameObj& obj) {
  if (!m_aScroll[SCROLL_X].bMoving && obj.m_nNoGravity == 0) return;
  obj.UpdateScreenRectScrolled();
  BLOCKCONTACT* c = obj.Contact();
  const double sx = m_aScroll[SCROLL_X].dPos;
  if (obj.m_rcScreen.left + obj.m_nImgOffsetX < 0) {
    if (c) c->m_bTouchLeft = 1;
    obj.m_dX = sx;
  } else if (obj.m_rcScreen.right - obj.m_nImgOffsetX + 1 >= 640) {
    if (c) c->m_bTouchRight = 1;
    obj.m_dX = sx + 640.0 - obj.m_nBoxW - 1.0;
  } else {
    return;
  }
  obj.SyncBoxX();
  obj.OnMovedX();
}

int cStageContext::KeepInViewY(cGameObj& obj) {
  if (!m_aScroll[SCROLL_Y].bMoving && obj.m_nNoGravity == 0) return 0;
  obj.UpdateScreenRectScrolled();
  BLOCKCONTACT* c = obj.Contact();
  const double sy = m_aScroll[SCROLL_Y].dPos;
  int r = 0;
  if (obj.m_rcScreen.top + obj.m_nImgOffsetY < 0) {
    if (c) c->m_bTouchTop = 1;
    obj.m_dY = sy;
  } else if (obj.m_rcScreen.bottom - obj.m_nImgOffsetY + 1 >= 480) {
    if (c) c->m_bTouchBottom = 1;
    obj.m_dY = sy + 480.0 - obj.m_nBoxH - 1.0;
    if (obj.m_nNoGravity == 0) r = 2;
  } else {
    return 0;
  }
  obj.SyncBoxY();
  obj.OnMovedY();
  return r;
}

int cStageContext::TestSpawnSpot(cGameObj& obj) {
  if (PassesBlocks(obj)) return 0;
  // A crowd's summons try the same spots again and again, and the chara
  // that took one last most likely still stands there: it is asked first.
  if (m_pfnSpotHintTaken && m_pfnSpotHintTaken(obj)) return 1;
  // Four corner cells that show no kind to any side meet nothing, and none
  // of them asks its block: the spot's test is then the charas' alone (a
  // crowd's summons try thousands of spots in the air a frame).
  if (!CornersKindless(obj.m_nCellLeft, obj.m_nCellTop, obj.m_nCellRight, obj.m_nCellBottom)) {
    const cStageBlock* cell =
        BestCornerCell(obj.m_nCellLeft, obj.m_nCellTop, obj.m_nCellRight, obj.m_nCellBottom, obj.m_nSide);
    if (HitKindOf(cell, obj.m_nSide) != 0) return 1;
  }
  if (m_pfnOverlapsLiveChara && m_pfnOverlapsLiveChara(obj)) return 1;
  return 0;
}

void cStageContext::CharaApplyGravity(cGameObj& obj) {
  if (obj.m_nNoGravity != 0) return;
  BLOCKCONTACT* c = obj.Contact();
  if (c && (c->m_bRidingChara || c->m_bHovering || c->m_dJumpSpeed < 0.0)) return;
  obj.m_dSpeedY += g_Stage.m_dGravity;
}

// The game context of a running stage as the live objects see it: the two
// scroll axes with their limits, the stage area and padded extent, the block
// map's row shift, the stage timer block, and the block checks that move an
// object through the map. The stage-play scene derives from it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"
#include "play/stage_block.h"
#include "records/stage.h"

class cGameObj;
class cStageBlock;
class cStageChara;
struct BLOCKCONTACT;

// One scroll axis, in stage pixels.
struct SCROLLAXIS {
  double dPos = 0.0;        // left or top edge of the view
  uint32_t bClamped = 0;    // the last clamp held the position at a limit
  int32_t nView = 0;        // 640 or 480
  int32_t nMin = 0;         // scroll range, also the objects' limit range
  int32_t nMax = 0;
  int32_t nCellOrigin = 0;  // the pixel where cell 0 of the stops counts
  int32_t nFullMax = 0;     // the maximum without an end cell
  double dSpeed = 0.0;      // pixels per sub-step
  uint32_t bMoving = 0;
};

// The stage timer block.
struct STAGETIMER {
  int32_t nTime = 0;      // seconds left, 0 to 999
  uint32_t bFrozen = 0;   // no time limit: the counter stands
  uint32_t nFrames = 0;   // play frames counted
  int32_t nElapsed = 0;   // hundredths of a second, at most 599,999
};

constexpr int SCROLL_X = 0;
constexpr int SCROLL_Y = 1;
constexpr int STAGE_MARGIN_CELLS = 10;
constexpr int STAGE_MARGIN = 320;
constexpr int32_t PLAY_TIME_CAP = 599999;
constexpr int32_t STAGE_TIME_CAP = 999;

class cStageContext {
 public:
  cStageContext();
  virtual ~cStageContext() = default;

  // ---- Set-up (stage set-up calls these in its order) ----
  // Sizes, row shift and both axes (ranges from the stops, auto-scroll
  // speeds) from the stage in play; positions 0. The sizes and the row
  // shift are the stage's bounded map (cEdStage::MapWidth and the rest), so
  // the block map here and the placements stage set-up spawns agree.
  void SetupAxes(const cEdStage& stage);
  // The block map: (H + 20) rows of 2^s empty cells, then every placement
  // the stage's map holds copied into its cell. FALSE (with a report line)
  // when there is no memory for it.
  BOOL BuildBlockMap(const cEdStage& stage);

  // ---- Limits of the objects ----
  int StageCells(int axis) const { return m_anCells[axis]; }
  int AreaLow(int) const { return STAGE_MARGIN; }
  int AreaHigh(int axis) const { return (m_anCells[axis] + STAGE_MARGIN_CELLS) * 32; }
  int PaddedExtent(int axis) const { return (m_anCells[axis] + 2 * STAGE_MARGIN_CELLS) * 32; }
  int RowShift() const { return m_nRowShift; }
  // The scroll speed objects that follow the scroll take along: 0 while the
  // axis is not moving or stands at one of its limits.
  double FollowScrollSpeed(int axis) const;

  // ---- Scroll axes and timers ----
  void ClampScroll(int axis);
  void StepScroll(int axis);
  int SetScrollSpeed(int axis, BOOL bOn, int32_t nValue);
  void SetScrollRange(int axis, int32_t nFirst, int32_t nLast, BOOL bUseFirst, BOOL bUseLast);
  void TickPlayTimer();
  // 1 when the time is over.
  int TickStageTimeLimit(int32_t nDelta);

  // ---- The block map ----
  // The number of cell (col, row) in the block map; NO_CELL outside it.
  static constexpr size_t NO_CELL = SIZE_MAX;
  size_t CellNumber(int col, int row) const;
  // Whether cell (col, row) shows no kind to any side and has no block to
  // ask: an empty cell, a block that hits nothing, or no cell (outside).
  bool KindlessAt(int col, int row) const;
  // KindlessAt of the four cells at columns l and r of rows t and b: a
  // spawn spot's corners, read with one bounds test while all four lie in
  // the map (a crowd's summons test thousands of spots a frame).
  bool CornersKindless(int l, int t, int r, int b) const;
  // KindlessAt of every cell of columns c0 to c1 of rows r0 to r1 (c0 <= c1,
  // r0 <= r1), likewise.
  bool CellsKindless(int64_t c0, int64_t r0, int64_t c1, int64_t r1) const;
  // Whether every cell of columns c0 to c1 of rows r0 to r1 (c0 <= c1,
  // r0 <= r1) lies in the map, where CellNumber is its row shifted plus its
  // column.
  bool CellsInMap(int64_t c0, int64_t r0, int64_t c1, int64_t r1) const;
  // The cell under stage pixel (x, y); null outside the map.
  const cStageBlock* BlockAtPixel(int x, int y) const;
  const cStageBlock* BlockAtCell(int col, int row) const;
  // The hit kind of a cell for a side; 0 for no cell.
  static int HitKindOf(const cStageBlock* cell, int nSide);
  // The hit kind of cell number i for a side: the cell's word answers,
  // unless only its block can (then *lpFixed, when given, is false).
  static int KindOfCell(size_t i, int nSide, bool* lpFixed = nullptr);
  // BlockAtCell and HitKindOf in one: the cell in `cell`, its hit kind
  // returned. A cell whose kind cannot change is answered without reading
  // its block.
  int KindAtCell(int col, int row, int nSide, const cStageBlock*& cell) const;

  // ---- Movement against the block map (block_moves.cpp) ----
  const cStageBlock* ScanFootCells(cGameObj& obj);
  const cStageBlock* BestCornerCell(int colLeft, int rowTop, int colRight, int rowBottom, int nSide);
  int HitLeftWall(cGameObj& obj);
  int HitRightWall(cGameObj& obj);
  int HitFloorBlock(cGameObj& obj);
  int HitCeilingBlock(cGameObj& obj);
  int BlockMoveX(cGameObj& obj);
  int BlockRecheckX(cGameObj& obj);
  int BlockMoveY(cGameObj& obj);
  int BlockRecheckY(cGameObj& obj);
  // The same for a stage chara, whose contact state, move hooks and
  // triggers are known without asking the object: every walker takes these
  // a sub-step.
  int HitLeftWall(cStageChara& obj);
  int HitRightWall(cStageChara& obj);
  int HitFloorBlock(cStageChara& obj);
  int HitCeilingBlock(cStageChara& obj);
  int BlockMoveX(cStageChara& obj);
  int BlockRecheckX(cStageChara& obj);
  int BlockMoveY(cStageChara& obj);
  int BlockRecheckY(cStageChara& obj);
  void KeepInViewX(cGameObj& obj);
  int KeepInViewY(cGameObj& obj);
  int TestSpawnSpot(cGameObj& obj);
  void CharaApplyGravity(cGameObj& obj);

  SCROLLAXIS m_aScroll[2];
  STAGETIMER m_Timer;
  // Counts play frames for the once-a-second time limit when the shell's
  // shared frame divider is not linked.
  int m_nTimeTick = 0;
  // The player whose fall is recorded (element 0 of the players), and the
  // chara whose flow runs now (its facing swaps the key conditions). Both
  // are set by the stage scene; null while there is none.
  cGameObj* m_lpPlayer1 = nullptr;
  cGameObj* m_lpCurChara = nullptr;
  // The live charas a spawn spot must not overlap; set by the stage scene.
  bool (*m_pfnOverlapsLiveChara)(const cGameObj& obj) = nullptr;
  // Their quick first ask, before the blocks: the chara that last took a
  // spot at the same corner; false says nothing of the others.
  bool (*m_pfnSpotHintTaken)(const cGameObj& obj) = nullptr;

 private:
  int m_anCells[2] = {0, 0};
  int m_nRowShift = 0;
};

// The context of the stage in play: written by the game thread when the
// stage scene is made and destroyed, read only by the game thread (and by
// the frozen-frame threads while the game thread waits for them).
extern cStageContext* g_lpStageContext;

// In line: the block moves of every object probe the map several times a
// sub-step.
inline size_t cStageContext::CellNumber(int col, int row) const {
  // Cells outside the map pass: a probe there has nothing to meet.
  if (col < 0 || row < 0 || col >= (1 << m_nRowShift)) return NO_CELL;
  const size_t i = (static_cast<size_t>(row) << m_nRowShift) + static_cast<size_t>(col);
  return i < g_vBlockMap.size() ? i : NO_CELL;
}

inline bool cStageContext::KindlessAt(int col, int row) const {
  const size_t i = CellNumber(col, row);
  return i == NO_CELL || g_vBlockMap.ShowsNoKind(i);
}

inline bool cStageContext::CellsInMap(int64_t c0, int64_t r0, int64_t c1, int64_t r1) const {
  return c0 >= 0 && r0 >= 0 && c1 < (1 << m_nRowShift) && r1 <= INT_MAX &&
         (static_cast<size_t>(r1) << m_nRowShift) + static_cast<size_t>(c1) < g_vBlockMap.size();
}

inline bool cStageContext::CornersKindless(int l, int t, int r, int b) const {
  if (CellsInMap(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b))) {
    const size_t it = static_cast<size_t>(t) << m_nRowShift, ib = static_cast<size_t>(b) << m_nRowShift;
    const size_t nl = static_cast<size_t>(l), nr = static_cast<size_t>(r);
    return g_vBlockMap.ShowsNoKind(it + nl) && g_vBlockMap.ShowsNoKind(it + nr) && g_vBlockMap.ShowsNoKind(ib + nl) &&
           g_vBlockMap.ShowsNoKind(ib + nr);
  }
  return KindlessAt(l, t) && KindlessAt(r, t) && KindlessAt(l, b) && KindlessAt(r, b);
}

inline bool cStageContext::CellsKindless(int64_t c0, int64_t r0, int64_t c1, int64_t r1) const {
  const bool bInMap = CellsInMap(c0, r0, c1, r1);
  // From the bottom row up: a floor under a box is the usual kind met.
  for (int64_t r = r1; r >= r0; --r)
    for (int64_t c = c0; c <= c1; ++c)
      if (bInMap ? !g_vBlockMap.ShowsNoKind((static_cast<size_t>(r) << m_nRowShift) + static_cast<size_t>(c))
                 : !KindlessAt(static_cast<int>(c), static_cast<int>(r)))
        return false;
  return true;
}

inline const cStageBlock* cStageContext::BlockAtCell(int col, int row) const {
  const size_t i = CellNumber(col, row);
  return i != NO_CELL ? &g_vBlockMap[i] : nullptr;
}

inline int cStageContext::KindAtCell(int col, int row, int nSide, const cStageBlock*& cell) const {
  const size_t i = CellNumber(col, row);
  if (i == NO_CELL) {
    cell = nullptr;
    return 0;
  }
  cell = &g_vBlockMap[i];
  return KindOfCell(i, nSide);
}

inline int cStageContext::KindOfCell(size_t i, int nSide, bool* lpFixed) {
  const int k = g_vBlockMap.KindAt(i, nSide);
  if (lpFixed) *lpFixed = k != cBlockMap::KIND_ASK_BLOCK;
  return k != cBlockMap::KIND_ASK_BLOCK ? k : HitKindOf(&g_vBlockMap[i], nSide);
}

inline const cStageBlock* cStageContext::BlockAtPixel(int x, int y) const { return BlockAtCell(x >> 5, y >> 5); }

inline int cStageContext::HitKindOf(const cStageBlock* cell, int nSide) {
  if (!cell) return 0;
  return static_cast<int8_t>(cell->GetHitKind(nSide));
}

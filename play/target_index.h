// The stage charas of g_lstChara filed by grid cells of their picture
// centres (view coordinates), for the searches for the nearest chara: a
// search walks the cells outward from its point, ring by ring, and stops
// when no chara of a farther ring could be nearer than the best it has.
// Two grids of the same kind hold them: one every chara, the other only
// the charas on screen now (cGameObj::IsOnScreen), for the searches that
// prefer the screen or keep to it. Both rank a chara by its place in the
// list.
// Built at a search after each frame's start (the grid of all at the
// first search, the on-screen grid at the first search that asks for it;
// a frame whose only questions are the spawn test's never files a
// picture); between searches it follows the list,
// the pictures and the boxes as they change:
// - a chara appended to g_lstChara is filed at the next search;
// - a chara leaves it when it is freed (cChara's destructor);
// - every writer of an object's screen box (m_rcScreen) or picture size
//   (m_nImgW, m_nImgH) calls NoteScreenBoxMoved afterwards, so a chara is
//   always filed in the cell of its picture centre as it is now;
// - every assignment of a filed chara's box coordinate (cBoxCoord) marks
//   it, and the next search that asks for the on-screen grid tests again
//   whether the marked charas are on screen; when the view has scrolled
//   since, it tests them all.
// Players are not filed: they are few, and the searches look at them first.
// A third grid files the same charas by the top-left corners of their boxes
// in stage pixels, for the spawn test's question whether a box meets a
// chara's box: a query looks at the cells from the box's corner back by the
// widest and tallest box filed, so a summon attempt costs about the charas
// near it. A box assignment marks the chara there too, and the next query
// files it again; a box wider or taller than kWideSpawnBox, or one that is
// not a number, is in a list every query looks at.
// Game thread only (the frozen-frame threads' drawing runs while it waits).
//
// The search that prefers the screen walks the on-screen grid first, and
// every chara only when none on screen passes, then stopping at the
// nearest off screen. Each grid keeps the bounds of its centres, so a
// search from far off the crowd or the view stops near them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "play/hit_effect.h"

class cChara;
class cGameObj;
class cStageContext;

constexpr double kWideSpawnBox = 512.0;

// The next search files every chara afresh (a frame starts, the stage's
// charas are all freed).
void TargetIndexNewFrame();
// After a write to obj's m_rcScreen, m_nImgW or m_nImgH.
void NoteScreenBoxMoved(cGameObj& obj);
// A chara about to be freed.
void TargetIndexForget(cChara& chara);

class cTargetIndex {
 public:
  // The index as the live lists stand now: filed afresh when a frame has
  // started since, the charas appended since filed.
  static cTargetIndex& Ready();
  // As Ready, and the on-screen grid holds exactly the charas on screen.
  static cTargetIndex& ReadyOnScreen();

  // Calls fnVisit(chara, rank) for the charas of the cells around (x, y),
  // ring by ring; before each ring after the first, fnGoOn(nLeast) with the
  // least distance |cx − x| + |cy − y| a chara of that ring or any farther
  // one can have says whether to go on. The ranks grow with the place in
  // g_lstChara. Nothing may change the charas' boxes or the list meanwhile.
  template <class VISIT, class GOON>
  void WalkOutward(int x, int y, VISIT&& fnVisit, GOON&& fnGoOn) const {
    Walk(ALL, x, y, fnVisit, fnGoOn);
  }
  // The same over the charas on screen only (after ReadyOnScreen).
  template <class VISIT, class GOON>
  void WalkOnScreenOutward(int x, int y, VISIT&& fnVisit, GOON&& fnGoOn) const {
    Walk(ON_SCREEN, x, y, fnVisit, fnGoOn);
  }

  // The index as Ready gives it, the boxes filed where they are now.
  static cTargetIndex& ReadyBoxes();
  // Calls fnTest(chara) for the charas whose boxes meet the box, until one
  // answers true; true then. The index is made ready and its box grid
  // walked; the boxes are read as filed, which after ReadyBoxes is where
  // they are now, so a chara near the box that does not meet it costs no
  // read of the chara itself. The chara that answers is kept as the hint
  // of boxes hashed to the same corner. Nothing may change the charas'
  // boxes or the list meanwhile.
  template <class TEST>
  static bool AnyBoxMeeting(const HITBOX& box, TEST&& fnTest);
  // The quick ask before AnyBoxMeeting: true when the hinted chara, by its
  // box as it is now, meets the box and answers true; false says nothing
  // of the others. The index need not be ready: a crowd's summoners,
  // stacked on one spot, try the same spots again and again, and most of
  // their tries end here.
  template <class TEST>
  static bool HintMeeting(const HITBOX& box, TEST&& fnTest) {
    cChara* c = HintedChara(box);
    return c && fnTest(*c);
  }

  size_t FiledCountForTests() const { return m_vEntry.size(); }
  // The charas the box queries have handed over, all told.
  uint64_t BoxCandidatesForTests() const { return m_nBoxCandidates; }
  size_t OnScreenCountForTests() const;

 private:
  friend void TargetIndexNewFrame();
  friend void NoteScreenBoxMoved(cGameObj& obj);
  friend void TargetIndexForget(cChara& chara);
  friend void NoteTargetBoxMoved(int nSlot);

  enum { BOXES = 0, ALL = 1, ON_SCREEN = 2, GRID_COUNT = 3 };
  struct LINK {
    int nCell = -1;
    int nPrev = -1, nNext = -1;  // the cell's chain, -1 at its ends
  };
  // Two cache lines, the first holding all that a box query reads of an
  // entry (its box, its chara and its link in the box grid's chain): a
  // summon's spot test in a crowd walks a few entries of a large index.
  struct alignas(64) ENTRY {
    // The box as last filed in the box grid: a chara that was marked but
    // stands where it stood (a landing puts it back each sub-step) keeps
    // its cell, and the bounds already hold it. Every write of a box
    // coordinate marks it, so after ReadyBoxes it is the box as it is now,
    // and the box queries read it in place of the chara's.
    HITBOX FiledBox;
    cChara* lpChara;
    LINK aLink[GRID_COUNT];  // per grid, the box grid's first
    uint64_t nRank;
    bool bOnScreen;          // filed in the on-screen grid
    bool bMarked;            // a box coordinate changed since the last test
    bool bBoxMarked;         // ... since its box was last filed
    // The stage pixels whose box corners share the filed corner's cell:
    // x from [0] up to [1], y from [2] up to [3] (the ends excluded). A box
    // of the filed size whose corner stays there keeps its cell, and the
    // widest box already holds its size.
    double adCellSpan[4];
  };
  static_assert(offsetof(ENTRY, aLink) + sizeof(LINK) <= 64 && sizeof(ENTRY) == 128, "a box query reads one line");
  // Cells of 2^nShift pixels square from the origin; a centre outside lands
  // in a border cell, which reaches to infinity outward. The bounds hold
  // every centre filed since the grid was fitted (they only grow).
  struct GRID {
    int64_t nOriginX = 0, nOriginY = 0;
    int nShift = 4;
    int nCellsX = 1, nCellsY = 1;
    std::vector<int> vHead;  // per cell, the first entry or -1
    int64_t nMinX = INT64_MAX, nMinY = INT64_MAX, nMaxX = INT64_MIN, nMaxY = INT64_MIN;
    // The box grid only: the widest and tallest box filed since the fit,
    // and one cell past the others for the wide boxes.
    int64_t nMaxW = 0, nMaxH = 0;

    // About two centres of the box to a cell; the chains empty.
    void Fit(int64_t x0, int64_t y0, int64_t x1, int64_t y1, size_t nCentres);
    int AxisCell(int64_t v, int64_t nOrigin, int nCells) const;
    int CellX(int64_t x) const { return AxisCell(x, nOriginX, nCellsX); }
    int CellY(int64_t y) const { return AxisCell(y, nOriginY, nCellsY); }
  };

  // The entries and the box grid as the live list stands now.
  static cTargetIndex& Entries();
  void Build();
  void BuildAll();
  void BuildOnScreen();
  void FileNewcomers();
  void File(cChara& c, uint64_t nRank);
  void Unfile(int nSlot);
  void Mark(int nSlot);
  void MarkBox(int nSlot);
  void Retest(int nSlot);
  // The cell of the entry's box corner in the box grid (its wide cell for a
  // wide box), the bounds and the widest box grown to hold it, and the
  // cell's span kept with the entry.
  int BoxCell(int nSlot);
  // The cell of the entry's picture centre in grid g, the bounds grown to
  // hold it.
  int CentreCell(int g, int nSlot);
  void Refile(int g, int nSlot);
  void Link(int g, int nSlot);
  void LinkInto(int g, int nSlot, int nCell);
  void Unlink(int g, int nSlot);
  bool IsFiled(const cGameObj& obj) const;
  template <class VISIT, class GOON>
  void Walk(int g, int x, int y, VISIT& fnVisit, GOON& fnGoOn) const;

  bool m_bReady = false;     // the entries and the box grid
  bool m_bAllReady = false;  // the grid of all, made at the first search
  bool m_bOnScreenReady = false;
  std::vector<ENTRY> m_vEntry;
  GRID m_aGrid[GRID_COUNT];
  uint64_t m_nNextRank = 0;
  // The marked entries' slots (a slot may come twice, or no longer be
  // marked: the mark decides).
  std::vector<int> m_vMarked;
  std::vector<int> m_vBoxMarked;
  uint64_t m_nBoxCandidates = 0;
  // By a hash of a box query's corner, the slot of the entry that last
  // answered such a query, or -1. Corners in one square of 2^kBoxHintShift
  // pixels share a hash.
  static constexpr int kBoxHintBits = 12;
  static constexpr int kBoxHintShift = 4;
  std::vector<int> m_vBoxHint = std::vector<int>(size_t{1} << kBoxHintBits, -1);
  static size_t BoxHintSlot(const HITBOX& box);
  // The chara of the box's hint, when its box as it is now meets the box;
  // null else. Every filed chara is live (freed charas leave at once),
  // whatever slot it holds now, so the index need not be ready.
  static cChara* HintedChara(const HITBOX& box);
  // AnyBoxMeeting's walk of the box grid, the index made ready.
  template <class TEST>
  bool BoxGridMeeting(const HITBOX& box, TEST& fnTest);
  // The view the on-screen grid was tested against.
  const cStageContext* m_lpView = nullptr;
  double m_dViewX = 0.0, m_dViewY = 0.0;
};

// ---- details ----

// A coordinate in whole pixels, rounded down and saturated (0 for one that
// is not a number): never decreasing, so boxes that meet share a cell.
// Every box query asks it four times: rounded here with no call, as the
// truncation toward zero less one where that rounded a negative fraction
// up, after one test that passes every number within 2^62 (and no NaN).
// Exact: within 2^62 the truncation is, and past 2^53 every double is
// whole.
inline int64_t BoxGridPixel(double v) {
  constexpr double kFar = 4611686018427387904.0;  // 2^62
  if (std::fabs(v) < kFar) [[likely]] {
    const int64_t n = static_cast<int64_t>(v);
    return static_cast<double>(n) > v ? n - 1 : n;
  }
  if (!(v == v)) return 0;
  return v > 0 ? INT64_C(1) << 62 : -(INT64_C(1) << 62);
}

template <class TEST>
bool cTargetIndex::AnyBoxMeeting(const HITBOX& box, TEST&& fnTest) {
  // A box with a coordinate that is not a number meets none.
  if (!(box.dLeft == box.dLeft && box.dTop == box.dTop && box.dRight == box.dRight && box.dBottom == box.dBottom))
    return false;
  return ReadyBoxes().BoxGridMeeting(box, fnTest);
}

template <class TEST>
bool cTargetIndex::BoxGridMeeting(const HITBOX& box, TEST& fnTest) {
  // A box meets another only where its left lies within [left − the
  // other's width, right], and likewise its top.
  const GRID& G = m_aGrid[BOXES];
  int& nHint = m_vBoxHint[BoxHintSlot(box)];
  auto visitCell = [&](int nCell) {
    for (int e = G.vHead[static_cast<size_t>(nCell)]; e >= 0; e = m_vEntry[e].aLink[BOXES].nNext) {
      ++m_nBoxCandidates;
      if (BoxOverlaps(m_vEntry[e].FiledBox, box) && fnTest(*m_vEntry[e].lpChara)) {
        nHint = e;
        return true;
      }
    }
    return false;
  };
  const int nWide = G.nCellsX * G.nCellsY;
  if (visitCell(nWide)) return true;
  if (G.nMinX > G.nMaxX) return false;  // nothing filed since the fit
  // A chara's corner that meets the box lies at or after left − its width,
  // so at or after the whole pixel of the left less the widest box filed.
  const int64_t nLeft = BoxGridPixel(box.dLeft), nTop = BoxGridPixel(box.dTop);
  const int i0 = G.CellX(nLeft - G.nMaxW), i1 = G.CellX(BoxGridPixel(box.dRight));
  const int j0 = G.CellY(nTop - G.nMaxH), j1 = G.CellY(BoxGridPixel(box.dBottom));
  // The cell of the box's own corner first: in a crowd a chara there most
  // likely meets it.
  const int ic = G.CellX(nLeft), jc = G.CellY(nTop);
  const bool bCorner = ic >= i0 && ic <= i1 && jc >= j0 && jc <= j1;
  if (bCorner && visitCell(jc * G.nCellsX + ic)) return true;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i)
      if (!(bCorner && i == ic && j == jc) && visitCell(j * G.nCellsX + i)) return true;
  return false;
}

template <class VISIT, class GOON>
void cTargetIndex::Walk(int g, int x, int y, VISIT& fnVisit, GOON& fnGoOn) const {
  const GRID& G = m_aGrid[g];
  if (G.nMinX > G.nMaxX) return;  // nothing filed since the fit
  const int64_t S = int64_t{1} << G.nShift;
  const int qx = G.CellX(x), qy = G.CellY(y);
  // No centre lies beyond the bounds: no cell outside theirs holds one, and
  // every chara is at least as far as the bounds on each axis.
  const int cx0 = G.CellX(G.nMinX), cx1 = G.CellX(G.nMaxX);
  const int cy0 = G.CellY(G.nMinY), cy1 = G.CellY(G.nMaxY);
  const int64_t dxb = std::max<int64_t>({0, G.nMinX - x, x - G.nMaxX});
  const int64_t dyb = std::max<int64_t>({0, G.nMinY - y, y - G.nMaxY});
  auto visitCell = [&](int i, int j) {
    for (int e = G.vHead[static_cast<size_t>(j) * G.nCellsX + i]; e >= 0; e = m_vEntry[e].aLink[g].nNext)
      fnVisit(*m_vEntry[e].lpChara, m_vEntry[e].nRank);
  };
  if (qx >= cx0 && qx <= cx1 && qy >= cy0 && qy <= cy1) visitCell(qx, qy);
  for (int k = 1;; ++k) {
    // The cells of ring k lie beyond the columns and rows of the rings
    // within it; a border cell reaches to infinity outward only, so the
    // inner edges are exact.
    int64_t nLeast = INT64_MAX;
    const bool bRight = qx + k <= cx1, bLeft = qx - k >= cx0;
    const bool bBelow = qy + k <= cy1, bAbove = qy - k >= cy0;
    if (!bRight && !bLeft && !bBelow && !bAbove) return;
    if (bRight) nLeast = std::min(nLeast, std::max(G.nOriginX + (qx + k) * S - x, dxb) + dyb);
    if (bLeft) nLeast = std::min(nLeast, std::max(x - (G.nOriginX + (qx - k + 1) * S - 1), dxb) + dyb);
    if (bBelow) nLeast = std::min(nLeast, std::max(G.nOriginY + (qy + k) * S - y, dyb) + dxb);
    if (bAbove) nLeast = std::min(nLeast, std::max(y - (G.nOriginY + (qy - k + 1) * S - 1), dyb) + dxb);
    if (!fnGoOn(nLeast)) return;
    const int i0 = std::max(qx - k, cx0), i1 = std::min(qx + k, cx1);
    if (bAbove && qy - k <= cy1)
      for (int i = i0; i <= i1; ++i) visitCell(i, qy - k);
    if (bBelow && qy + k >= cy0)
      for (int i = i0; i <= i1; ++i) visitCell(i, qy + k);
    const int j0 = std::max(qy - k + 1, cy0), j1 = std::min(qy + k - 1, cy1);
    if (bLeft && qx - k <= cx1)
      for (int j = j0; j <= j1; ++j) visitCell(qx - k, j);
    if (bRight && qx + k >= cx0)
      for (int j = j0; j <= j1; ++j) visitCell(qx + k, j);
  }
}

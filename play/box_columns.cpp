/*
 * Two spatial indexes find the hitboxes that might overlap a query box. cBoxColumns is built once
 * from a box list into a flat grid: Build counts boxes per cell, turns the counts into offsets and
 * fills one shared array, and Query merges the ascending cell lists. cSlotColumns keeps slots that
 * change over time in 64-pixel vertical strips: Reset sizes the strips, Add and File keep each
 * slot's strip lists in step with its box, and Query gathers candidates. In both, boxes spanning
 * kWideBoxColumns or more cells go to a separate wide list that queries include.
 */
#include "play/box_columns.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// At most 4M pixels in columns; x beyond counts in the last one.
constexpr int kMaxSlotColumns = 1 << 16;

// Build leaves out boxes with any NaN edge, and cBoxColumns::Query returns nothing for them.
bool HasNaN(const HITBOX& b) {
  return std::isnan(b.dLeft) || std::isnan(b.dTop) || std::isnan(b.dRight) || std::isnan(b.dBottom);
}

}  // namespace

int cBoxColumns::AXIS::Cell(double v) const {
  const double c = std::floor((v - dOrigin) / dWidth);
  // !(c > 0) sends negatives and NaN to cell 0. With origin 0 and width 64, v = 130 gives
  // floor(2.03) = 2, v = -5 gives 0, and values past the end clamp to the last cell.
  if (!(c > 0)) return 0;
  return c >= nCells - 1 ? nCells - 1 : static_cast<int>(c);
}

void cBoxColumns::AXIS::Span(double a, double b, int& c0, int& c1) const {
  c0 = Cell(a);
  c1 = Cell(b);
  // The swap keeps the span ordered even when a box's edges are reversed.
  if (c0 > c1) std::swap(c0, c1);
}

void cBoxColumns::Build(const std::vector<HITBOX>& vBox) {
  m_vWide.clear();
  double dMinX = 0, dMaxX = 0, dMinY = 0, dMaxY = 0;
  bool bAnyX = false, bAnyY = false;
  auto widen = [](double v, double& dMin, double& dMax, bool& bAny) {
    // Infinite edges don't stretch the bounds; Cell clamps such boxes to the edge cells. With no
    // finite value the bounds stay 0, giving a single cell.
    if (!std::isfinite(v)) return;
    dMin = bAny ? std::min(dMin, v) : v;
    dMax = bAny ? std::max(dMax, v) : v;
    bAny = true;
  };
  for (const HITBOX& b : vBox) {
    if (HasNaN(b)) continue;
    widen(b.dLeft, dMinX, dMaxX, bAnyX);
    widen(b.dRight, dMinX, dMaxX, bAnyX);
    widen(b.dTop, dMinY, dMaxY, bAnyY);
    widen(b.dBottom, dMinY, dMaxY, bAnyY);
  }
  // Cells of 64 pixels, at most a few per box in all: boxes spread far
  // apart get wider columns, and the rows share what the columns leave.
  const double dLimit = static_cast<double>(2 * vBox.size() + 64);
  // With 10 boxes, dLimit is 84. An x span of 1000 gives width max(64, 11.9) = 64 and min(84,
  // 16.6) = 16 columns. A huge span that overflows to infinity gets one cell.
  auto lay = [](AXIS& axis, double dMin, double dMax, double dCells) {
    const double dSpan = dMax - dMin;
    axis.dOrigin = dMin;
    axis.dWidth = std::isfinite(dSpan) ? std::max(kBoxColumnWidth, dSpan / dCells) : kBoxColumnWidth;
    axis.nCells = std::isfinite(dSpan) ? static_cast<int>(std::min(dCells, dSpan / axis.dWidth + 1.0)) : 1;
  };
  lay(m_X, dMinX, dMaxX, dLimit);
  // Rows get the cells the columns leave. Here floor(84 / 16) = 5, so a y span of 300 gets min(5,
  // 5.69) = 5 rows, for 80 cells in all.
  lay(m_Y, dMinY, dMaxY, std::max(1.0, std::floor(dLimit / m_X.nCells)));
  const size_t nCells = static_cast<size_t>(m_X.nCells) * static_cast<size_t>(m_Y.nCells);
  // There is one extra slot, so after the prefix sum cell i owns entries m_vStart[i] to m_vStart[i
  // + 1].
  m_vStart.assign(nCells + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      for (size_t i = 0; i < nCells; ++i) m_vStart[i + 1] += m_vStart[i];
      m_vEntry.resize(m_vStart[nCells]);
      // m_vFill holds each cell's write cursor, starting at its offset.
      m_vFill.assign(m_vStart.begin(), m_vStart.end() - 1);
    }
    // Boxes are visited in ascending k, so each cell list and m_vWide ascend, which Query's merge
    // needs.
    for (size_t k = 0; k < vBox.size(); ++k) {
      const HITBOX& b = vBox[k];
      if (HasNaN(b)) continue;
      int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
      m_X.Span(b.dLeft, b.dRight, c0, c1);
      m_Y.Span(b.dTop, b.dBottom, r0, r1);
      if (c1 - c0 >= kWideBoxColumns || r1 - r0 >= kWideBoxColumns) {
        // Wide boxes are recorded only in pass 0, so they appear once.
        if (pass == 0) m_vWide.push_back(static_cast<int>(k));
        continue;
      }
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          const size_t i = static_cast<size_t>(r) * static_cast<size_t>(m_X.nCells) + static_cast<size_t>(c);
          if (pass == 0) ++m_vStart[i + 1];
          else m_vEntry[m_vFill[i]++] = static_cast<int>(k);
        }
    }
  }
}

// Query returns, ascending and without repeats, the indices above nAfter filed in the query's
// cells or the wide list.
void cBoxColumns::Query(const HITBOX& box, int nAfter, std::vector<int>& out) const {
  out.clear();
  if (HasNaN(box)) return;
  int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  m_X.Span(box.dLeft, box.dRight, c0, c1);
  m_Y.Span(box.dTop, box.dBottom, r0, r1);
  const auto cell = [this](int c, int r) {
    return static_cast<size_t>(r) * static_cast<size_t>(m_X.nCells) + static_cast<size_t>(c);
  };
  // The wide list and every cell ascend, each without repeats: merged, the
  // answer ascends with no sort, and a box filed under several of the
  // cells comes once.
  struct RUN {
    const int* p;
    const int* e;
  };
  constexpr int kMergeRuns = 8;
  RUN aRun[kMergeRuns];
  int nRuns = 0;
  // At most 7 cells plus the wide list fit the 8 slots of aRun.
  if ((c1 - c0 + 1) * (r1 - r0 + 1) < kMergeRuns) {
    auto addRun = [&](const int* p, const int* e) {
      // upper_bound skips indices at or below nAfter. Empty runs are dropped, so with no runs out
      // stays empty.
      p = std::upper_bound(p, e, nAfter);
      if (p != e) aRun[nRuns++] = RUN{p, e};
    };
    addRun(m_vWide.data(), m_vWide.data() + m_vWide.size());
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        addRun(m_vEntry.data() + m_vStart[cell(c, r)], m_vEntry.data() + m_vStart[cell(c, r) + 1]);
  } else {
    // A query over many cells: too many lists to merge.
    for (int k : m_vWide)
      if (k > nAfter) out.push_back(k);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        for (size_t e = m_vStart[cell(c, r)]; e < m_vStart[cell(c, r) + 1]; ++e)
          if (m_vEntry[e] > nAfter) out.push_back(m_vEntry[e]);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return;
  }
  if (nRuns == 1) {
    out.assign(aRun[0].p, aRun[0].e);
    return;
  }
  if (nRuns == 2) {
    // Each run has no repeats, so set_union emits an index found in both runs once.
    std::set_union(aRun[0].p, aRun[0].e, aRun[1].p, aRun[1].e, std::back_inserter(out));
    return;
  }
  while (nRuns > 0) {
    int nLow = *aRun[0].p;
    for (int r = 1; r < nRuns; ++r) nLow = std::min(nLow, *aRun[r].p);
    out.push_back(nLow);
    for (int r = 0; r < nRuns;) {
      // Every run whose head equals the minimum advances, which removes repeats. An exhausted run
      // is replaced by the last one, and r stays put so the moved run is checked too.
      if (*aRun[r].p == nLow && ++aRun[r].p == aRun[r].e) {
        aRun[r] = aRun[--nRuns];
      } else {
        ++r;
      }
    }
  }
}

void cSlotColumns::Reset(double dExtent) {
  const double n = std::ceil(dExtent / kBoxColumnWidth);
  // An extent of 1000 gives ceil(15.6) = 16 columns. Zero, negative or NaN extents give 1.
  const int nColumns = n >= 1 ? (n < kMaxSlotColumns ? static_cast<int>(n) : kMaxSlotColumns) : 1;
  m_vColumn.resize(static_cast<size_t>(nColumns));
  for (auto& v : m_vColumn) v.clear();
  m_vWide.clear();
  m_vSpan.clear();
  m_vMoved.clear();
  m_vMovedList.clear();
}

int cSlotColumns::Column(double x) const {
  // floor(x / width), clamped: the width is a power of two, so the product
  // is the quotient exactly, and from 1 up truncation is the floor.
  static_assert(kBoxColumnWidth == 64.0);
  const double c = x * (1.0 / kBoxColumnWidth);
  const int nLast = static_cast<int>(m_vColumn.size()) - 1;
  // Negatives, NaN and x below 64 land in column 0. For example, x = 200 gives 3.125, which is
  // column 3.
  if (!(c >= 1.0)) return 0;
  return c >= nLast ? nLast : static_cast<int>(c);
}

cSlotColumns::SPAN cSlotColumns::SpanOf(const HITBOX& b) const {
  if (HasNaN(b)) return SPAN{};
  int c0 = Column(b.dLeft), c1 = Column(b.dRight);
  if (c0 > c1) std::swap(c0, c1);
  // A wide box is marked by kWide in both ends instead of listing its columns.
  if (c1 - c0 >= kWideBoxColumns) return SPAN{kWide, kWide};
  return SPAN{c0, c1};
}

namespace {
// The column and wide lists stay ascending, which lets Query skip the sort for one column.
void InsertSorted(std::vector<int>& v, int k) { v.insert(std::lower_bound(v.begin(), v.end(), k), k); }
void EraseSorted(std::vector<int>& v, int k) {
  auto it = std::lower_bound(v.begin(), v.end(), k);
  if (it != v.end() && *it == k) v.erase(it);
}
}  // namespace

// The new slot starts with a default span, and File compares it against the box's real span to
// file it.
void cSlotColumns::Add(const HITBOX& box) {
  m_vSpan.push_back(SPAN{});
  m_vMoved.push_back(0);
  File(Size() - 1, box);
}

void cSlotColumns::Moved(int nSlot) {
  // Out-of-range slots and repeat marks are ignored. m_vMovedList keeps the order of first marks
  // until Reset.
  if (nSlot < 0 || nSlot >= Size() || m_vMoved[nSlot]) return;
  m_vMoved[nSlot] = 1;
  m_vMovedList.push_back(nSlot);
}

void cSlotColumns::File(int nSlot, const HITBOX& box) {
  const SPAN now = SpanOf(box);
  SPAN& was = m_vSpan[nSlot];
  // If the span is unchanged, no list needs touching.
  if (now.c0 == was.c0 && now.c1 == was.c1) return;
  if (was.c0 == kWide) {
    EraseSorted(m_vWide, nSlot);
  } else {
    for (int c = was.c0; c <= was.c1; ++c) EraseSorted(m_vColumn[c], nSlot);
  }
  if (now.c0 == kWide) {
    InsertSorted(m_vWide, nSlot);
  } else {
    for (int c = now.c0; c <= now.c1; ++c) InsertSorted(m_vColumn[c], nSlot);
  }
  was = now;
}

void cSlotColumns::Query(const HITBOX& box, std::vector<int>& out) const {
  out.clear();
  const SPAN s = SpanOf(box);
  // A span whose end precedes its start covers no column, so nothing is returned.
  if (s.c1 < s.c0 && s.c0 != kWide) return;
  // A wide query box meets every column of its span.
  const int c0 = s.c0 == kWide ? Column(std::min(box.dLeft, box.dRight)) : s.c0;
  const int c1 = s.c0 == kWide ? Column(std::max(box.dLeft, box.dRight)) : s.c1;
  out.insert(out.end(), m_vWide.begin(), m_vWide.end());
  for (int c = c0; c <= c1; ++c) out.insert(out.end(), m_vColumn[c].begin(), m_vColumn[c].end());
  // One column and no wide slots: already ascending and without repeats.
  if (c0 == c1 && m_vWide.empty()) return;
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

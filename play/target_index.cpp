#include "play/target_index.h"

#include <limits>

#include "play/game_object.h"
#include "play/live_chara.h"
#include "play/live_lists.h"
#include "play/stage_chara.h"
#include "play/stage_context.h"

namespace {
// Game thread only.
cTargetIndex s_Index;

// A box that the box grid's cells do not narrow: wider or taller than
// kWideSpawnBox, or with a size that is not a number.
bool IsWideBox(const cGameObj& c) {
  const double w = c.m_dRight - c.m_dX, h = c.m_dBottom - c.m_dY;
  return !(w <= kWideSpawnBox && h <= kWideSpawnBox);
}
}  // namespace

void TargetIndexNewFrame() { s_Index.m_bReady = s_Index.m_bAllReady = s_Index.m_bOnScreenReady = false; }

void NoteScreenBoxMoved(cGameObj& obj) {
  cTargetIndex& x = s_Index;
  // Only the stage charas are filed (not players, shots or items), and
  // only the searches' grids file them by the picture (the on-screen grid
  // is made after the grid of all).
  if (!x.m_bAllReady || !x.IsFiled(obj)) return;
  const int nSlot = obj.TargetSlot();
  x.Refile(cTargetIndex::ALL, nSlot);
  if (x.m_bOnScreenReady && x.m_vEntry[nSlot].bOnScreen) x.Refile(cTargetIndex::ON_SCREEN, nSlot);
}

void NoteTargetBoxMoved(int nSlot) {
  // A slot is set on the filed charas only, and cleared when they leave.
  if (!s_Index.m_bReady || static_cast<size_t>(nSlot) >= s_Index.m_vEntry.size()) return;
  s_Index.MarkBox(nSlot);
  if (s_Index.m_bOnScreenReady) s_Index.Mark(nSlot);
}

void TargetIndexForget(cChara& chara) {
  // Freed charas leave at once, built or not, so that every entry is live.
  if (s_Index.IsFiled(chara)) s_Index.Unfile(chara.TargetSlot());
}

cTargetIndex& cTargetIndex::Entries() {
  if (!s_Index.m_bReady) s_Index.Build();
  else s_Index.FileNewcomers();
  return s_Index;
}

cTargetIndex& cTargetIndex::Ready() {
  cTargetIndex& x = Entries();
  if (!x.m_bAllReady) x.BuildAll();
  return x;
}

cTargetIndex& cTargetIndex::ReadyOnScreen() {
  cTargetIndex& x = Ready();
  const cStageContext* lpView = g_lpStageContext;
  // A scroll moves the view past every box: all are tested again.
  if (!x.m_bOnScreenReady || lpView != x.m_lpView ||
      (lpView && (lpView->m_aScroll[SCROLL_X].dPos != x.m_dViewX || lpView->m_aScroll[SCROLL_Y].dPos != x.m_dViewY))) {
    x.BuildOnScreen();
    return x;
  }
  for (const int nSlot : x.m_vMarked)
    if (static_cast<size_t>(nSlot) < x.m_vEntry.size() && x.m_vEntry[nSlot].bMarked) x.Retest(nSlot);
  x.m_vMarked.clear();
  return x;
}

cTargetIndex& cTargetIndex::ReadyBoxes() {
  cTargetIndex& x = Entries();
  for (const int nSlot : x.m_vBoxMarked) {
    if (static_cast<size_t>(nSlot) >= x.m_vEntry.size() || !x.m_vEntry[nSlot].bBoxMarked) continue;
    x.m_vEntry[nSlot].bBoxMarked = false;
    x.Refile(BOXES, nSlot);
  }
  x.m_vBoxMarked.clear();
  return x;
}

cChara* cTargetIndex::HintedChara(const HITBOX& box) {
  const int nHint = s_Index.m_vBoxHint[BoxHintSlot(box)];
  if (nHint < 0 || static_cast<size_t>(nHint) >= s_Index.m_vEntry.size()) return nullptr;
  cChara* c = s_Index.m_vEntry[static_cast<size_t>(nHint)].lpChara;
  return BoxOverlaps(ObjectBox(*c), box) ? c : nullptr;
}

size_t cTargetIndex::BoxHintSlot(const HITBOX& box) {
  // A summoner that has moved a few pixels since tries much the same
  // spots: corners in one square share a hint.
  const uint64_t h = static_cast<uint64_t>(BoxGridPixel(box.dLeft) >> kBoxHintShift) * 0x9E3779B97F4A7C15ull ^
                     static_cast<uint64_t>(BoxGridPixel(box.dTop) >> kBoxHintShift) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<size_t>(h >> (64 - kBoxHintBits));
}

size_t cTargetIndex::OnScreenCountForTests() const {
  size_t n = 0;
  for (const ENTRY& e : m_vEntry) n += e.bOnScreen;
  return n;
}

void cTargetIndex::GRID::Fit(int64_t x0, int64_t y0, int64_t x1, int64_t y1, size_t nCentres) {
  if (nCentres == 0) x0 = x1 = y0 = y1 = 0;
  const int64_t nTarget = std::max<int64_t>(1, static_cast<int64_t>(nCentres / 2));
  auto cells = [&](int n, int64_t nSpan) { return ((nSpan - 1) >> n) + 1; };
  nShift = 4;
  while (nShift < 40 && cells(nShift, x1 - x0 + 1) * cells(nShift, y1 - y0 + 1) > nTarget) ++nShift;
  nOriginX = x0;
  nOriginY = y0;
  nCellsX = static_cast<int>(cells(nShift, x1 - x0 + 1));
  nCellsY = static_cast<int>(cells(nShift, y1 - y0 + 1));
  // One cell more: the box grid's wide boxes.
  vHead.assign(static_cast<size_t>(nCellsX) * nCellsY + 1, -1);
  nMinX = nMinY = INT64_MAX;
  nMaxX = nMaxY = INT64_MIN;
  nMaxW = nMaxH = 0;
}

int cTargetIndex::GRID::AxisCell(int64_t v, int64_t nOrigin, int nCells) const {
  const int64_t d = v - nOrigin;
  if (d < 0) return 0;
  const int64_t i = d >> nShift;
  return i >= nCells ? nCells - 1 : static_cast<int>(i);
}

void cTargetIndex::Build() {
  // The charas of the last build still filed are all live. Each walk below
  // reads a chara's first two lines (its screen box and its box), asked for
  // a few charas ahead: the build comes once a frame, over every chara.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < m_vEntry.size(); ++i) {
    if (i + kAhead < m_vEntry.size()) AskAhead(&m_vEntry[i + kAhead].lpChara->m_dX);
    m_vEntry[i].lpChara->SetTargetSlot(-1);
  }
  m_vEntry.clear();
  m_vMarked.clear();
  m_vBoxMarked.clear();
  m_bAllReady = m_bOnScreenReady = false;
  // The cells are fitted to where the box corners are now.
  int64_t bx0 = INT64_MAX, by0 = INT64_MAX, bx1 = INT64_MIN, by1 = INT64_MIN;
  size_t n = 0, nBoxes = 0;
  auto askLines = [](const cStageChara& o) {
    AskAhead(&o.m_rcScreen);
    AskAhead(&o.m_dX);
  };
  for (const auto& c : WalkCharas(askLines)) {
    if (!c) continue;
    ++n;
    if (IsWideBox(*c)) continue;
    const int64_t bx = BoxGridPixel(c->m_dX), by = BoxGridPixel(c->m_dY);
    bx0 = std::min(bx0, bx), bx1 = std::max(bx1, bx);
    by0 = std::min(by0, by), by1 = std::max(by1, by);
    ++nBoxes;
  }
  m_aGrid[BOXES].Fit(bx0, by0, bx1, by1, nBoxes);
  m_vEntry.reserve(n);
  m_nNextRank = 0;
  for (const auto& c : WalkCharas(askLines))
    if (c) File(*c, m_nNextRank++);
  m_bReady = true;
}

void cTargetIndex::BuildAll() {
  // The cells are fitted to where the centres are now.
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  for (const ENTRY& e : m_vEntry) {
    int x = 0, y = 0;
    PictureCentre(*e.lpChara, x, y);
    x0 = std::min<int64_t>(x0, x), x1 = std::max<int64_t>(x1, x);
    y0 = std::min<int64_t>(y0, y), y1 = std::max<int64_t>(y1, y);
  }
  m_aGrid[ALL].Fit(x0, y0, x1, y1, m_vEntry.size());
  for (size_t i = 0; i < m_vEntry.size(); ++i) Link(ALL, static_cast<int>(i));
  m_bAllReady = true;
}

void cTargetIndex::BuildOnScreen() {
  m_lpView = g_lpStageContext;
  m_dViewX = m_lpView ? m_lpView->m_aScroll[SCROLL_X].dPos : 0.0;
  m_dViewY = m_lpView ? m_lpView->m_aScroll[SCROLL_Y].dPos : 0.0;
  m_vMarked.clear();
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  size_t n = 0;
  for (ENTRY& e : m_vEntry) {
    e.bMarked = false;
    e.bOnScreen = m_lpView && e.lpChara->cGameObj::IsOnScreen();
    if (!e.bOnScreen) continue;
    int x = 0, y = 0;
    PictureCentre(*e.lpChara, x, y);
    x0 = std::min<int64_t>(x0, x), x1 = std::max<int64_t>(x1, x);
    y0 = std::min<int64_t>(y0, y), y1 = std::max<int64_t>(y1, y);
    ++n;
  }
  m_aGrid[ON_SCREEN].Fit(x0, y0, x1, y1, n);
  for (size_t i = 0; i < m_vEntry.size(); ++i)
    if (m_vEntry[i].bOnScreen) Link(ON_SCREEN, static_cast<int>(i));
  m_bOnScreenReady = true;
}

void cTargetIndex::FileNewcomers() {
  if (m_vEntry.size() == g_lstChara.size()) return;
  // Charas join g_lstChara at its end only, and leave the index when they
  // are freed: the ones not yet filed are the list's tail.
  auto it = g_lstChara.end();
  while (it != g_lstChara.begin() && *std::prev(it) && !IsFiled(**std::prev(it))) --it;
  for (; it != g_lstChara.end(); ++it) File(**it, m_nNextRank++);
  if (m_vEntry.size() != g_lstChara.size()) Build();
}

void cTargetIndex::File(cChara& c, uint64_t nRank) {
  const int nSlot = static_cast<int>(m_vEntry.size());
  m_vEntry.push_back(ENTRY{{}, &c, {}, nRank, false, false, false, {}});
  c.SetTargetSlot(nSlot);
  if (m_bAllReady) Link(ALL, nSlot);
  Link(BOXES, nSlot);
  // A newcomer is tested with the marked ones.
  if (m_bOnScreenReady) Mark(nSlot);
}

void cTargetIndex::Unfile(int nSlot) {
  const bool bOnScreen = m_bOnScreenReady && m_vEntry[nSlot].bOnScreen;
  if (m_bAllReady) Unlink(ALL, nSlot);
  if (bOnScreen) Unlink(ON_SCREEN, nSlot);
  Unlink(BOXES, nSlot);
  m_vEntry[nSlot].lpChara->SetTargetSlot(-1);
  const int nLast = static_cast<int>(m_vEntry.size()) - 1;
  if (nSlot != nLast) {
    // The last entry takes the freed slot, its chains' links following it.
    ENTRY& e = m_vEntry[nSlot];
    e = m_vEntry[nLast];
    for (int g = 0; g < GRID_COUNT; ++g) {
      if (g == ALL && !m_bAllReady) continue;
      if (g == ON_SCREEN && !(m_bOnScreenReady && e.bOnScreen)) continue;
      const LINK& l = e.aLink[g];
      if (l.nPrev >= 0) m_vEntry[l.nPrev].aLink[g].nNext = nSlot;
      else m_aGrid[g].vHead[l.nCell] = nSlot;
      if (l.nNext >= 0) m_vEntry[l.nNext].aLink[g].nPrev = nSlot;
    }
    e.lpChara->SetTargetSlot(nSlot);
    if (e.bMarked) m_vMarked.push_back(nSlot);
    if (e.bBoxMarked) m_vBoxMarked.push_back(nSlot);
  }
  m_vEntry.pop_back();
}

void cTargetIndex::Mark(int nSlot) {
  ENTRY& e = m_vEntry[nSlot];
  if (e.bMarked) return;
  e.bMarked = true;
  m_vMarked.push_back(nSlot);
}

void cTargetIndex::MarkBox(int nSlot) {
  ENTRY& e = m_vEntry[nSlot];
  if (e.bBoxMarked) return;
  e.bBoxMarked = true;
  m_vBoxMarked.push_back(nSlot);
}

void cTargetIndex::Retest(int nSlot) {
  ENTRY& e = m_vEntry[nSlot];
  e.bMarked = false;
  const bool bOnScreen = m_lpView && e.lpChara->cGameObj::IsOnScreen();
  if (bOnScreen == e.bOnScreen) return;
  e.bOnScreen = bOnScreen;
  if (bOnScreen) Link(ON_SCREEN, nSlot);
  else Unlink(ON_SCREEN, nSlot);
}

int cTargetIndex::CentreCell(int g, int nSlot) {
  GRID& G = m_aGrid[g];
  int x = 0, y = 0;
  PictureCentre(*m_vEntry[nSlot].lpChara, x, y);
  G.nMinX = std::min<int64_t>(G.nMinX, x), G.nMaxX = std::max<int64_t>(G.nMaxX, x);
  G.nMinY = std::min<int64_t>(G.nMinY, y), G.nMaxY = std::max<int64_t>(G.nMaxY, y);
  return G.CellY(y) * G.nCellsX + G.CellX(x);
}

int cTargetIndex::BoxCell(int nSlot) {
  GRID& G = m_aGrid[BOXES];
  ENTRY& e = m_vEntry[nSlot];
  const cChara& c = *e.lpChara;
  e.FiledBox = ObjectBox(c);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (IsWideBox(c)) {
    // Every corner of a wide box is in the wide cell.
    e.adCellSpan[0] = e.adCellSpan[2] = -kInf;
    e.adCellSpan[1] = e.adCellSpan[3] = kInf;
    return G.nCellsX * G.nCellsY;
  }
  const int64_t x = BoxGridPixel(c.m_dX), y = BoxGridPixel(c.m_dY);
  // A corner's pixel lies in cell i from origin + i·S up to the next; the
  // border cells reach to infinity outward. Spans past 2^53 are left empty
  // (the doubles would round them), so those boxes are always filed anew.
  auto span = [&](int i, int nCells, int64_t nOrigin, double* ad) {
    constexpr int64_t kExact = int64_t{1} << 53;
    const int64_t lo = nOrigin + (int64_t{i} << G.nShift), hi = lo + (int64_t{1} << G.nShift);
    if (lo <= -kExact || hi >= kExact) {
      ad[0] = kInf, ad[1] = -kInf;
      return;
    }
    ad[0] = i == 0 ? -kInf : static_cast<double>(lo);
    ad[1] = i == nCells - 1 ? kInf : static_cast<double>(hi);
  };
  span(G.CellX(x), G.nCellsX, G.nOriginX, &e.adCellSpan[0]);
  span(G.CellY(y), G.nCellsY, G.nOriginY, &e.adCellSpan[2]);
  G.nMinX = std::min(G.nMinX, x), G.nMaxX = std::max(G.nMaxX, x);
  G.nMinY = std::min(G.nMinY, y), G.nMaxY = std::max(G.nMaxY, y);
  // Whole pixels up, so that left − width never passes the true left. The
  // box is no wider or taller than kWideSpawnBox here: rounded up with no
  // call, as the truncation plus one where it dropped a fraction.
  auto up = [](double v) {
    const int64_t n = static_cast<int64_t>(v);
    return static_cast<double>(n) < v ? n + 1 : n;
  };
  G.nMaxW = std::max(G.nMaxW, up(std::max(0.0, c.m_dRight - c.m_dX)));
  G.nMaxH = std::max(G.nMaxH, up(std::max(0.0, c.m_dBottom - c.m_dY)));
  return G.CellY(y) * G.nCellsX + G.CellX(x);
}

void cTargetIndex::Refile(int g, int nSlot) {
  if (g == BOXES) {
    // The same box (a box that is not a number never compares equal) gives
    // the same cell and grows nothing; so does a box of the same size whose
    // corner stays in its cell's span, which is only written down (the
    // box grid's bounds only tell whether anything is filed).
    ENTRY& e = m_vEntry[nSlot];
    const HITBOX now = ObjectBox(*e.lpChara);
    const HITBOX& was = e.FiledBox;
    if (was == now) return;
    if (now.dRight - now.dLeft == was.dRight - was.dLeft && now.dBottom - now.dTop == was.dBottom - was.dTop &&
        now.dLeft >= e.adCellSpan[0] && now.dLeft < e.adCellSpan[1] && now.dTop >= e.adCellSpan[2] &&
        now.dTop < e.adCellSpan[3]) {
      e.FiledBox = now;
      return;
    }
  }
  const int nCell = g == BOXES ? BoxCell(nSlot) : CentreCell(g, nSlot);
  if (nCell == m_vEntry[nSlot].aLink[g].nCell) return;
  Unlink(g, nSlot);
  LinkInto(g, nSlot, nCell);
}

void cTargetIndex::Link(int g, int nSlot) { LinkInto(g, nSlot, g == BOXES ? BoxCell(nSlot) : CentreCell(g, nSlot)); }

void cTargetIndex::LinkInto(int g, int nSlot, int nCell) {
  GRID& G = m_aGrid[g];
  LINK& l = m_vEntry[nSlot].aLink[g];
  l.nCell = nCell;
  l.nPrev = -1;
  l.nNext = G.vHead[nCell];
  if (l.nNext >= 0) m_vEntry[l.nNext].aLink[g].nPrev = nSlot;
  G.vHead[nCell] = nSlot;
}

void cTargetIndex::Unlink(int g, int nSlot) {
  const LINK& l = m_vEntry[nSlot].aLink[g];
  if (l.nPrev >= 0) m_vEntry[l.nPrev].aLink[g].nNext = l.nNext;
  else m_aGrid[g].vHead[l.nCell] = l.nNext;
  if (l.nNext >= 0) m_vEntry[l.nNext].aLink[g].nPrev = l.nPrev;
}

bool cTargetIndex::IsFiled(const cGameObj& obj) const {
  const int n = obj.TargetSlot();
  return n >= 0 && static_cast<size_t>(n) < m_vEntry.size() &&
         static_cast<const cGameObj*>(m_vEntry[n].lpChara) == &obj;
}

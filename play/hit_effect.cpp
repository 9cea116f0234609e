// Hit effect objects.
#include "play/hit_effect.h"

#include "platform/game_random.h"
#include "play/game_object.h"
#include "play/shot.h"
#include "play/play_math.h"
#include "records/database.h"

namespace {

// Each effect frame lasts its time in tenths of a second, six drawn frames
// a tenth; a frame of no time is still shown once.
int FrameTicks(const cEdEffectFrame& f) { return f.nTime > 0 ? SaturateToInt(int64_t{f.nTime} * 6) : 1; }

// A random shift of −4k to 4k pixels, with all 8k + 1 values possible: k = 1 gives −4 to 4 and k =
// 3 gives −12 to 12, so a larger magnification scatters further.
int Offset(int k) { return rand() % (8 * k + 1) - 4 * k; }

}  // namespace

HITBOX AttackBox(const cShot& s) { return HITBOX{s.m_dAtkLeft, s.m_dAtkTop, s.m_dAtkRight, s.m_dAtkBottom}; }

void cHitEffect::HitEffectSetup(int nEffect, const HITBOX& a, const HITBOX& b, int nMagnify) {
  m_nFrame = m_nTick = m_bEnded = 0;
  m_nEffect = static_cast<uint16_t>(nEffect);
  const cEdEffect& e = g_Database.m_vecEffect.CheckedAt(nEffect);
  int k = 1;
  // The cast reads nMagnify as a signed byte, so 200 becomes −56 and then counts as 1; a
  // non-scalable effect keeps k = 1 whatever nMagnify is.
  if (e.bScalable) k = static_cast<int8_t>(nMagnify);
  if (k < 1) k = 1;
  m_bMagnified = k > 1;
  // The Effect database's cell sizes and patterns may be any 32-bit value:
  // their products are held within an int.
  m_nWidth = SaturateToInt(int64_t{e.nCellWidth} * k);
  m_nHeight = SaturateToInt(int64_t{e.nCellHeight} * k);
  HITBOX area;
  // When the boxes meet, the area is their intersection: the larger left and top edges with the
  // smaller right and bottom edges.
  if (BoxOverlaps(a, b)) {
    area.dLeft = a.dLeft > b.dLeft ? a.dLeft : b.dLeft;
    area.dTop = a.dTop > b.dTop ? a.dTop : b.dTop;
    area.dRight = a.dRight < b.dRight ? a.dRight : b.dRight;
    area.dBottom = a.dBottom < b.dBottom ? a.dBottom : b.dBottom;
  }
  // Centres the picture on the area, whose edges are inclusive (hence the + 1): an area from 10 to
  // 29 is 20 wide, half 10; a picture 16 wide has half 8, so x = 10 + 10 − 8 = 12.
  m_dX = area.dLeft + (TruncToInt(area.dRight - area.dLeft + 1) >> 1) - (m_nWidth >> 1);
  m_dY = area.dTop + (TruncToInt(area.dBottom - area.dTop + 1) >> 1) - (m_nHeight >> 1);
  m_dX += Offset(k);
  m_dY += Offset(k);
  HitEffectStartAnime(nEffect);
}

void cHitEffect::EffectObjectSetup(int nEffect, double x, double y, int nWidth, int nHeight, int bKeepRunning) {
  m_nEffect = static_cast<uint16_t>(nEffect);
  m_dX = x, m_dY = y;
  m_nWidth = nWidth, m_nHeight = nHeight;
  m_bKeepRunning = bKeepRunning;
  const cEdEffect& e = g_Database.m_vecEffect.CheckedAt(nEffect);
  // Only the width decides; the height is not compared.
  m_bMagnified = nWidth != e.nCellWidth;
  HitEffectStartAnime(nEffect);
}

void cHitEffect::HitEffectStartAnime(int nEffect) {
  m_nEffect = static_cast<uint16_t>(nEffect);
  m_nFrame = 0;
  m_nTick = 0;
  m_bEnded = 0;
}

int cHitEffect::CurrentPattern() const {
  const auto& frames = g_Database.m_vecEffect.CheckedAt(m_nEffect).m_vecFrame;
  if (m_nFrame < 0 || m_nFrame >= static_cast<int>(frames.size())) return 0;
  return frames[m_nFrame].nPattern;
}

int cHitEffect::UpdateAnime() {
  const auto& frames = g_Database.m_vecEffect.CheckedAt(m_nEffect).m_vecFrame;
  // Once ended, every later call returns −4 at once; an effect whose frames are all used up ends
  // here.
  if (m_bEnded || m_nFrame >= static_cast<int>(frames.size())) return m_bEnded = 1, -4;
  // m_nTick counts from 1 up to FrameTicks before the frame changes: a frame of time 2 lasts 12
  // drawn frames, then m_nFrame advances and the tick restarts at 1.
  if (++m_nTick > FrameTicks(frames[m_nFrame])) {
    m_nTick = 1;
    if (++m_nFrame >= static_cast<int>(frames.size())) return m_bEnded = 1, -4;
  }
  return frames[m_nFrame].nPattern;
}

int cHitEffect::DrawHitEffect(HITEFFECTDRAW& out, int bPaused, double dScrollX, double dScrollY, int bStretchPath) {
  // Entry 0 is "none": it has no pictures to draw.
  if (m_nEffect == 0) return 1;
  const cEdEffect& e = g_Database.m_vecEffect.CheckedAt(m_nEffect);
  if (e.m_vecFrame.empty()) return 1;
  int p;
  if (bPaused && !m_bKeepRunning) {
    p = CurrentPattern();
  } else {
    p = UpdateAnime();
    if (p == -4) return 1;
  }
  out.nDstX = TruncToInt(m_dX - dScrollX);
  out.nDstY = TruncToInt(m_dY - dScrollY);
  out.nDstW = m_nWidth;
  out.nDstH = m_nHeight;
  out.nSrcY = 0;
  // Each effect has two picture surfaces counted from 2e − 2: effect 3 draws plain from 4, and
  // magnified from 5, or from 4 with the stretching path.
  const int e2 = 2 * static_cast<int>(m_nEffect);
  if (m_bMagnified) {
    // Cells lie side by side in one row, cell p starting at p × cell width (cell 3 of 24-wide
    // cells at x = 72); a magnified effect reads the unscaled cell and stretches it.
    out.nSrcX = SaturateToInt(int64_t{p} * e.nCellWidth);
    out.nSrcW = e.nCellWidth;
    out.nSrcH = e.nCellHeight;
    out.nSurface = bStretchPath ? e2 - 2 : e2 - 1;
    out.bStretch = 1;
  } else {
    out.nSrcX = SaturateToInt(int64_t{p} * m_nWidth);
    out.nSrcW = m_nWidth;
    out.nSrcH = m_nHeight;
    out.nSurface = e2 - 2;
    out.bStretch = 0;
  }
  return 0;
}

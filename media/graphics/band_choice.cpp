#include "media/graphics/band_choice.h"

#include <algorithm>

namespace {

// Each group's share of the sums shrinks by this much with every later
// large group: the sums stand for about the last 512, a few seconds of
// play, so a change of the machine's load shows within that.
constexpr double FORGET = 1.0 / 512;
// The bands are taken only when their recent time per pixel is at most
// this share of this thread's. A worker's stops come once in tens or
// hundreds of groups, so a run of band groups without one looks cheaper
// than the bands are: where the two ways come close, as on a busy machine,
// this thread alone is the safer pick. Where cores are free the bands take
// about half its time, and still most of the gain where they are pinned
// to fewer cores than the band workers and this thread.
constexpr double BANDS_MARGIN = 0.9;
constexpr int FIRST_TRY_EVERY = 16, LAST_TRY_EVERY = 4096;
// The most the tries of the dearer way may cost, as a share of the time.
constexpr double TRY_SHARE = 0.01;

}  // namespace

double cBandChoice::NsPerPixel(bool bBanded) const {
  const WAY& w = m_aWay[bBanded ? 1 : 0];
  return w.dNs / w.dPixels;
}

bool cBandChoice::Banded() {
  m_bTrying = false;
  if (m_aWay[1].dPixels <= 0) return true;  // not tried yet
  if (m_aWay[0].dPixels <= 0) return false;
  const bool bBands = NsPerPixel(true) <= BANDS_MARGIN * NsPerPixel(false);
  if (++m_nSinceTry < m_nTryEvery) return bBands;
  m_nSinceTry = 0;
  m_bTrying = true;
  return !bBands;
}

void cBandChoice::Took(bool bBanded, long long nPixels, std::chrono::steady_clock::duration t) {
  for (WAY& w : m_aWay) {
    w.dNs *= 1 - FORGET;
    w.dPixels *= 1 - FORGET;
  }
  m_nLastWay = bBanded ? 1 : 0;
  WAY& w = m_aWay[m_nLastWay];
  w.dNs += static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count());
  w.dPixels += static_cast<double>(std::max(nPixels, 1LL));
  if (!m_bTrying) return;
  const double d = NsPerPixel(bBanded), dOther = NsPerPixel(!bBanded);
  if (d <= dOther) {
    m_nTryEvery = FIRST_TRY_EVERY;
    return;
  }
  const double dEvery = (d - dOther) / dOther / TRY_SHARE;
  m_nTryEvery = static_cast<int>(std::clamp(dEvery, static_cast<double>(FIRST_TRY_EVERY), LAST_TRY_EVERY * 1.0));
}

void cBandChoice::Queued(std::chrono::steady_clock::duration t) {
  if (m_nLastWay < 0) return;
  m_aWay[m_nLastWay].dNs += static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count());
}

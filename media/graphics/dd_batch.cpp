// The draw batch, the text drawn from a character sheet, the surface locks
// and the dialog mode.
//
// The batch draws its records group by group (a run of records with the
// same target, texture and state). A group of fewer than 65,536 pixels, one
// that reads its own target, or any group on a machine with one processor
// for this process, is drawn whole on the calling thread. A larger group
// may instead be cut into bands of the target's rows, a few per thread (the
// caller and one band worker fewer than the processors the process may run
// on, at most three), with its records filed once by the bands they touch:
// each band gets a copy of its records' rectangles, so that no worker reads
// the records, which this thread writes again with the next batch.
// Which of the two ways a large group takes is chosen by the mean time per
// pixel of each way's recent groups, their rare long stops included
// (cBandChoice): on a busy machine, where a stopped worker holds up a
// whole group, the batch settles on the calling thread and its tries of
// the bands cost a few per cent of its time, and on a free one it settles
// on the bands. Each band is drawn first by the thread whose share it is,
// the same rows frame after frame. Both ways give the same pixels.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include "media/graphics/band_choice.h"
#include "media/graphics/dd.h"
#include "media/graphics/dd_batch_state.h"
#include "media/graphics/dd_internal.h"
#include "media/graphics/dd_raster.h"
#include "media/graphics/row_bands.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/text_cp932.h"
#include "platform/window.h"
#include "base/report.h"

BOOL g_bBatchOpen = 0;
BOOL g_bBatchSort = 0;
std::vector<DDBATCHDATA> g_vBatchData;
std::vector<DDBATCHLAYER> g_vBatchLayer;
int32_t g_nBatchCount = 0;

namespace {

bool SameGroup(const DDBATCHDATA& a, const DDBATCHDATA& b) {
  return a.lpDstSD == b.lpDstSD && a.lpSrcSD == b.lpSrcSD && a.dwDrawColor == b.dwDrawColor &&
         a.dwFlags == b.dwFlags && a.dwColorOp == b.dwColorOp && a.dwAlphaOp == b.dwAlphaOp &&
         a.dwReserved == b.dwReserved;
}

// A group whose quads cover at least this many pixels in all is drawn in
// bands of the target on more than one thread; below it, waking the band
// workers costs about what the drawing does.
constexpr long long BANDED_GROUP_PIXELS = 1 << 16;

// What a band worker needs of one record: its rectangle on the target and
// in the texture. The bands read these rather than the records themselves,
// which the drawing thread writes again with the next batch: a line a
// worker has read must be taken back from its core before it is written,
// and the records are more than twice the size.
struct BANDQUAD {
  int32_t nX, nY, nWidth, nHeight;
  int32_t nSrcX, nSrcY, nSrcWidth, nSrcHeight;
};

// The group's clears, all before its quads, then its quads, cut to the
// target's rows nTop .. nBottom - 1: quads[0 .. nCount), in the group's
// order, with first the group's first record (its target, texture and
// state).
template <class QUAD>
void DrawGroupRows(const DDBATCHDATA& first, const QUAD* lpQuad, size_t nCount, int nTop, int nBottom) {
  // A record wholly above or below the band draws nothing in it.
  auto outside = [nTop, nBottom](const QUAD& r) {
    return r.nY >= nBottom || static_cast<long long>(r.nY) + r.nHeight <= nTop;
  };
  if (first.dwFlags == 0 && first.lpSrcSD->lpDT && first.lpSrcSD->lpDT->bTransmit)
    for (size_t k = 0; k < nCount; ++k) {
      const QUAD& r = lpQuad[k];
      if (!outside(r)) DDClearKeyedRect(first.lpDstSD, r.nX, r.nY, r.nWidth, r.nHeight, nTop, nBottom);
    }
  cPixelBuffer* lpDst = DDSurfacePixels(first.lpDstSD);
  if (!lpDst) return;
  DDSTAGESTATE st;
  st.dwColorOp = first.dwColorOp;
  st.dwAlphaOp = first.dwAlphaOp;
  const cQuadGroup quads(*lpDst, DDSurfacePixels(first.lpSrcSD), first.dwDrawColor, st);
  for (size_t k = 0; k < nCount; ++k) {
    const QUAD& r = lpQuad[k];
    if (outside(r)) continue;
    quads.Draw(r.nX, r.nY, r.nWidth, r.nHeight, r.nSrcX, r.nSrcY, r.nSrcWidth, r.nSrcHeight, nTop, nBottom);
  }
}

// A banded group's records filed by the bands they touch, in the group's
// order within each band, so that a band walks only its own records rather
// than the whole group. Filled by the drawing thread only; kept between
// groups for its room.
struct BANDFILE {
  std::vector<int> vTop;                   // each band's first row, and the rows' end
  std::vector<uint32_t> vStart;            // band b's quads are vQuad[vStart[b] .. vStart[b + 1])
  std::vector<BANDQUAD> vQuad;
  std::vector<uint32_t> vNext;             // the next free place of each band while filing
  std::vector<std::pair<int, int>> vSpan;  // each record's first and last band, or an empty span
};
BANDFILE s_BandFile;

void FileGroupByBands(size_t i, size_t end, int nRows, int nBands) {
  BANDFILE& f = s_BandFile;
  f.vTop.resize(static_cast<size_t>(nBands) + 1);
  for (int b = 0; b <= nBands; ++b) f.vTop[static_cast<size_t>(b)] = RowBandTop(nRows, nBands, b);
  // The band holding row y (0 <= y < nRows): the last band whose first row,
  // nRows * b / nBands rounded down, is at most y.
  auto bandOf = [nRows, nBands](long long y) {
    return static_cast<int>((static_cast<long long>(nBands) * (y + 1) - 1) / nRows);
  };
  f.vStart.assign(static_cast<size_t>(nBands) + 1, 0);
  f.vSpan.resize(end - i);
  for (size_t k = i; k < end; ++k) {
    const DDBATCHDATA& r = g_vBatchData[k];
    const long long nFirst = std::max<long long>(r.nY, 0);
    const long long nLast = std::min<long long>(static_cast<long long>(r.nY) + r.nHeight, nRows) - 1;
    std::pair<int, int>& span = f.vSpan[k - i];
    span = nFirst > nLast ? std::pair<int, int>(0, -1) : std::pair<int, int>(bandOf(nFirst), bandOf(nLast));
    for (int b = span.first; b <= span.second; ++b) ++f.vStart[static_cast<size_t>(b) + 1];
  }
  for (size_t b = 1; b < f.vStart.size(); ++b) f.vStart[b] += f.vStart[b - 1];
  f.vQuad.resize(f.vStart.back());
  f.vNext.assign(f.vStart.begin(), f.vStart.end() - 1);
  for (size_t k = i; k < end; ++k) {
    const std::pair<int, int>& span = f.vSpan[k - i];
    if (span.first > span.second) continue;
    const DDBATCHDATA& r = g_vBatchData[k];
    const BANDQUAD q{r.nX, r.nY, r.nWidth, r.nHeight, r.nSrcX, r.nSrcY, r.nSrcWidth, r.nSrcHeight};
    for (int b = span.first; b <= span.second; ++b) f.vQuad[f.vNext[static_cast<size_t>(b)]++] = q;
  }
}

// Drawing thread only.
cBandChoice s_BandChoice;
// When the open batch began, and the batches' queueing time since the last
// large group (cBandChoice::Queued).
std::chrono::steady_clock::time_point s_tBatchBegin;
std::chrono::steady_clock::duration s_tQueued{};

// The group drawn whole, or in bands when it is large and reads nothing of
// what it writes (a group that draws a target onto itself would read rows
// another band is writing), as cBandChoice picks.
void DrawGroup(size_t i, size_t end) {
  const DDBATCHDATA& first = g_vBatchData[i];
  const cPixelBuffer* lpDst = DDSurfacePixels(first.lpDstSD);
  long long nPixels = 0;
  for (size_t k = i; k < end; ++k)
    nPixels += static_cast<long long>(std::max(g_vBatchData[k].nWidth, 0)) * std::max(g_vBatchData[k].nHeight, 0);
  const int nRows = lpDst ? lpDst->Height() : 0;
  const int nBands = std::min(RowBandCount(), nRows);
  if (!lpDst || nBands <= 1 || DDSurfacePixels(first.lpSrcSD) == lpDst ||
      (nPixels < BANDED_GROUP_PIXELS && !RowBandsAlwaysForTests())) {
    DrawGroupRows(first, &first, end - i, 0, INT_MAX);
    return;
  }
  s_BandChoice.Queued(s_tQueued);
  s_tQueued = {};
  const bool bBanded = RowBandsAlwaysForTests() || s_BandChoice.Banded();
  const auto start = std::chrono::steady_clock::now();
  if (!bBanded) {
    DrawGroupRows(first, &first, end - i, 0, INT_MAX);
  } else {
    FileGroupByBands(i, end, nRows, nBands);
    // The group's state goes to the workers as a copy, for the same reason
    // as the quads.
    const DDBATCHDATA state = first;
    RunRowBands(nRows, nBands, [&state](int nTop, int nBottom) {
      const BANDFILE& f = s_BandFile;
      const size_t b = static_cast<size_t>(std::lower_bound(f.vTop.begin(), f.vTop.end(), nTop) - f.vTop.begin());
      DrawGroupRows(state, f.vQuad.data() + f.vStart[b], f.vStart[b + 1] - f.vStart[b], nTop, nBottom);
    });
  }
  s_BandChoice.Took(bBanded, nPixels, std::chrono::steady_clock::now() - start);
}

void EmptyBatch() {
  g_vBatchData.clear();
  g_vBatchLayer.clear();
  g_nBatchCount = 0;
}

}  // namespace

void DDResetBatches() {
  EmptyBatch();
  g_bBatchOpen = 0;
  g_bBatchSort = 0;
  DDResetFillBatch();
}

void DDBeginBatch(BOOL bSort) {
  if (!lpDTCon) return;
  g_bBatchOpen = 1;
  g_bBatchSort = bSort;
  EmptyBatch();
  s_tBatchBegin = std::chrono::steady_clock::now();
}

void DDSetBatchLayer(DDSURFACEDATA* lpSD) {
  if (!lpDTCon || !g_bBatchOpen || !g_bBatchSort) return;
  for (const DDBATCHLAYER& l : g_vBatchLayer)
    if (l.lpSD == lpSD) return;
  DDBATCHLAYER layer;
  layer.lpSD = lpSD;
  layer.nOffset = static_cast<int32_t>(g_vBatchLayer.size() + 1) * 100000;
  g_vBatchLayer.push_back(layer);
}

void DDEndBatch() {
  if (!lpDTCon || g_vBatchData.empty()) {
    g_bBatchOpen = 0;
    return;
  }
  if (g_bBatchOpen) s_tQueued += std::chrono::steady_clock::now() - s_tBatchBegin;
  // Queued in key order already (one layer, or none), the records are left
  // where they are: with no two keys equal the sort could not move them.
  if (g_bBatchSort && std::adjacent_find(g_vBatchData.begin(), g_vBatchData.end(), [](const DDBATCHDATA& a,
                                         const DDBATCHDATA& b) { return a.nKey >= b.nKey; }) != g_vBatchData.end())
    std::sort(g_vBatchData.begin(), g_vBatchData.end(),
              [](const DDBATCHDATA& a, const DDBATCHDATA& b) { return a.nKey < b.nKey; });
  size_t i = 0;
  while (i < g_vBatchData.size()) {
    const DDBATCHDATA& first = g_vBatchData[i];
    size_t end = i + 1;
    while (end < g_vBatchData.size() && SameGroup(first, g_vBatchData[end])) ++end;
    if (!DDBeginScene() || !DDSetRenderTarget(0, first.lpDstSD)) {
      // The group is tried again from its second record.
      ++i;
      continue;
    }
    // All clears of a group come before its quads, as one draw call each.
    DrawGroup(i, end);
    if (DDSetRenderTarget(0, lpDTCon->lpTargetSD)) i = end;
    else ++i;
  }
  EmptyBatch();
  g_bBatchOpen = 0;
}

void DDDrawTextBatch(DDSURFACEDATA* lpDstSD, int x, int y, int nCellWidth, int nCellHeight, DDSURFACEDATA* lpSheetSD,
                     const char* szText) {
  if (lpDTCon) DDBeginBatch(FALSE);
  int nCol = 0, nLine = y;
  for (const char* p = szText ? szText : ""; *p; ++p) {
    unsigned b = static_cast<unsigned char>(*p);
    if (b == 10) {
      nLine += nCellHeight;
      nCol = 0;
      continue;
    }
    int col = static_cast<int>(b & 15), row;
    if (b >= 0xA6 && b <= 0xBF) row = static_cast<int>(b >> 4) - 10;
    else if (b >= 0xC0 && b <= 0xDD) row = static_cast<int>(b >> 4) - 4;
    else row = static_cast<int>(b >> 4);
    DDBltFast(lpDstSD, x + nCol, nLine, nCellWidth, nCellHeight, lpSheetSD, col * nCellWidth, row * nCellHeight, 1);
    nCol += nCellWidth;
    if (nCol >= g_DDDisplay.nWidth) {
      nLine += nCellHeight;
      nCol = 0;
    }
  }
  if (lpDTCon) DDEndBatch();
}

bool DDLock(DDSURFACEDATA* lpSD, DDLOCKDESC* lpDesc, void** lplpBits, int nBpp) {
  if (lpDTCon) {
    Logf("%s", Sjis("D3DではDDLockは未対応").c_str());
    return false;
  }
  if (!lpDesc) return false;
  lpDesc->dwSize = 124;
  cPixelBuffer* buf = DDSurfacePixels(lpSD);
  if (!buf) return false;
  lpDesc->nWidth = buf->Width();
  lpDesc->nHeight = buf->Height();
  lpDesc->nPitchBytes = buf->Pitch() * buf->BytesPerPixel();
  lpDesc->nBpp = PixelFormatBits(buf->Format());
  lpDesc->lpSurface = buf->Bits();
  if ((nBpp == 8 || nBpp == 16 || nBpp == 24 || nBpp == 32) && lplpBits) *lplpBits = buf->Bits();
  return true;
}

cSurfaceLock::cSurfaceLock(DDSURFACEDATA* lpSD) {
  DDResolveLinked(&lpSD);
  DDRedirectBackBuffer(&lpSD);
  m_lpSD = lpSD;
  cPixelBuffer* buf = DDSurfacePixels(lpSD);
  if (!buf) {
    if (lpDTCon) Logf("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
    return;
  }
  // On the DirectDraw path the lock is the surface's own (DDLock).
  DDLOCKDESC desc;
  if (!lpDTCon && !DDLock(lpSD, &desc, nullptr, 0)) return;
  m_lpBuffer = buf;
  m_lpBits = buf->Bits();
  m_nPitch = buf->Pitch();
}

cSurfaceLock::~cSurfaceLock() = default;

BOOL DDDialogMode(BOOL bOn) {
  if (g_DDDisplay.nWindowMode) return TRUE;
  if (bOn) {
    DDEndScene();
    ShowCursor(TRUE);
    return TRUE;
  }
  while (ShowCursor(FALSE) >= 0) {
  }
  return TRUE;
}


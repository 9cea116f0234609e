// The state of the draw batch (queued blits and registered layers), shared
// by the blit that queues and the flush that draws.
//
// The flush draws the batch group by group (a group: consecutive blits of
// one source, target and state). A group covering 65,536 pixels or more, one
// that does not read its own target, may be drawn in bands of the target's
// rows (media/graphics/row_bands.h) by the band workers and the drawing
// thread: its records are filed by band once, and each band draws its own
// in the group's order, so the pixels are those of one thread. The batch
// picks bands or the calling thread alone by each way's recent mean time
// per pixel (media/graphics/band_choice.h), trying the other now and then,
// so a machine whose cores are busy draws on one thread.
#pragma once

#include <climits>

#include <cstdint>
#include <vector>

#include "media/graphics/dd.h"

// One queued blit.
struct DDBATCHDATA {
  int32_t nKey = 0;  // queue count, plus the source's layer offset when the batch sorts
  DDSURFACEDATA* lpDstSD = nullptr;
  DDSURFACEDATA* lpSrcSD = nullptr;
  int32_t nX = 0, nY = 0, nWidth = 0, nHeight = 0;
  int32_t nSrcX = 0, nSrcY = 0, nSrcWidth = 0, nSrcHeight = 0;
  DWORD dwFlags = 0;
  DWORD dwDrawColor = 0;
  DWORD dwColorOp = 0;
  DWORD dwAlphaOp = 0;
  DWORD dwReserved = 0;
};

// One registered layer: the blits of lpSD are moved back by nOffset.
struct DDBATCHLAYER {
  DDSURFACEDATA* lpSD = nullptr;
  int32_t nOffset = 0;
};

// Threads: the thread that draws only (see the globals of dd.h).
extern BOOL g_bBatchOpen;
extern BOOL g_bBatchSort;
extern std::vector<DDBATCHDATA> g_vBatchData;
extern std::vector<DDBATCHLAYER> g_vBatchLayer;
extern int32_t g_nBatchCount;

// One textured quad with the given stage-0 state, drawn at once; only its
// rows nRowTop .. nRowBottom - 1 when a band of the target is given.
void DDDrawBatchQuad(DDSURFACEDATA* lpDstSD, DDSURFACEDATA* lpSrcSD, int x, int y, int w, int h, int sx, int sy,
                     int sw, int sh, DWORD dwDrawColor, DWORD dwColorOp, DWORD dwAlphaOp, int nRowTop = 0,
                     int nRowBottom = INT_MAX);
// The clear in front of an opaque blit of a keyed source (its rows within
// the band, likewise).
void DDClearKeyedRect(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int nRowTop = 0, int nRowBottom = INT_MAX);
void DDResetFillBatch();

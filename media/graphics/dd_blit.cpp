// Blits and fills on both paths: clipping, linked and redirected surfaces,
// the blend-state setters, the scene and render-target bookkeeping, the
// fills and their batch.
#include <algorithm>
#include <cmath>
#include <vector>

#include "media/graphics/dd.h"
#include "media/graphics/dd_batch_state.h"
#include "media/graphics/dd_internal.h"
#include "media/graphics/dd_raster.h"
#include "base/report.h"

namespace {

// One deferred fill from DDFillRectRGB. Its rectangle is already cut to the surface and its colour
// is kept as given, so DDEndFillBatch only has to draw it.
struct FILLRECORD {
  DDSURFACEDATA* lpSD;
  int x, y, w, h;
  DWORD dwColor;
};
// Threads: the thread that draws only (see the globals of dd.h).
BOOL s_bFillBatchOpen = 0;
// Records go in only while s_bFillBatchOpen is set. Begin, end and reset all empty it, so a batch
// never carries records into the next one.
std::vector<FILLRECORD> s_vFillBatch;

// The DirectDraw fill: the rectangle cut to the surface on all four edges.
void FillDirectDraw(DDSURFACEDATA* lpSD, int x, int y, int w, int h, DWORD dwValue) {
  cPixelBuffer* buf = DDSurfacePixels(lpSD);
  if (!buf) return;
  // The original cut the right and bottom edges only when the left or top
  // was not negative, so a rectangle crossing both edges was refused by
  // the driver and filled nothing.
  long long l = x, t = y, r = static_cast<long long>(x) + w, b = static_cast<long long>(y) + h;
  // The edges are worked in 64 bits so that x + w cannot wrap. On a 640-wide surface, x = -10 and
  // w = 700 give l = 0 and r = min(690, 640) = 640.
  l = std::max(l, 0LL);
  t = std::max(t, 0LL);
  r = std::min<long long>(r, lpSD->nWidth);
  b = std::min<long long>(b, lpSD->nHeight);
  // A rectangle that is empty or wholly outside writes nothing; this includes any with w or h of
  // zero or less.
  if (l >= r || t >= b) return;
  // dwValue reaches the buffer unchanged, so it must already be in the surface's raw pixel format.
  buf->FillRaw(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t), dwValue);
}

// Draws a flat quad without a texture. The colour and alpha stages both select the texture factor,
// which is set to c, so every pixel takes c through RasterQuad's blending.
void FillQuad(cPixelBuffer& buf, int x, int y, int w, int h, DWORD c) {
  DDSTAGESTATE st;
  st.dwColorOp = DDTOP_SELECTARG2;
  st.dwColorArg2 = DDTA_TFACTOR;
  st.dwAlphaOp = DDTOP_SELECTARG2;
  st.dwAlphaArg2 = DDTA_TFACTOR;
  st.dwTextureFactor = c;
  RasterQuad(buf, x, y, w, h, nullptr, 0, 0, 0, 0, c, st);
}

}  // namespace

// Returns the raw pixel value, in the surface's own format, that a surface is cleared to where it
// should show as transparent. It returns 0 when there is no pixel buffer or no Direct3D control
// block.
DWORD DDTransparentClearRaw(DDSURFACEDATA* lpDstSD) {
  cPixelBuffer* buf = DDSurfacePixels(lpDstSD);
  if (!buf || !lpDTCon) return 0;
  if (lpDstSD == &g_BackBufferSD) {
    // At 16 bits the transparent colour is held as a texture pixel; it is
    // written as that colour in the back buffer's own format.
    if (buf->BytesPerPixel() == 2) return ArgbToRaw(buf->Format(), RawToArgb(PF_ARGB1555, lpDTCon->wTransmit_16));
    // A 32-bit back buffer takes the stored ARGB value as it is.
    return lpDTCon->dwTransmitARGB;
  }
  // Any surface other than the back buffer uses the palette-zero colour, converted to that
  // surface's format.
  return ArgbToRaw(buf->Format(), lpDTCon->dwPalZeroColor);
}

// Steps once from a linked surface to its parent, and only on the Direct3D path. A parent that is
// itself linked is not followed further.
void DDResolveLinked(DDSURFACEDATA** lplpSD) {
  if (lpDTCon && lplpSD && *lplpSD && (*lplpSD)->lpParentSD) *lplpSD = (*lplpSD)->lpParentSD;
}

// While the virtual mode is on, the back buffer is swapped for the virtual back buffer. The result
// tells the caller whether a swap was made.
BOOL DDRedirectBackBuffer(DDSURFACEDATA** lplpSD) {
  if (lpDTCon && lpDTCon->bVirBackBuffer && lplpSD && *lplpSD == &g_BackBufferSD) {
    *lplpSD = &g_VirBackBufferSD;
    return TRUE;
  }
  return FALSE;
}

// Applies the mirror of a linked source. On an axis with a mirror size m, a positive length is
// turned negative and the start is moved, so the source is read backwards.
void DDClipSource(DDSURFACEDATA* lpSrcSD, int* sx, int* sy, int* sw, int* sh) {
  if (!lpDTCon || !lpSrcSD || !lpSrcSD->lpParentSD) return;
  int m = lpSrcSD->nMirrorWidth;
  if (m > 0 && *sw > 0) {
    // A length equal to m starts at the far edge: sx = 0, sw = 32 with m = 32 becomes sx = 32, sw
    // = -32. A shorter length reflects the start within its tile: m = 32, sx = 70, sw = 16 gives
    // 70 % 32 = 6, so sx = 70 - 12 + 32 = 90 and sw = -16. A length above m is left as it is.
    if (*sw == m) {
      *sx += m;
      *sw = -*sw;
    } else if (*sw < m) {
      *sx = *sx - 2 * (*sx % m) + m;
      *sw = -*sw;
    }
  }
  m = lpSrcSD->nMirrorHeight;
  if (m > 0 && *sh > 0) {
    // The vertical axis follows the same rules, using nMirrorHeight.
    if (*sh == m) {
      *sy += m;
      *sh = -*sh;
    } else if (*sh < m) {
      *sy = *sy - 2 * (*sy % m) + m;
      *sh = -*sh;
    }
  }
}

namespace {

// The cut of a stretched blit, apart from that of the usual unscaled one,
// which stays small enough to be worked in its callers' registers.
__attribute__((noinline)) BOOL ClipStretched(DDSURFACEDATA* lpDstSD, int* x, int* y, int* w, int* h,
                                             DDSURFACEDATA* lpSrcSD, int* sx, int* sy, int* sw, int* sh) {
  // The sign of each source length is remembered, so that the final checks can require a mirrored
  // axis to stay mirrored after cutting.
  bool bNegW = *sw < 0, bNegH = *sh < 0;
  // Stretching: cut the source, scale the destination by the part kept.
  auto cutAxis = [](int* s, int* len, int nSize, bool bSwap) {
    // Clamps one source axis to [0, nSize]. With bSwap, a negative length is cut as the span
    // between its two ends and then rebuilt from the far end: s = 80, len = -40 is cut as 40..80
    // and comes back as s = 80, len = -40.
    long long a = *s, b = static_cast<long long>(*s) + *len;
    if (bSwap && b < a) std::swap(a, b);
    a = std::max(a, 0LL);
    b = std::min<long long>(b, nSize);
    if (bSwap && *len < 0) {
      *s = static_cast<int>(b);
      *len = static_cast<int>(a - b);
    } else {
      *s = static_cast<int>(a);
      *len = static_cast<int>(b - a);
    }
  };
  // The source lengths from before the cut give the ratio by which the destination shrinks. A
  // source width cut from 100 to 60 scales w by 0.6.
  int osw = *sw, osh = *sh;
  // On the Direct3D path the destination keeps its position, and only its size is scaled.
  bool bD3D = lpDTCon != nullptr;
  cutAxis(sx, sw, lpSrcSD->nWidth, bD3D);
  cutAxis(sy, sh, lpSrcSD->nHeight, bD3D);
  *w = static_cast<int>(*w * (static_cast<double>(*sw) / osw));
  *h = static_cast<int>(*h * (static_cast<double>(*sh) / osh));
  // Each destination edge outside the surface is cut, and the source is trimmed by the same
  // fraction. With w = 200, sw = 100 and x = -50, d = 50 / 200 * 100 = 25, so sx moves on by 25,
  // sw becomes 75, w becomes 150 and x becomes 0.
  if (!bD3D) {
    if (*w >= 1 && *x < 0) {
      int d = static_cast<int>((static_cast<double>(-*x) / *w) * *sw);
      *sx += d;
      *sw -= d;
      *w += *x;
      *x = 0;
    }
    if (*w >= 1 && *x + *w > lpDstSD->nWidth) {
      int nw = lpDstSD->nWidth - *x;
      *sw = static_cast<int>(static_cast<double>(*sw) * nw / *w);
      *w = nw;
    }
    if (*h >= 1 && *y < 0) {
      int d = static_cast<int>((static_cast<double>(-*y) / *h) * *sh);
      *sy += d;
      *sh -= d;
      *h += *y;
      *y = 0;
    }
    if (*h >= 1 && *y + *h > lpDstSD->nHeight) {
      int nh = lpDstSD->nHeight - *y;
      *sh = static_cast<int>(static_cast<double>(*sh) * nh / *h);
      *h = nh;
    }
  }
  // A mirrored axis fails if cutting left its length at zero or above; a plain axis fails below 1.
  if (*w < 1 || *h < 1) return FALSE;
  if (bNegW ? *sw >= 0 : *sw < 1) return FALSE;
  if (bNegH ? *sh >= 0 : *sh < 1) return FALSE;
  return TRUE;
}

inline BOOL ClipBlt(DDSURFACEDATA* lpDstSD, int* x, int* y, int* w, int* h, DDSURFACEDATA* lpSrcSD, int* sx, int* sy,
                    int* sw, int* sh) {
  // Returns FALSE when nothing would be drawn; on TRUE every pointer holds the cut rectangle. A
  // zero source size on either axis is refused before ClipStretched can divide by it.
  if (!lpDstSD || !lpSrcSD) return FALSE;
  if (*w < 1 || *h < 1 || *sw == 0 || *sh == 0) return FALSE;
  // Equal sizes on both axes take the unscaled cut, where destination and source move together one
  // for one. Anything else, including a negative source size, goes to ClipStretched.
  if (*w == *sw && *h == *sh) {
    // Worked in 64 bits: a position near the ends of int (a chara far off
    // the stage) must not wrap round into the picture.
    long long lsx = *sx, lsy = *sy, lsw = *sw, lsh = *sh, lx = *x, ly = *y;
    // Source edges are cut first, then destination edges. A cut on the destination's left or top
    // advances the source start by the same amount: x = -20, sx = 0, sw = 50 gives sx = 20, sw =
    // 30, x = 0.
    if (lsx < 0) { lsw += lsx; lsx = 0; }
    if (lsy < 0) { lsh += lsy; lsy = 0; }
    if (lsx + lsw > lpSrcSD->nWidth) lsw = lpSrcSD->nWidth - lsx;
    if (lsy + lsh > lpSrcSD->nHeight) lsh = lpSrcSD->nHeight - lsy;
    // Both edges are cut: the original cut the right edge only when the left
    // one was inside, which lost blits wider than the destination.
    if (lx < 0) { lsx -= lx; lsw += lx; lx = 0; }
    if (lx + lsw > lpDstSD->nWidth) lsw = lpDstSD->nWidth - lx;
    if (ly < 0) { lsy -= ly; lsh += ly; ly = 0; }
    if (ly + lsh > lpDstSD->nHeight) lsh = lpDstSD->nHeight - ly;
    if (lsw < 1 || lsh < 1) return FALSE;
    // Every value is now within the two pictures.
    *sx = static_cast<int>(lsx);
    *sy = static_cast<int>(lsy);
    *sw = static_cast<int>(lsw);
    *sh = static_cast<int>(lsh);
    *x = static_cast<int>(lx);
    *y = static_cast<int>(ly);
    *w = *sw;
    *h = *sh;
    return *w >= 1 && *h >= 1;
  }
  return ClipStretched(lpDstSD, x, y, w, h, lpSrcSD, sx, sy, sw, sh);
}

}  // namespace

// Gives other files the same cut that DDBltD3D applies through the inline ClipBlt.
BOOL DDClipBlt(DDSURFACEDATA* lpDstSD, int* x, int* y, int* w, int* h, DDSURFACEDATA* lpSrcSD, int* sx, int* sy,
               int* sw, int* sh) {
  return ClipBlt(lpDstSD, x, y, w, h, lpSrcSD, sx, sy, sw, sh);
}

HRESULT DDBltFast(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int nSrcX,
                  int nSrcY, DWORD dwFlags) {
  // On the Direct3D path the whole call goes to DDBltD3D with the source size equal to the
  // destination size, and 0 is returned whatever happens.
  if (lpDTCon) {
    DDBltD3D(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, nSrcX, nSrcY, nWidth, nHeight, dwFlags);
    return 0;
  }
  int sw = nWidth, sh = nHeight;
  if (!DDClipBlt(lpDstSD, &x, &y, &nWidth, &nHeight, lpSrcSD, &nSrcX, &nSrcY, &sw, &sh)) return 0;
  cPixelBuffer* d = DDSurfacePixels(lpDstSD);
  cPixelBuffer* s = DDSurfacePixels(lpSrcSD);
  if (!d || !s) return 0;
  // Bit 0 of dwFlags asks for the source colour key, which is applied only if the source has one.
  bool bKey = (dwFlags & 1) && lpSrcSD->lpDDS->bColorKey;
  KeyedCopy(*d, x, y, sw, sh, *s, nSrcX, nSrcY, sw, sh, bKey, lpSrcSD->lpDDS->dwColorKey);
  return 0;
}

void DDBltFastBlend(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int sx, int sy,
                    DWORD dwFlags, const DWORD* lpBlend) {
  // Without Direct3D the blend values are ignored and a plain fast blit is made.
  if (!lpDTCon) {
    DDBltFast(lpDstSD, x, y, w, h, lpSrcSD, sx, sy, dwFlags);
    return;
  }
  DDBltStretchBlend(lpDstSD, x, y, w, h, lpSrcSD, sx, sy, w, h, dwFlags, lpBlend);
}

void DDBltStretchBlend(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int sx, int sy,
                       int sw, int sh, DWORD dwFlags, const DWORD* lpBlend) {
  // Without blend values, the blit uses the current draw colour and colour op unchanged.
  if (!lpDTCon || !lpBlend) {
    DDBltD3D(lpDstSD, x, y, w, h, lpSrcSD, sx, sy, sw, sh, dwFlags);
    return;
  }
  // lpBlend[0] is the draw colour and lpBlend[1] the colour op for this one blit. Afterwards both
  // go back to their defaults, not to what they held before the call.
  DDSetDrawColor(lpBlend[0]);
  DDSetColorOp(lpBlend[1]);
  DDBltD3D(lpDstSD, x, y, w, h, lpSrcSD, sx, sy, sw, sh, dwFlags);
  DDResetDrawColor();
  DDResetColorOp();
}

// Draws one textured quad at once with the given draw colour and ops; nRowTop and nRowBottom are
// passed to RasterQuad to limit the rows drawn. A destination without pixels draws nothing.
void DDDrawBatchQuad(DDSURFACEDATA* lpDstSD, DDSURFACEDATA* lpSrcSD, int x, int y, int w, int h, int sx, int sy,
                     int sw, int sh, DWORD dwDrawColor, DWORD dwColorOp, DWORD dwAlphaOp, int nRowTop,
                     int nRowBottom) {
  cPixelBuffer* d = DDSurfacePixels(lpDstSD);
  if (!d) return;
  DDSTAGESTATE st;
  st.dwColorOp = dwColorOp;
  st.dwAlphaOp = dwAlphaOp;
  RasterQuad(*d, x, y, w, h, DDSurfacePixels(lpSrcSD), sx, sy, sw, sh, dwDrawColor, st, nRowTop, nRowBottom);
}

// Clears the rectangle to the surface's transparent value, cut to the rows from nRowTop to
// nRowBottom. Only 16- and 32-bit surfaces are cleared.
void DDClearKeyedRect(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, int nRowTop, int nRowBottom) {
  cPixelBuffer* d = DDSurfacePixels(lpDstSD);
  if (!d || (d->BytesPerPixel() != 2 && d->BytesPerPixel() != 4)) return;
  // The row bounds are worked in 64 bits so that y + h cannot wrap: y = 10 and h = 50 with rows
  // 0..40 clear rows 10 to 40.
  const long long nTop = std::max<long long>(y, nRowTop);
  const long long nBottom = std::min(static_cast<long long>(y) + h, static_cast<long long>(nRowBottom));
  if (w <= 0 || nTop >= nBottom) return;
  RasterClearRaw(*d, x, static_cast<int>(nTop), w, static_cast<int>(nBottom - nTop), DDTransparentClearRaw(lpDstSD));
}

// The blit used by both paths. Mirrors of linked sources are applied first, so clipping sees the
// source already reversed.
void DDBltD3D(DDSURFACEDATA* lpDstSD, int x, int y, int w, int h, DDSURFACEDATA* lpSrcSD, int sx, int sy, int sw,
              int sh, DWORD dwFlags) {
  if (lpSrcSD) DDClipSource(lpSrcSD, &sx, &sy, &sw, &sh);
  if (!lpDTCon) {
    if (!DDClipBlt(lpDstSD, &x, &y, &w, &h, lpSrcSD, &sx, &sy, &sw, &sh)) return;
    cPixelBuffer* d = DDSurfacePixels(lpDstSD);
    cPixelBuffer* s = DDSurfacePixels(lpSrcSD);
    if (!d || !s) return;
    // This path applies the key only when dwFlags is exactly 1, whereas DDBltFast tests bit 0.
    bool bKey = dwFlags == 1 && lpSrcSD->lpDDS->bColorKey;
    KeyedCopy(*d, x, y, w, h, *s, sx, sy, sw, sh, bKey, lpSrcSD->lpDDS->dwColorKey);
    return;
  }
  if (!lpDstSD || !lpSrcSD) return;
  // Linked surfaces are drawn through their parents, and the back buffer is swapped for the
  // virtual one, before any pixels are checked.
  DDResolveLinked(&lpDstSD);
  DDResolveLinked(&lpSrcSD);
  // While DDCopyVirtualBackBuffer runs, the arguments are replaced so the copy always goes from
  // the virtual back buffer to the real one.
  if (lpDTCon->bCopying) {
    lpDstSD = &g_BackBufferSD;
    lpSrcSD = &g_VirBackBufferSD;
  } else {
    DDRedirectBackBuffer(&lpDstSD);
    DDRedirectBackBuffer(&lpSrcSD);
  }
  // After redirection, both surfaces must have texture data and pixels, or nothing is drawn.
  if (!lpDstSD->lpDT || !lpSrcSD->lpDT || !lpDstSD->lpDT->lpSurface || !lpSrcSD->lpDT->lpSurface) return;
  if (DDDrawsAsQuad(lpDstSD, lpSrcSD)) {
    if (!ClipBlt(lpDstSD, &x, &y, &w, &h, lpSrcSD, &sx, &sy, &sw, &sh)) return;
    if (g_bBatchOpen) {
      // Made in its place: a record built aside and copied in was read back
      // in wider pieces than it was written, and each blit waited on that.
      DDBATCHDATA& rec = g_vBatchData.emplace_back();
      // The sort key is the running blit count. When sorting is on, it also gets the offset of the
      // first layer whose surface is this source, so blits keep their call order within a layer.
      rec.nKey = g_nBatchCount;
      if (g_bBatchSort) {
        for (const DDBATCHLAYER& layer : g_vBatchLayer)
          if (layer.lpSD == lpSrcSD) {
            rec.nKey += layer.nOffset;
            break;
          }
      }
      rec.lpDstSD = lpDstSD;
      rec.lpSrcSD = lpSrcSD;
      rec.nX = x; rec.nY = y; rec.nWidth = w; rec.nHeight = h;
      rec.nSrcX = sx; rec.nSrcY = sy; rec.nSrcWidth = sw; rec.nSrcHeight = sh;
      rec.dwFlags = dwFlags;
      // The draw colour and ops in force now are stored with the record, so setters called before
      // the batch is drawn do not change this blit.
      rec.dwDrawColor = lpDTCon->dwDrawColor;
      rec.dwColorOp = lpDTCon->dwColorOp;
      rec.dwAlphaOp = lpDTCon->dwAlphaOp;
      rec.dwReserved = 0;
      ++g_nBatchCount;
      return;
    }
    // A transparent source blitted with no flags first clears its rectangle to the destination's
    // transparent value. The quad is then drawn over that value rather than over the old pixels.
    if (!DDBeginScene() || !DDSetRenderTarget(0, lpDstSD)) return;
    if (dwFlags == 0 && lpSrcSD->lpDT->bTransmit) DDClearKeyedRect(lpDstSD, x, y, w, h);
    DDDrawBatchQuad(lpDstSD, lpSrcSD, x, y, w, h, sx, sy, sw, sh, lpDTCon->dwDrawColor, lpDTCon->dwColorOp,
                    lpDTCon->dwAlphaOp);
    // The current target is selected again after each immediate draw.
    DDSetRenderTarget(0, lpDTCon->lpTargetSD);
    return;
  }
  // The pixel path: never queued.
  cSurfaceLock dstLock(lpDstSD);
  // Both surfaces must lock before anything is copied.
  if (!dstLock.IsLocked()) return;
  cSurfaceLock srcLock(lpSrcSD);
  if (!srcLock.IsLocked()) return;
  // b565 marks the format pair that the 16-bit full-screen set-up makes: an RGB565 back buffer fed
  // from ARGB1555 textures.
  bool b565 = lpDstSD == &g_BackBufferSD && dstLock.m_lpBuffer->Format() == PF_RGB565 &&
              srcLock.m_lpBuffer->Format() == PF_ARGB1555;
  PixelPathCopy(*dstLock.m_lpBuffer, x, y, w, h, *srcLock.m_lpBuffer, sx, sy, sw, sh, dwFlags, b565, g_MaskSetA,
                g_MaskSetB);
}

// Needs both the device and the control block. Only a flag is set, and DDEndScene clears it.
BOOL DDBeginScene() {
  if (!lpDevice || !lpDTCon) return FALSE;
  lpDTCon->bSceneBegun = 1;
  return TRUE;
}

void DDEndScene() {
  if (lpDTCon) lpDTCon->bSceneBegun = 0;
}

// The target index is ignored and nothing is switched. The call only reports whether the surface
// can serve as a render target, so the later calls with lpTargetSD change no state.
BOOL DDSetRenderTarget(DWORD, DDSURFACEDATA* lpSD) {
  if (!lpSD || !lpSD->lpDT || !lpSD->lpDT->bRenderTarget) return FALSE;
  return TRUE;
}

void DDSetVirtualBackBuffer(BOOL bOn) {
  if (!lpDTCon) return;
  // Turning the mode off while it is on first copies the virtual back buffer into the real one, so
  // what was drawn there is kept. Turning it on copies nothing.
  if (!bOn && lpDTCon->bVirBackBuffer && g_VirBackBufferSD.lpDT && g_VirBackBufferSD.lpDT->lpSurface)
    DDCopyVirtualBackBuffer(&g_BackBufferSD, &g_VirBackBufferSD);
  lpDTCon->bVirBackBuffer = bOn;
  // lpTargetSD follows the mode, and immediate draws return to it.
  lpDTCon->lpTargetSD = bOn ? &g_VirBackBufferSD : &g_BackBufferSD;
}

void DDCopyVirtualBackBuffer(DDSURFACEDATA* lpDst, DDSURFACEDATA* lpSrc) {
  if (!lpDTCon || !lpSrc) return;
  // bCopying makes DDBltD3D always draw the virtual back buffer into the real one, so on this path
  // lpSrc only sets the size and lpDst is not used. The alpha op is switched for the copy and then
  // reset to its default.
  lpDTCon->bCopying = 1;
  DDSetAlphaOp(DDTOP_DISABLE);
  DDBltFast(lpDst, 0, 0, lpSrc->nWidth, lpSrc->nHeight, lpSrc, 0, 0, 0);
  DDResetAlphaOp();
  lpDTCon->bCopying = 0;
}

void DDSetDrawColor(DWORD dwColor) {
  if (lpDTCon) lpDTCon->dwDrawColor = dwColor;
}
void DDResetDrawColor() {
  // The default draw colour has all four channels full.
  if (lpDTCon) lpDTCon->dwDrawColor = 0xFFFFFFFFu;
}
void DDSetColorOp(DWORD dwOp) {
  if (lpDTCon) lpDTCon->dwColorOp = dwOp;
}
void DDResetColorOp() {
  // The default colour op, which DDBltStretchBlend returns to after each blended blit.
  if (lpDTCon) lpDTCon->dwColorOp = DDTOP_MODULATE;
}
void DDSetAlphaOp(DWORD dwOp) {
  if (lpDTCon) lpDTCon->dwAlphaOp = dwOp;
}
void DDResetAlphaOp() {
  if (lpDTCon) lpDTCon->dwAlphaOp = DDTOP_SELECTARG1;
}

// The palette number is turned into a colour on both paths. On the DirectDraw path, that value is
// written to the pixels unchanged.
void DDFillRect(DDSURFACEDATA* lpSD, int x, int y, int w, int h, DWORD dwPalNum) {
  DWORD c = PalNumToRGB(dwPalNum);
  if (lpDTCon) {
    DDFillRectRGB(lpSD, x, y, w, h, c);
    return;
  }
  FillDirectDraw(lpSD, x, y, w, h, c);
}

void DDFillSurface(DDSURFACEDATA* lpSD, DWORD dwPalNum) {
  if (lpSD) DDFillRect(lpSD, 0, 0, lpSD->nWidth, lpSD->nHeight, dwPalNum);
}

void DDFillSurfaceRGB(DDSURFACEDATA* lpSD, DWORD dwColor) {
  if (lpSD) DDFillRectRGB(lpSD, 0, 0, lpSD->nWidth, lpSD->nHeight, dwColor);
}

void DDFillRectRGB(DDSURFACEDATA* lpSD, int x, int y, int w, int h, DWORD c) {
  if (!lpSD) return;
  if (!lpDTCon) {
    FillDirectDraw(lpSD, x, y, w, h, c);
    return;
  }
  // The linked and back-buffer redirections of DDBltD3D apply here as well, and the fill lands on
  // the resulting surface.
  DDResolveLinked(&lpSD);
  DDRedirectBackBuffer(&lpSD);
  cPixelBuffer* buf = DDSurfacePixels(lpSD);
  if (!buf) return;
  // A surface that is not a render target is written directly, without a scene or a quad, once the
  // fill is cut to its bounds.
  if (!lpSD->lpDT->bRenderTarget) {
    DWORD v = c;
    // At 16 bits the ARGB colour is scaled to the texture format's channels. With ARGB1555,
    // 0xFF808080 gives red, green and blue of 128 * 31 / 255 = 15 and alpha of 1, packed as
    // 0xBDEF. At 32 bits the colour is written as given.
    if (buf->BytesPerPixel() == 2) {
      const DDMASKSET& m = g_MaskSetB;
      v = ((c >> 16 & 0xFF) * m.dwRedMax / 255) << m.dwRedShift | ((c >> 8 & 0xFF) * m.dwGreenMax / 255) << m.dwGreenShift |
          ((c & 0xFF) * m.dwBlueMax / 255) << m.dwBlueShift | ((c >> 24) * m.dwAlphaMax / 255) << m.dwAlphaShift;
    }
    long long r = std::min<long long>(static_cast<long long>(x) + w, lpSD->nWidth);
    long long b = std::min<long long>(static_cast<long long>(y) + h, lpSD->nHeight);
    int l = std::max(x, 0), t = std::max(y, 0);
    if (l < r && t < b) buf->FillRaw(l, t, static_cast<int>(r - l), static_cast<int>(b - t), v);
    return;
  }
  // Render targets are cut the same way, and the rest of the method works on the cut rectangle.
  long long l = std::max(x, 0), t = std::max(y, 0);
  long long r = std::min<long long>(static_cast<long long>(x) + w, lpSD->nWidth);
  long long b = std::min<long long>(static_cast<long long>(y) + h, lpSD->nHeight);
  if (l >= r || t >= b) return;
  x = static_cast<int>(l);
  y = static_cast<int>(t);
  w = static_cast<int>(r - l);
  h = static_cast<int>(b - t);
  int nBpp = g_DDDisplay.nBpp;
  bool bBack = lpSD == &g_BackBufferSD;
  // The back buffer has no transparent parts of its own, yet palette number
  // 0 filled into it is meant to show the transparent colour; without this
  // the fill would be a transparent quad and change nothing.
  bool bClear = (nBpp == 16 || nBpp == 32) &&
                ((lpSD->lpDT->bTransmit && c == (bBack ? lpDTCon->dwTransmitARGB : lpDTCon->dwPalZeroColor)) ||
                 (bBack && c == lpDTCon->dwPalZeroColor));
  // A fill counts as a clear only on a 16- or 32-bit display. It must be either a transparent
  // surface filled with that surface's transparent colour, or the back buffer filled with the
  // palette-zero colour. A clear writes the raw transparent value instead of drawing a quad.
  if (bClear) {
    if (DDBeginScene() && DDSetRenderTarget(0, lpSD)) RasterClearRaw(*buf, x, y, w, h, DDTransparentClearRaw(lpSD));
    DDSetRenderTarget(0, lpDTCon->lpTargetSD);
    return;
  }
  // While a fill batch is open, the cut fill is only recorded. Clears are never batched; they
  // happen at once.
  if (s_bFillBatchOpen) {
    s_vFillBatch.push_back({lpSD, x, y, w, h, c});
    return;
  }
  if (!DDBeginScene() || !DDSetRenderTarget(0, lpSD)) return;
  FillQuad(*buf, x, y, w, h, c);
  DDSetRenderTarget(0, lpDTCon->lpTargetSD);
}

// Starting a batch drops any leftover records. Without Direct3D no batch is opened and fills go
// straight to the pixels.
void DDBeginFillBatch() {
  if (!lpDTCon) return;
  s_bFillBatchOpen = 1;
  s_vFillBatch.clear();
}

void DDEndFillBatch() {
  if (!lpDTCon || s_vFillBatch.empty()) {
    s_bFillBatchOpen = 0;
    s_vFillBatch.clear();
    return;
  }
  // Records are drawn in the order they were made. One that cannot be drawn is skipped without
  // stopping the rest, and the current target is restored once at the end.
  for (const FILLRECORD& f : s_vFillBatch) {
    cPixelBuffer* buf = DDSurfacePixels(f.lpSD);
    if (!buf || !DDBeginScene() || !DDSetRenderTarget(0, f.lpSD)) continue;
    FillQuad(*buf, f.x, f.y, f.w, f.h, f.dwColor);
  }
  DDSetRenderTarget(0, lpDTCon->lpTargetSD);
  s_bFillBatchOpen = 0;
  s_vFillBatch.clear();
}

// Closes the batch and drops its records without drawing them.
void DDResetFillBatch() {
  s_bFillBatchOpen = 0;
  s_vFillBatch.clear();
}

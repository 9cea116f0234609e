// Surfaces on both paths: creation empty or from a bitmap file, mirrored
// cells, the surface list, the fixed surface table, release.
#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_map>

#include "media/graphics/bmp_reader.h"
#include "media/graphics/dd.h"
#include "media/graphics/dd_internal.h"
#include "media/graphics/dd_raster.h"
#include "platform/messages.h"
#include "platform/text_cp932.h"
#include "base/message_box.h"
#include "base/report.h"

namespace {

// A power of two has one set bit, so clearing its lowest bit with n & (n - 1) leaves zero: 64 & 63
// = 0, while 48 & 47 = 32. Zero and negative values are rejected first.
bool IsPow2(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Takes the pointer by reference and nulls it after deleting, so a later FreeBuffer or release on
// the same field deletes nothing a second time.
void FreeBuffer(cPixelBuffer*& p) {
  delete p;
  p = nullptr;
}

// Threads: written by start-up before the game thread starts; read by the
// thread that makes a surface (the window thread or the game thread).
std::string s_TextureFailureText;
// Cleared again by DDSetTextureFailureText, so each new text can be shown once.
std::atomic<bool> s_bTextureFailureShown{false};

// The player is told once what a failed texture means; later failures go
// to the report only.
void ShowTextureFailure() {
  // The empty check comes first, so with no text the flag is never consumed. Otherwise exchange
  // returns the old value, and only the first caller sees false and opens the box.
  if (s_TextureFailureText.empty() || s_bTextureFailureShown.exchange(true)) return;
  ErrorBox(s_TextureFailureText);
}

// The value of palette-number-map pixels whose colour is in no palette entry.
constexpr BYTE kUnmatchedPalNum = 0;

// Builds the palette-number map of a surface's pixels.
std::vector<BYTE>* BuildPalMap(const cPixelBuffer& buf) {
  // One byte per pixel place, indexed y * Pitch() + x like the buffer's rows. Pixels whose colour
  // matches no entry keep kUnmatchedPalNum.
  auto* map = new std::vector<BYTE>(static_cast<size_t>(buf.Pitch()) * buf.Height(), kUnmatchedPalNum);
  std::unordered_map<uint32_t, BYTE> first;
  // Runs from 255 down to 0, so a lower index overwrites a higher one with the same key. If
  // entries 3 and 200 hold one colour, the map gives 3.
  for (int i = 255; i >= 0; --i) {
    const BYTE* e = g_Palette + i * 4;
    // 16-bit buffers are matched against the entry as a pixel value. Other formats are matched
    // against 0xRRGGBB, built from entry bytes 0, 1 and 2.
    uint32_t key = buf.BytesPerPixel() == 2 ? DDRGBToPixel(e)
                                            : (static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2]);
    first[key] = static_cast<BYTE>(i);
  }
  for (int y = 0; y < buf.Height(); ++y)
    for (int x = 0; x < buf.Width(); ++x) {
      uint32_t p = buf.GetRaw(x, y);
      // The top byte of a 32-bit pixel is dropped, so its alpha or unused byte never stops a match
      // with the 0xRRGGBB keys.
      if (buf.BytesPerPixel() == 4) p &= 0x00FFFFFFu;
      auto it = first.find(p);
      if (it != first.end()) (*map)[static_cast<size_t>(y) * buf.Pitch() + x] = it->second;
    }
  return map;
}

// Source column/row of a destination column/row when whole cells of the
// given size are mirrored (the part past the last whole cell is copied as
// it is).
inline int MirrorIndex(int i, int nCell, int nSize) {
  // A cell size of zero or less means no mirroring. Example with cell 4 and size 10: nWhole is 8,
  // index 1 maps to 2, index 5 maps to 6, and index 9 lies past the whole cells, so it stays 9.
  if (nCell <= 0) return i;
  int nWhole = nSize / nCell * nCell;
  if (i >= nWhole) return i;
  return i / nCell * nCell + (nCell - 1 - i % nCell);
}

// The texture pixels of a picture as the Direct3D loader makes them: the
// key colour becomes transparent black, everything else opaque; the part of
// a rounded-up texture outside the picture is transparent black.
template <ePixelFormat FMT, class RAW>
void FillTextureAs(cPixelBuffer& buf, const DIBPICTURE& pic, uint32_t dwKeyRgb) {
  // The raw form of ARGB 0 in this format, used for every key-coloured pixel. Every other pixel
  // gets alpha 0xFF before conversion.
  const RAW clear = static_cast<RAW>(ArgbToRaw(FMT, 0));
  // Only the overlap of picture and buffer is written here; texels beyond the picture are not
  // touched by this loop.
  const int w = std::min(pic.nWidth, buf.Width()), h = std::min(pic.nHeight, buf.Height());
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = pic.vPixels.data() + static_cast<size_t>(y) * pic.nWidth;
    RAW* d = buf.Row<RAW>(y);
    for (int x = 0; x < w; ++x) d[x] = s[x] == dwKeyRgb ? clear : static_cast<RAW>(ArgbToRaw(FMT, 0xFF000000u | s[x]));
  }
}

void FillTextureFromPicture(cPixelBuffer& buf, const DIBPICTURE& pic, uint32_t dwKeyRgb) {
  buf.Prefault();
  // Picks one template instance per format, so each pixel's conversion is fixed at compile time. A
  // format not listed leaves the buffer unwritten.
  switch (buf.Format()) {
    case PF_INDEX8: FillTextureAs<PF_INDEX8, uint8_t>(buf, pic, dwKeyRgb); break;
    case PF_RGB565: FillTextureAs<PF_RGB565, uint16_t>(buf, pic, dwKeyRgb); break;
    case PF_ARGB1555: FillTextureAs<PF_ARGB1555, uint16_t>(buf, pic, dwKeyRgb); break;
    case PF_XRGB8888: FillTextureAs<PF_XRGB8888, uint32_t>(buf, pic, dwKeyRgb); break;
    case PF_ARGB8888: FillTextureAs<PF_ARGB8888, uint32_t>(buf, pic, dwKeyRgb); break;
    default: break;
  }
}

// The picture's pixels (mirrored by cells where asked) onto the first w x h
// pixels of buf, each through conv, which takes a pixel's place in the
// picture's rows.
template <class RAW, class CONV>
void CopyPictureRows(cPixelBuffer& buf, const DIBPICTURE& pic, int w, int h, int nMirrorWidth, int nMirrorHeight,
                     CONV conv) {
  // Mirrored cells take each column from its own place in its cell.
  std::vector<size_t> cols;
  // The column table is built only when columns are mirrored. With nMirrorWidth 0 it stays empty,
  // and every row takes the plain branch.
  if (nMirrorWidth > 0)
    for (int x = 0; x < w; ++x) cols.push_back(static_cast<size_t>(MirrorIndex(x, nMirrorWidth, pic.nWidth)));
  for (int y = 0; y < h; ++y) {
    // MirrorIndex returns y unchanged when nMirrorHeight is 0, so unmirrored rows read their own
    // picture row.
    const size_t nRow = static_cast<size_t>(MirrorIndex(y, nMirrorHeight, pic.nHeight)) * pic.nWidth;
    RAW* d = buf.Row<RAW>(y);
    // The branch is chosen once per row rather than per pixel.
    if (cols.empty()) {
      for (int x = 0; x < w; ++x) d[x] = static_cast<RAW>(conv(nRow + static_cast<size_t>(x)));
    } else {
      for (int x = 0; x < w; ++x) d[x] = static_cast<RAW>(conv(nRow + cols[static_cast<size_t>(x)]));
    }
  }
}

// Packs the triple as 0xRRGGBB, the same layout as the picture's pixels. Key comparisons with
// picture pixels depend on this.
uint32_t TripleRgb(const DDRGBTRIPLE& t) {
  return static_cast<uint32_t>(t.rgbtRed) << 16 | static_cast<uint32_t>(t.rgbtGreen) << 8 | t.rgbtBlue;
}

// The nearest palette entry of a colour (8-bit screens given a picture of
// more colours, as the system's conversion did).
BYTE NearestPaletteIndex(uint32_t c) {
  // Uses squared RGB distance. Because the test is a strict <, ties keep the lowest index. The
  // start value 1 << 30 exceeds the largest possible distance, 3 * 255 * 255 = 195075, so entry 0
  // is always taken first.
  int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF), b = static_cast<int>(c & 0xFF);
  int best = 0, bestD = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const BYTE* e = g_Palette + i * 4;
    int d = (e[0] - r) * (e[0] - r) + (e[1] - g) * (e[1] - g) + (e[2] - b) * (e[2] - b);
    if (d < bestD) { bestD = d; best = i; }
  }
  return static_cast<BYTE>(best);
}

}  // namespace

// The record is chosen by path: the texture record when lpDTCon is set, otherwise the DirectDraw
// record. Null is returned when either the record or its buffer is missing.
cPixelBuffer* DDSurfacePixels(DDSURFACEDATA* lpSD) {
  if (!lpSD) return nullptr;
  if (lpDTCon) return lpSD->lpDT ? lpSD->lpDT->lpSurface : nullptr;
  return lpSD->lpDDS ? lpSD->lpDDS->lpSurface : nullptr;
}

ePixelFormat DDScreenFormat() {
  // nScreenBpp wins when it is non-zero. Any depth other than 8 or 16, including 24 or both values
  // 0, gives PF_XRGB8888.
  int n = g_DDDisplay.nScreenBpp ? g_DDDisplay.nScreenBpp : g_DDDisplay.nBpp;
  if (n == 8) return PF_INDEX8;
  if (n == 16) return PF_RGB565;
  return PF_XRGB8888;
}

void DDSurfaceDataConstruct(DDSURFACEDATA* lpSD) {
  // A null record is ignored.
  if (lpSD) *lpSD = DDSURFACEDATA{};
}

// Does nothing on the DirectDraw path. Example: 300 x 100 rounds to 512 x 128 when powers of two
// are required, then becomes 512 x 512 with bSquareOnly. A size of 0 or less becomes 1, and the
// doubling stops at 1 << 30 so it cannot overflow.
void DDTextureSize(int* lpWidth, int* lpHeight) {
  if (!lpDTCon) return;
  if (lpDTCon->bPow2) {
    for (int* p : {lpWidth, lpHeight}) {
      if (!IsPow2(*p)) {
        int v = 1;
        while (v < *p && v < (1 << 30)) v <<= 1;
        *p = v;
      }
    }
  }
  if (lpDTCon->bSquareOnly) *lpWidth = *lpHeight = std::max(*lpWidth, *lpHeight);
}

// Resetting the flag lets the next failure show the new text once.
void DDSetTextureFailureText(const std::string& text) {
  s_TextureFailureText = text;
  s_bTextureFailureShown = false;
}

// Both limits are checked, and each one exceeded is reported before the single result is returned.
// The DirectDraw path always returns TRUE.
BOOL DDCheckTextureSize(int nWidth, int nHeight) {
  if (!lpDTCon) return TRUE;
  BOOL bOk = TRUE;
  if (nWidth > lpDTCon->d3dCaps.nMaxTextureWidth) {
    ReportAndLogf(Sjis("このビデオカードでは横幅%dを超える画像はサポートされていません！").c_str(),
                  lpDTCon->d3dCaps.nMaxTextureWidth);
    bOk = FALSE;
  }
  if (nHeight > lpDTCon->d3dCaps.nMaxTextureHeight) {
    ReportAndLogf(Sjis("このビデオカードでは縦幅%dを超える画像はサポートされていません！").c_str(),
                  lpDTCon->d3dCaps.nMaxTextureHeight);
    bOk = FALSE;
  }
  return bOk;
}

namespace {

// A DirectDraw surface of the size, of colour 0 when bFill; without it the
// pixels are zero, and the pages of a large surface cost nothing until
// they are written.
BOOL CreateDDSurface(DDSURFACEDATA* lpSD, int nWidth, int nHeight, BOOL bTransmit, int nMemType, bool bFill) {
  // An existing DDDRAWDATA record is kept; only its pixel buffer is replaced.
  if (!lpSD->lpDDS) lpSD->lpDDS = new DDDRAWDATA;
  FreeBuffer(lpSD->lpDDS->lpSurface);
  lpSD->lpDDS->lpSurface = new cPixelBuffer;
  // On failure the buffer is freed and nulled, so the record is left without pixels. The report
  // text depends on nMemType.
  if (!lpSD->lpDDS->lpSurface->Create(DDScreenFormat(), nWidth, nHeight)) {
    FreeBuffer(lpSD->lpDDS->lpSurface);
    ReportAndLogf("%s", nMemType == 1 ? "CreateSurface System Err" : "CreateSurface Video -> System Err");
    return FALSE;
  }
  // The key is on only when bTransmit is exactly 1. It uses the global key as it stands at
  // creation.
  lpSD->lpDDS->bColorKey = bTransmit == 1;
  lpSD->lpDDS->dwColorKey = g_dwColorKey;
  // DirectDraw surfaces are not rounded, so the texture size always equals the size.
  lpSD->nWidth = lpSD->nTexWidth = nWidth;
  lpSD->nHeight = lpSD->nTexHeight = nHeight;
  lpSD->nMemType = nMemType;
  // A new buffer is zero already: a fill with raw zero would only touch
  // every page of it.
  if (bFill && PalNumToRGB(0) != 0) DDFillRect(lpSD, 0, 0, nWidth, nHeight, 0);
  return TRUE;
}

}  // namespace

BOOL DDCreateSurface(DDSURFACEDATA* lpSD, int nWidth, int nHeight, BOOL bTransmit, int nMemType, int nDTMemType,
                     DDSURFACEDATA* lpParentSD, BOOL bRestore) {
  if (!lpSD) return FALSE;
  if (!lpDTCon) return CreateDDSurface(lpSD, nWidth, nHeight, bTransmit, nMemType, true);

  // A parent given now is kept on the record; with none given, an earlier parent stays, so a
  // restore keeps its parent.
  if (lpParentSD) lpSD->lpParentSD = lpParentSD;
  bool bParent = lpSD->lpParentSD != nullptr;
  if (!lpSD->lpDT) lpSD->lpDT = new DDTEXTUREDATA;
  DDTEXTUREDATA& dt = *lpSD->lpDT;
  FreeBuffer(dt.lpSurface);
  // A restore keeps the type, memory type, transmit flag and vertex slot from the first creation
  // and rebuilds only the pixels.
  if (!bRestore) {
    lpSD->szSurfaceType = "OffScreen";
    lpSD->szFileName.assign(1, 'E');
    dt.nDTMemType = nDTMemType;
    dt.bTransmit = bTransmit == 1;
    // Each parentless surface takes the next vertex slot once, at its first creation.
    if (!bParent) dt.nVertexSlot = lpDTCon->nNextVertexSlot++;
  }
  // A surface with a parent records sizes only; its lpSurface stays null after the FreeBuffer
  // above.
  if (bParent) {
    lpSD->nWidth = lpSD->nTexWidth = nWidth;
    lpSD->nHeight = lpSD->nTexHeight = nHeight;
    lpSD->nMemType = nMemType;
    return TRUE;
  }
  int tw = nWidth, th = nHeight;
  DDTextureSize(&tw, &th);
  // A size beyond the device limits is only reported; creation still goes on.
  if (!DDCheckTextureSize(tw, th))
    ReportAndLogf("%s", Sjis("上記の理由でテクスチャの描画が失敗する可能性があります。(空)").c_str());
  // VIDEO_NORT is handled as VIDEO_RT here, so both make a render target.
  int nType = dt.nDTMemType == DTMEMORYTYPE_VIDEO_NORT ? DTMEMORYTYPE_VIDEO_RT : dt.nDTMemType;
  dt.bRenderTarget = nType == DTMEMORYTYPE_VIDEO_RT;
  dt.lpSurface = new cPixelBuffer;
  if (!dt.lpSurface->Create(lpDTCon->fmtTexture, tw, th)) {
    FreeBuffer(dt.lpSurface);
    // The failure is reported with a fixed code. Then the once-only box is shown and
    // PostCloseOnError is called on the main window.
    ReportAndLogf("D3DXCreateTexture Err hr = %x", 0x8007000Eu);
    ShowTextureFailure();
    PostCloseOnError(g_hWndMain);
    return FALSE;
  }
  dt.fmtDesc = lpDTCon->fmtTexture;
  dt.nDescWidth = tw;
  dt.nDescHeight = th;
  lpSD->nWidth = nWidth;
  lpSD->nHeight = nHeight;
  lpSD->nTexWidth = tw;
  lpSD->nTexHeight = th;
  lpSD->nMemType = nMemType;
  // Render targets start in the transmit colour. The clear is skipped when that colour converts to
  // raw 0, which a new buffer already holds.
  if (dt.bRenderTarget && ArgbToRaw(dt.lpSurface->Format(), lpDTCon->dwTransmitARGB) != 0)
    RasterClear(*dt.lpSurface, 0, 0, tw, th, lpDTCon->dwTransmitARGB);
  // The surface enters g_SurfaceList once; restores and repeat calls do not add it again.
  if (!bRestore && std::find(g_SurfaceList.begin(), g_SurfaceList.end(), lpSD) == g_SurfaceList.end())
    g_SurfaceList.push_back(lpSD);
  return TRUE;
}

BOOL DDCreateScratchSurface(DDSURFACEDATA* lpSD, int nWidth, int nHeight, BOOL bTransmit, int nMemType,
                            int nDTMemType) {
  if (!lpSD) return FALSE;
  // On DirectDraw the scratch surface is made with bFill false, so its pages are left unwritten.
  if (!lpDTCon) return CreateDDSurface(lpSD, nWidth, nHeight, bTransmit, nMemType, false);
  // On Direct3D this is an ordinary creation with no parent and no restore.
  return DDCreateSurface(lpSD, nWidth, nHeight, bTransmit, nMemType, nDTMemType, nullptr, 0);
}

namespace {

// CopyBitmap's work on a picture already decoded, so that a surface made
// from a file decodes it once.
BOOL CopyPicture(DDSURFACEDATA* lpSD, const DIBPICTURE& pic, const char* szFile, int nBpp, BOOL bPalMap,
                 int nMirrorWidth, int nMirrorHeight) {
  // Callers must have checked that lpDDS and its buffer exist; this dereferences both.
  cPixelBuffer& buf = *lpSD->lpDDS->lpSurface;
  buf.Prefault();
  // On an 8-bit surface a size mismatch is logged and TRUE is returned with nothing copied.
  if (nBpp == 8 && (pic.nWidth != buf.Width() || pic.nHeight != buf.Height())) {
    Logf("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", szFile, buf.Width(), buf.Height(), pic.nWidth, pic.nHeight);
    return TRUE;
  }
  int w = std::min(pic.nWidth, buf.Width()), h = std::min(pic.nHeight, buf.Height());
  const DDMASKSET& m = g_MaskSetA;
  // The exact colour as 0xRRGGBB, or 0 when there is no g_lpDDCon.
  uint32_t dwExact = g_lpDDCon ? TripleRgb(g_lpDDCon->rgbExact) : 0;
  const uint32_t* px = pic.vPixels.data();
  // Only the type of raw matters: it picks the row element type for CopyPictureRows.
  auto copy = [&](auto raw, auto conv) {
    CopyPictureRows<decltype(raw)>(buf, pic, w, h, nMirrorWidth, nMirrorHeight, conv);
  };
  if (buf.Format() == PF_INDEX8) {
    // 8-bit pictures copy their palette indices as they are; deeper pictures are mapped through
    // NearestPaletteIndex.
    if (pic.nBitCount == 8) copy(uint8_t{}, [&](size_t i) { return pic.vIndices[i]; });
    else copy(uint8_t{}, [&](size_t i) { return NearestPaletteIndex(px[i]); });
  } else if (buf.Format() == PF_RGB565 && pic.nBitCount >= 24) {
    copy(uint16_t{}, [&](size_t i) {
      const uint32_t c = px[i];
      // Pixels of the exact colour become the colour key itself.
      if (c == dwExact) return g_dwColorKey;
      uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
      // Each channel is scaled by truncation. With a field maximum of 31, red 255 gives 31 and red
      // 128 gives 128 * 31 / 255 = 15.
      uint32_t v = (r * m.dwRedMax / 255) << m.dwRedShift | (g * m.dwGreenMax / 255) << m.dwGreenShift |
                   (b * m.dwBlueMax / 255) << m.dwBlueShift;
      v &= 0xFFFF;
      // A colour that converts to the key by chance has its blue field moved by one: down when at
      // its maximum, otherwise up. Blue 31 becomes 30, and 0 becomes 1, so only exact-colour
      // pixels carry the key.
      if (v == g_dwColorKey) {
        uint32_t bf = (v >> m.dwBlueShift) & m.dwBlueMax;
        bf = bf == m.dwBlueMax ? bf - 1 : bf + 1;
        v = (v & ~(m.dwBlueMax << m.dwBlueShift)) | bf << m.dwBlueShift;
      }
      return v;
    });
  } else {
    // The system's own conversion of a picture onto the surface.
    switch (buf.Format()) {
      case PF_RGB565: copy(uint16_t{}, [&](size_t i) { return ArgbToRaw(PF_RGB565, 0xFF000000u | px[i]); }); break;
      case PF_ARGB1555: copy(uint16_t{}, [&](size_t i) { return ArgbToRaw(PF_ARGB1555, 0xFF000000u | px[i]); }); break;
      case PF_XRGB8888: copy(uint32_t{}, [&](size_t i) { return ArgbToRaw(PF_XRGB8888, 0xFF000000u | px[i]); }); break;
      case PF_ARGB8888: copy(uint32_t{}, [&](size_t i) { return ArgbToRaw(PF_ARGB8888, 0xFF000000u | px[i]); }); break;
      default: break;
    }
  }
  // The old map is replaced; without bPalMap any existing map is kept as it is.
  if (bPalMap) {
    delete lpSD->lpDDS->lpPalMap;
    lpSD->lpDDS->lpPalMap = BuildPalMap(buf);
  }
  return TRUE;
}

}  // namespace

BOOL CopyBitmap(DDSURFACEDATA* lpSD, const char* szFile, int nBpp, BOOL bPalMap, int nMirrorWidth, int nMirrorHeight) {
  // The surface must already exist. The file is decoded into a scratch picture, and a null name is
  // read as an empty one.
  if (!lpSD || !lpSD->lpDDS || !lpSD->lpDDS->lpSurface) return FALSE;
  cScratchPicture scratch;
  DIBPICTURE& pic = *scratch;
  if (!LoadBmpFile(szFile ? szFile : "", pic)) return FALSE;
  return CopyPicture(lpSD, pic, szFile, nBpp, bPalMap, nMirrorWidth, nMirrorHeight);
}

void DDMirrorCells(DDSURFACEDATA* lpSD, DDSURFACEDATA* lpSrcSD, int nMirrorWidth, int nMirrorHeight) {
  // Runs only on Direct3D, with cells mirrored by columns and nMirrorHeight 0.
  if (!lpDTCon || nMirrorWidth <= 0 || nMirrorHeight != 0 || !lpSD || !lpSrcSD) return;
  cPixelBuffer* buf = DDSurfacePixels(lpSD);
  if (!buf) return;
  // The whole buffer is cleared first, so the part past the last whole cell keeps the palette-zero
  // colour.
  RasterClear(*buf, 0, 0, buf->Width(), buf->Height(), lpDTCon->dwPalZeroColor);
  int nCells = lpSrcSD->nWidth / nMirrorWidth;
  for (int i = 0; i < nCells; ++i) {
    int cx = i * nMirrorWidth;
    // The source starts at the cell's right edge with a negative width, so the cell is drawn
    // reversed. With cells of 32, cell 1 fills 32..63 from source 64 with width -32.
    DDBltD3D(lpSD, cx, 0, nMirrorWidth, lpSrcSD->nHeight, lpSrcSD, cx + nMirrorWidth, 0, -nMirrorWidth,
             lpSrcSD->nHeight, 0);
  }
}

int DDCreateSurfaceFromFile(DDSURFACEDATA* lpSD, const char* szFileName, BOOL bTransmit, int nBpp, int nMemType,
                            int nDTMemType, DDSURFACEDATA* lpParentSD, BOOL bPalMap, int nMirrorWidth,
                            int nMirrorHeight, BOOL bRestore) {
  if (!lpSD) return DDSURF_CREATESURFACE_ERR;
  std::string name = szFileName ? szFileName : "";
  // The DirectDraw path loads the picture first, so the surface can be sized to it.
  if (!lpDTCon) {
    cScratchPicture scratch;
    DIBPICTURE& pic = *scratch;
    if (!LoadBmpFile(name, pic)) {
      Logf("%s", name.c_str());
      return DDSURF_LOADIMAGE_ERR;
    }
    // The picture covers the whole surface: a fill before it would only be
    // written over.
    if (!CreateDDSurface(lpSD, pic.nWidth, pic.nHeight, bTransmit, nMemType, false))
      return DDSURF_CREATESURFACE_ERR;
    if (!lpSD->lpDDS->lpSurface ||
        !CopyPicture(lpSD, pic, name.c_str(), nBpp, bPalMap, nMirrorWidth, nMirrorHeight))
      return DDSURF_LOADIMAGE_ERR;
    lpSD->nMirrorWidth = nMirrorWidth;
    lpSD->nMirrorHeight = nMirrorHeight;
    lpSD->nWidth = lpSD->nTexWidth = pic.nWidth;
    lpSD->nHeight = lpSD->nTexHeight = pic.nHeight;
    lpSD->szFileName = name;
    return 0;
  }

  // Same record handling as DDCreateSurface: a given parent sticks, and a restore keeps the first
  // creation's settings and vertex slot.
  if (lpParentSD) lpSD->lpParentSD = lpParentSD;
  bool bParent = lpSD->lpParentSD != nullptr;
  if (!lpSD->lpDT) lpSD->lpDT = new DDTEXTUREDATA;
  DDTEXTUREDATA& dt = *lpSD->lpDT;
  FreeBuffer(dt.lpSurface);
  if (!bRestore) {
    lpSD->szSurfaceType = "OffScreenFromFile";
    lpSD->szFileName = name;
    dt.nDTMemType = nDTMemType;
    dt.bTransmit = bTransmit == 1;
    if (!bParent) dt.nVertexSlot = lpDTCon->nNextVertexSlot++;
  }
  cScratchPicture scratch;
  DIBPICTURE& pic = *scratch;
  if (!LoadBmpFile(name, pic)) {
    // A failed load with an empty name returns the error without a report.
    if (!name.empty()) ReportAndLogf("LoadImage Err %s", name.c_str());
    return DDSURF_LOADIMAGE_ERR;
  }
  lpSD->nMirrorWidth = nMirrorWidth;
  lpSD->nMirrorHeight = nMirrorHeight;
  lpSD->nMemType = nMemType;
  if (bParent) {
    // A surface standing for its parent has no texture of its own.
    lpSD->nWidth = lpSD->nTexWidth = pic.nWidth;
    lpSD->nHeight = lpSD->nTexHeight = pic.nHeight;
    return 0;
  }
  int tw = pic.nWidth, th = pic.nHeight;
  DDTextureSize(&tw, &th);
  if (!DDCheckTextureSize(tw, th))
    ReportAndLogf(Sjis("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)").c_str(), name.c_str());
  // At 16 bits the key is the exact colour; otherwise it is the transmit colour.
  uint32_t dwKey = TripleRgb(nBpp == 16 ? lpDTCon->rgbExact : lpDTCon->rgbTransmit);
  // Surfaces from files are never render targets: VIDEO_NORT is logged and changed, and
  // bRenderTarget is cleared in every case.
  if (dt.nDTMemType == DTMEMORYTYPE_VIDEO_NORT) {
    Logf("DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORT");
    dt.nDTMemType = DTMEMORYTYPE_VIDEO_RT;
  }
  dt.bRenderTarget = 0;
  dt.lpSurface = new cPixelBuffer;
  if (!dt.lpSurface->Create(lpDTCon->fmtTexture, tw, th)) {
    FreeBuffer(dt.lpSurface);
    ReportAndLogf(Sjis("テクスチャの作成に失敗。(%s)").c_str(), name.c_str());
    ShowTextureFailure();
    return DDSURF_TEXTURE_ERR;
  }
  FillTextureFromPicture(*dt.lpSurface, pic, dwKey);
  dt.fmtDesc = lpDTCon->fmtTexture;
  dt.nDescWidth = tw;
  dt.nDescHeight = th;
  lpSD->nWidth = pic.nWidth;
  lpSD->nHeight = pic.nHeight;
  lpSD->nTexWidth = tw;
  lpSD->nTexHeight = th;
  // For column mirroring, a temporary system-memory texture with the same pixels is the source.
  // DDMirrorCells redraws lpSD from it, and the temporary is released afterwards.
  if (nMirrorWidth > 0 && nMirrorHeight == 0) {
    DDSURFACEDATA tmp;
    tmp.lpDT = new DDTEXTUREDATA;
    tmp.lpDT->nDTMemType = DTMEMORYTYPE_SYSTEM;
    tmp.lpDT->lpSurface = new cPixelBuffer(lpDTCon->fmtTexture, tw, th);
    FillTextureFromPicture(*tmp.lpDT->lpSurface, pic, dwKey);
    tmp.nWidth = pic.nWidth;
    tmp.nHeight = pic.nHeight;
    tmp.nTexWidth = tw;
    tmp.nTexHeight = th;
    DDMirrorCells(lpSD, &tmp, nMirrorWidth, nMirrorHeight);
    DDReleaseSurfaceData(&tmp);
  }
  if (!bRestore && std::find(g_SurfaceList.begin(), g_SurfaceList.end(), lpSD) == g_SurfaceList.end())
    g_SurfaceList.push_back(lpSD);
  delete dt.lpPalMap;
  // No palette map is built for 8-bit. Otherwise the map comes from the final texture, after any
  // mirroring.
  dt.lpPalMap = (bPalMap && nBpp != 8) ? BuildPalMap(*dt.lpSurface) : nullptr;
  return 0;
}

// Logs and returns FALSE only for the three named codes; any other code, 0 included, returns TRUE
// without logging.
BOOL DDSurfaceErrorName(int nCode) {
  const char* name = nullptr;
  switch (nCode) {
    case DDSURF_CREATESURFACE_ERR: name = "CREATESURFACE_ERR"; break;
    case DDSURF_LOADIMAGE_ERR: name = "LOADIMAGE_ERR"; break;
    case DDSURF_SETCOLORKEY_ERR: name = "SETCOLORKEY_ERR"; break;
    default: return TRUE;
  }
  Logf("%s", name);
  return FALSE;
}

bool DDLoadSurfaceList(DDSURFACEDATA* lpSDArray, const int* lpIndex, int nCount) {
  const DDDISPLAYSETTINGS& s = g_DDDisplay;
  // With either array null, the call succeeds only when there is nothing to load.
  if (!lpSDArray || !lpIndex) return nCount <= 0;
  for (int k = 0; k < nCount; ++k) {
    int i = lpIndex[k];
    // A bad index stops the list at that point; surfaces loaded before it stay loaded.
    if (!s.lpInfoTable || i < 0 || i >= s.nInfoCount) {
      ReportAndLogf("DDLoadSurfaceList index %d", i);
      return false;
    }
    DDSURFACEDATA* lpSD = &lpSDArray[i];
    const DDSURFACEINFO& info = s.lpInfoTable[i];
    // Each slot is released before it is made again, so a list can be loaded over surfaces already
    // present.
    DDReleaseSurface(lpSD);
    if (info.szFileName != "E") {
      int r = DDCreateSurfaceFromFile(lpSD, info.szFileName.c_str(), info.bTransmit, s.nBpp, info.nMemType,
                                      info.nDTMemType, info.lpParentSD, info.bPalMap, info.nMirrorWidth,
                                      info.nMirrorHeight, 0);
      // A box appears only for failures DDSurfaceErrorName recognises, and only when the entry
      // lacks bNoError.
      if (!DDSurfaceErrorName(r) && !info.bNoError) {
        std::string text;
        FormatString(text, Sjis("%s の読み込みに失敗！").c_str(), info.szFileName.c_str());
        ErrorBox(text);
        return false;
      }
    } else {
      if (!DDCreateSurface(lpSD, info.nWidth, info.nHeight, info.bTransmit, info.nMemType, info.nDTMemType,
                           info.lpParentSD, 0) &&
          !info.bNoError) {
        // A failed empty surface is reported as running out of memory.
        ReportOutOfMemory();
        return false;
      }
    }
  }
  return true;
}

namespace {

// A vector or a list of surfaces and their descriptions.
template <class SURFACES, class INFOS>
bool AddSurfaceTo(SURFACES& sds, INFOS& infos, int nWidth, int nHeight, BOOL bTransmit, int nMemType,
                  int nDTMemType, DDSURFACEDATA* lpParentSD) {
  // The records are added before creation, and the creation result is not checked, so the entry
  // stays and true is returned even when creation fails.
  sds.emplace_back();
  DDSURFACEINFO info;
  info.bTransmit = bTransmit;
  info.nMemType = nMemType;
  info.nDTMemType = nDTMemType;
  info.lpParentSD = lpParentSD;
  infos.push_back(info);
  DDCreateSurface(&sds.back(), nWidth, nHeight, bTransmit, nMemType, nDTMemType, lpParentSD, 0);
  return true;
}

}  // namespace

bool DDAddSurface(std::vector<DDSURFACEDATA>& vSD, std::vector<DDSURFACEINFO>& vInfo, int nWidth, int nHeight,
                  BOOL bTransmit, int nMemType, int nDTMemType, DDSURFACEDATA* lpParentSD) {
  return AddSurfaceTo(vSD, vInfo, nWidth, nHeight, bTransmit, nMemType, nDTMemType, lpParentSD);
}

bool DDAddSurfaceToList(std::list<DDSURFACEDATA>& lstSD, std::list<DDSURFACEINFO>& lstInfo, int nWidth, int nHeight,
                        BOOL bTransmit, int nMemType, int nDTMemType, DDSURFACEDATA* lpParentSD) {
  return AddSurfaceTo(lstSD, lstInfo, nWidth, nHeight, bTransmit, nMemType, nDTMemType, lpParentSD);
}

// Walks both lists in step, so the description erased is the one at the surface's position. A
// surface not found in the list is not released, and FALSE is returned.
BOOL DDRemoveSurface(std::list<DDSURFACEDATA>& lstSD, std::list<DDSURFACEINFO>& lstInfo, DDSURFACEDATA* lpSD) {
  auto itInfo = lstInfo.begin();
  for (auto it = lstSD.begin(); it != lstSD.end(); ++it) {
    if (&*it == lpSD) {
      DDReleaseSurface(lpSD);
      lstSD.erase(it);
      if (itInfo != lstInfo.end()) lstInfo.erase(itInfo);
      return TRUE;
    }
    if (itInfo != lstInfo.end()) ++itInfo;
  }
  return FALSE;
}

// Handles a record holding either path's data or both. A second call finds both records null, and
// only the list removal runs.
void DDReleaseSurfaceData(DDSURFACEDATA* lpSD) {
  if (!lpSD) return;
  if (lpSD->lpDT) {
    FreeBuffer(lpSD->lpDT->lpSurface);
    FreeBuffer(lpSD->lpDT->lpSystemSurface);
    delete lpSD->lpDT->lpPalMap;
    delete lpSD->lpDT;
    lpSD->lpDT = nullptr;
  }
  // The list holds addresses; records kept in vectors may have moved, so the
  // node is found by address, never by reading other records.
  g_SurfaceList.remove(lpSD);
  if (lpSD->lpDDS) {
    FreeBuffer(lpSD->lpDDS->lpSurface);
    delete lpSD->lpDDS->lpPalMap;
    delete lpSD->lpDDS;
    lpSD->lpDDS = nullptr;
  }
}

void DDReleaseSurface(DDSURFACEDATA* lpSD) { DDReleaseSurfaceData(lpSD); }

void DDReleaseSurfaceVector(std::vector<DDSURFACEDATA>& vSD) {
  // Records stay in the vector with their data pointers nulled; removing them is left to the
  // caller.
  for (auto& sd : vSD) DDReleaseSurface(&sd);
}

// Without decoding, Direct3D returns TRUE. A failed load sets *lpTooBig to 0 and returns FALSE.
BOOL DDBitmapFits(BOOL* lpTooBig, const char* szFile, int nMaxW, int nMaxH) {
  if (lpDTCon) return TRUE;
  cScratchPicture scratch;
  DIBPICTURE& pic = *scratch;
  if (!LoadBmpFile(szFile ? szFile : "", pic)) {
    if (lpTooBig) *lpTooBig = 0;
    return FALSE;
  }
  if (lpTooBig) *lpTooBig = (pic.nWidth > nMaxW || pic.nHeight > nMaxH) ? 1 : 0;
  return TRUE;
}

BOOL DDReloadBitmap(DDSURFACEDATA* lpSD, int nBpp) {
  if (lpDTCon) return TRUE;
  if (!lpSD || !lpSD->lpDDS) return FALSE;
  // Reloads from the stored name and mirror sizes. A palette map is rebuilt only when the surface
  // has one now.
  return CopyBitmap(lpSD, lpSD->szFileName.c_str(), nBpp, lpSD->lpDDS->lpPalMap != nullptr, lpSD->nMirrorWidth,
                    lpSD->nMirrorHeight);
}

/*
 * Draws into cPixelBuffer surfaces in software. Textured or flat quads and spans pass through one
 * fixed-function texture stage (StageColor) and are then blended by source alpha in the
 * destination's format; clears, keyed copies and the pixel-path copy write raw values directly.
 * RasterQuad clips to the target and to a band of rows, maps each target column and row to a texel
 * by nearest sampling with wrap-around, and picks a shortcut (StageShortcut) that skips the stage
 * where it would leave the texel unchanged. cQuadGroup makes that choice once for many quads
 * sharing one source and stage. RasterQuad's scratch rows are thread_local and kept between calls
 * on the same thread.
 */
#include "media/graphics/dd_raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/graphics/dd_blend32.h"

namespace {

// Floor division for a positive divisor.
inline long long FloorDiv(long long a, long long b) {
  // C++ division truncates toward zero, so a negative a that does not divide evenly is moved down
  // one: -7 / 2 gives -3, then -4.
  long long q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}
// Reduces v into 0..n-1 even when v is negative, e.g. Wrap(-1, 5) is 4; n must be positive, since
// % by zero is undefined.
inline int Wrap(long long v, int n) {
  long long m = v % n;
  return static_cast<int>(m < 0 ? m + n : m);
}

// Products of two 0..255 values rounded to the nearest 0..255.
inline int Mul255(int a, int b) { return (a * b + 127) / 255; }
inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Shift 24 gives alpha, 16 red, 8 green and 0 blue.
inline int Chan(uint32_t c, int nShift) { return static_cast<int>((c >> nShift) & 0xFF); }

// The three ARGB colours a stage argument can name: the texel, the diffuse colour and the texture
// factor.
struct STAGEINPUT {
  uint32_t tex, diff, tf;
};

// Only the low four bits pick the source; any code other than texture or factor reads the diffuse
// colour.
uint32_t ArgValue(DWORD dwArg, const STAGEINPUT& in) {
  uint32_t v;
  switch (dwArg & 0x0F) {
    case DDTA_TEXTURE: v = in.tex; break;
    case DDTA_TFACTOR: v = in.tf; break;
    default: v = in.diff; break;  // at stage 0 the current colour is the diffuse one
  }
  // Replication comes before the complement, so together they give 255 minus alpha in every byte:
  // alpha 0x80 becomes 0x80808080, then 0x7F7F7F7F.
  if (dwArg & DDTA_ALPHAREPLICATE) {
    uint32_t a = v >> 24;
    v = a << 24 | a << 16 | a << 8 | a;
  }
  if (dwArg & DDTA_COMPLEMENT) v = ~v;
  return v;
}

// One channel of a stage operation. c1, c2: the arguments' channel; cd: the
// diffuse (current) channel; a1: arg1's alpha; ad, at, af: the alpha of the
// diffuse colour, the texel and the texture factor.
int ChannelOp(DWORD op, int c1, int c2, int cd, int a1, int ad, int at, int af) {
  switch (op) {
    case DDTOP_DISABLE: return cd;
    case DDTOP_SELECTARG1: return c1;
    case DDTOP_SELECTARG2: return c2;
    case DDTOP_MODULATE: return Mul255(c1, c2);
    // The product is rounded before it is doubled, so 200 and 200 give 157, then 314, which is
    // clamped to 255.
    case DDTOP_MODULATE2X: return Clamp255(2 * Mul255(c1, c2));
    case DDTOP_MODULATE4X: return Clamp255(4 * Mul255(c1, c2));
    case DDTOP_ADD: return Clamp255(c1 + c2);
    // 128 stands for zero: 100 and 100 give 72.
    case DDTOP_ADDSIGNED: return Clamp255(c1 + c2 - 128);
    case DDTOP_ADDSIGNED2X: return Clamp255(2 * (c1 + c2 - 128));
    case DDTOP_SUBTRACT: return Clamp255(c1 - c2);
    case DDTOP_ADDSMOOTH: return Clamp255(c1 + c2 - Mul255(c1, c2));
    case DDTOP_BLENDDIFFUSEALPHA:
    // No clamp is needed, because Mul255(255, a) equals a, so the two terms add up to at most a +
    // (255 - a) = 255. Current and diffuse alpha are the same at stage 0. With c1 200, c2 100 and
    // alpha 64, the sum is 50 + 75 = 125.
    case DDTOP_BLENDCURRENTALPHA: return Mul255(c1, ad) + Mul255(c2, 255 - ad);
    case DDTOP_BLENDTEXTUREALPHA: return Mul255(c1, at) + Mul255(c2, 255 - at);
    case DDTOP_BLENDFACTORALPHA: return Mul255(c1, af) + Mul255(c2, 255 - af);
    case DDTOP_BLENDTEXTUREALPHAPM: return Clamp255(c1 + Mul255(c2, 255 - at));
    case DDTOP_MODULATEALPHA_ADDCOLOR: return Clamp255(c1 + Mul255(a1, c2));
    case DDTOP_MODULATECOLOR_ADDALPHA: return Clamp255(Mul255(c1, c2) + a1);
    case DDTOP_MODULATEINVALPHA_ADDCOLOR: return Clamp255(Mul255(255 - a1, c2) + c1);
    case DDTOP_MODULATEINVCOLOR_ADDALPHA: return Clamp255(Mul255(255 - c1, c2) + a1);
    case DDTOP_MULTIPLYADD: return Clamp255(cd + Mul255(c1, c2));
    // The diffuse channel is the weight, so each channel lerps with its own factor.
    case DDTOP_LERP: return Mul255(cd, c1) + Mul255(255 - cd, c2);
    // Premodulation and bump mapping act on the next stage, which is off.
    case DDTOP_PREMODULATE:
    case DDTOP_BUMPENVMAP:
    case DDTOP_BUMPENVMAPLUMINANCE: return c1;
    // Codes no device knows fall back to the default operation.
    default: return Mul255(c1, c2);
  }
}

// Colour and alpha run as separate operations, each with its own two arguments, and the results
// are joined at the end.
uint32_t StageColor(const DDSTAGESTATE& st, const STAGEINPUT& in) {
  uint32_t c1 = ArgValue(st.dwColorArg1, in), c2 = ArgValue(st.dwColorArg2, in);
  int ad = Chan(in.diff, 24), at = Chan(in.tex, 24), af = Chan(in.tf, 24);
  uint32_t rgb;
  if (st.dwColorOp == DDTOP_DOTPRODUCT3) {
    int dot = 0;
    // Each channel is biased by 128, so equal full-white arguments give 3 x 127 x 127 = 48387,
    // then 48387 x 4 / 255 = 759, clamped to 255.
    for (int s = 0; s <= 16; s += 8) dot += (Chan(c1, s) - 128) * (Chan(c2, s) - 128);
    int v = Clamp255(dot * 4 / 255);
    // The dot product fills all four bytes, alpha included, and returns before the alpha operation
    // is looked at.
    return static_cast<uint32_t>(v) * 0x01010101u;
  } else {
    int a1 = Chan(c1, 24);
    rgb = 0;
    for (int s = 0; s <= 16; s += 8) {
      int v = ChannelOp(st.dwColorOp, Chan(c1, s), Chan(c2, s), Chan(in.diff, s), a1, ad, at, af);
      rgb |= static_cast<uint32_t>(v) << s;
    }
  }
  DWORD aop = st.dwAlphaOp;
  // The operations that only exist for colour select arg1 for alpha.
  if ((aop >= DDTOP_MODULATEALPHA_ADDCOLOR && aop <= DDTOP_MODULATEINVCOLOR_ADDALPHA) || aop == DDTOP_DOTPRODUCT3)
    aop = DDTOP_SELECTARG1;
  uint32_t a1v = ArgValue(st.dwAlphaArg1, in), a2v = ArgValue(st.dwAlphaArg2, in);
  // Arg1's alpha serves both as the first operand and as a1, and the diffuse alpha stands in for
  // the current channel.
  int a = ChannelOp(aop, Chan(a1v, 24), Chan(a2v, 24), ad, Chan(a1v, 24), ad, at, af);
  return static_cast<uint32_t>(a) << 24 | rgb;
}

// What stage 0 does to a texel in the common cases: hands it on unchanged,
// or hands on its colour with alpha 0xFF (an opaque copy).
enum eStageShortcut { STAGE_GENERAL, STAGE_IDENTITY, STAGE_OPAQUE };
// Only bare argument codes match, so a complement or replicate flag falls to STAGE_GENERAL.
// Modulating by diffuse counts as identity only when diffuse is white, since Mul255(c, 255) is c:
// diffuse 0xFFFFFFFF with both operations set to modulate is identity, while 0x80FFFFFF makes the
// alpha test fail.
eStageShortcut StageShortcut(const DDSTAGESTATE& st, DWORD dwDiffuse) {
  bool bColor = (st.dwColorOp == DDTOP_SELECTARG1 && st.dwColorArg1 == DDTA_TEXTURE) ||
                (st.dwColorOp == DDTOP_MODULATE && st.dwColorArg1 == DDTA_TEXTURE && st.dwColorArg2 == DDTA_DIFFUSE &&
                 (dwDiffuse & 0x00FFFFFFu) == 0x00FFFFFFu);
  if (!bColor) return STAGE_GENERAL;
  bool bAlpha = (st.dwAlphaOp == DDTOP_SELECTARG1 && st.dwAlphaArg1 == DDTA_TEXTURE) ||
                (st.dwAlphaOp == DDTOP_MODULATE && st.dwAlphaArg1 == DDTA_TEXTURE && st.dwAlphaArg2 == DDTA_DIFFUSE &&
                 (dwDiffuse >> 24) == 0xFF);
  if (bAlpha) return STAGE_IDENTITY;
  // DISABLE returns the diffuse alpha, so all three forms give 0xFF when the diffuse alpha is
  // 0xFF.
  bool bOpaque = (dwDiffuse >> 24) == 0xFF &&
                 (st.dwAlphaOp == DDTOP_DISABLE || (st.dwAlphaOp == DDTOP_SELECTARG2 && st.dwAlphaArg2 == DDTA_DIFFUSE) ||
                  (st.dwAlphaOp == DDTOP_SELECTARG1 && st.dwAlphaArg1 == DDTA_DIFFUSE));
  return bOpaque ? STAGE_OPAQUE : STAGE_GENERAL;
}

// Source-alpha blending of a row of ARGB values into a destination row.
template <ePixelFormat FMT>
void BlendRow(uint8_t* pDstRow, int x0, const uint32_t* src, int n) {
  if constexpr (FMT == PF_XRGB8888 || FMT == PF_ARGB8888) {
    // A single row is blended as a rectangle one row high; the pitches of 0 are never stepped.
    BlendRect32(pDstRow + static_cast<size_t>(x0) * 4, 0, reinterpret_cast<const uint8_t*>(src), 0, n, 1);
  } else if constexpr (FMT == PF_RGB565 || FMT == PF_ARGB1555) {
    uint16_t* d = reinterpret_cast<uint16_t*>(pDstRow) + x0;
    for (int i = 0; i < n; ++i) {
      uint32_t s = src[i];
      uint32_t a = s >> 24;
      // Opaque texels overwrite and zero-alpha texels are skipped; only the rest read the
      // destination back into ARGB to blend.
      if (a == 0xFF) d[i] = static_cast<uint16_t>(ArgbToRaw(FMT, s));
      else if (a != 0) d[i] = static_cast<uint16_t>(ArgbToRaw(FMT, BlendArgb(s, RawToArgb(FMT, d[i]))));
    }
  } else {
    // Index pixels are not blended: any nonzero alpha writes the low byte, which holds the index
    // that RawToArgb put in blue.
    uint8_t* d = pDstRow + x0;
    for (int i = 0; i < n; ++i)
      if (src[i] >> 24) d[i] = static_cast<uint8_t>(src[i]);
  }
}

typedef void (*BLENDROWFUNC)(uint8_t*, int, const uint32_t*, int);
BLENDROWFUNC BlendRowFor(ePixelFormat fmt) {
  switch (fmt) {
    case PF_RGB565: return BlendRow<PF_RGB565>;
    case PF_ARGB1555: return BlendRow<PF_ARGB1555>;
    case PF_XRGB8888: return BlendRow<PF_XRGB8888>;
    case PF_ARGB8888: return BlendRow<PF_ARGB8888>;
    // PF_INDEX8 and any unknown format take the index path.
    default: return BlendRow<PF_INDEX8>;
  }
}

// Reads texels of one source row into ARGB values.
void GatherRow(const cPixelBuffer& src, int ty, const int* cols, int n, uint32_t* out) {
  // Every texel comes out as ARGB: XRGB8888's top byte is replaced by 0xFF, and an index comes out
  // in the blue byte with alpha 0xFF.
  switch (src.Format()) {
    case PF_ARGB8888: {
      const uint32_t* s = src.Row<uint32_t>(ty);
      for (int i = 0; i < n; ++i) out[i] = s[cols[i]];
      break;
    }
    case PF_XRGB8888: {
      const uint32_t* s = src.Row<uint32_t>(ty);
      for (int i = 0; i < n; ++i) out[i] = s[cols[i]] | 0xFF000000u;
      break;
    }
    case PF_RGB565:
    case PF_ARGB1555: {
      const uint16_t* s = src.Row<uint16_t>(ty);
      for (int i = 0; i < n; ++i) out[i] = RawToArgb(src.Format(), s[cols[i]]);
      break;
    }
    default: {
      const uint8_t* s = src.Row<uint8_t>(ty);
      for (int i = 0; i < n; ++i) out[i] = RawToArgb(PF_INDEX8, s[cols[i]]);
      break;
    }
  }
}

}  // namespace

void RasterQuad(cPixelBuffer& dst, int x, int y, int w, int h, const cPixelBuffer* lpSrc, int sx, int sy, int sw,
                int sh, DWORD dwDiffuse, const DDSTAGESTATE& st, int nRowTop, int nRowBottom) {
  if (w <= 0 || h <= 0 || dst.Format() == PF_NONE) return;
  // Rows are also limited to the band from nRowTop up to nRowBottom. The right and bottom edges
  // are summed in long long so that x + w cannot overflow int.
  int x0 = std::max(x, 0), y0 = std::max({y, 0, nRowTop});
  int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, dst.Width()));
  int y1 = static_cast<int>(std::min<long long>({static_cast<long long>(y) + h, dst.Height(), nRowBottom}));
  if (x0 >= x1 || y0 >= y1) return;
  int n = x1 - x0;
  bool bTexture = lpSrc && lpSrc->Format() != PF_NONE;
  // Scratch rows of the drawing thread, kept between quads.
  thread_local std::vector<int> cols;
  thread_local std::vector<uint32_t> row;
  if (cols.size() < static_cast<size_t>(n)) cols.resize(static_cast<size_t>(n));
  if (row.size() < static_cast<size_t>(n)) row.resize(static_cast<size_t>(n));
  bool bContiguous = false;
  if (bTexture) {
    int nTexW = lpSrc->Width();
    // At the same width with the run inside the texture, columns are consecutive and need no wrap.
    if (sw == w && sx + (x0 - x) >= 0 && sx + (x1 - x) <= nTexW) {
      for (int i = 0; i < n; ++i) cols[i] = sx + (x0 - x) + i;
    } else {
      for (int i = 0; i < n; ++i) {
        long long c = x0 + i - x;
        // Samples the texel under each target pixel's centre: with w 4 and sw 2, the columns are
        // 0, 0, 1, 1.
        cols[i] = Wrap(sx + FloorDiv((2 * c + 1) * sw, 2LL * w), nTexW);
      }
    }
    // Only ARGB8888 texels can be read in place without conversion, and a wrap in the middle of
    // the run would break the consecutive-column test.
    bContiguous = lpSrc->Format() == PF_ARGB8888 && cols[n - 1] - cols[0] == n - 1 && sw == w;
  }
  eStageShortcut shortcut = bTexture ? StageShortcut(st, dwDiffuse) : STAGE_GENERAL;
  bool bIdentity = shortcut == STAGE_IDENTITY;
  // With no stage work, no scaling and the rows inside the texture, the whole rectangle goes to
  // BlendRect32 in one call.
  if (bIdentity && bContiguous && PixelFormatBits(dst.Format()) == 32 && sh == h) {
    int ty0 = sy + (y0 - y);
    if (ty0 >= 0 && ty0 + (y1 - y0) <= lpSrc->Height()) {
      size_t nDstPitch = static_cast<size_t>(dst.Pitch()) * 4, nSrcPitch = static_cast<size_t>(lpSrc->Pitch()) * 4;
      BlendRect32(dst.RowBytes(y0) + static_cast<size_t>(x0) * 4, nDstPitch,
                  lpSrc->RowBytes(ty0) + static_cast<size_t>(cols[0]) * 4, nSrcPitch, n, y1 - y0);
      return;
    }
  }
  if (!bTexture) {
    // Without a texture every pixel of the quad gets the same colour.
    uint32_t c = StageColor(st, STAGEINPUT{0, dwDiffuse, st.dwTextureFactor});
    // Alpha 0 draws nothing; alpha 0xFF becomes a plain fill in the target's raw format.
    if ((c >> 24) == 0) return;
    if ((c >> 24) == 0xFF) {
      dst.FillRaw(x0, y0, n, y1 - y0, ArgbToRaw(dst.Format(), c));
      return;
    }
    std::fill(row.begin(), row.begin() + n, c);
    BLENDROWFUNC blendFill = BlendRowFor(dst.Format());
    for (int yy = y0; yy < y1; ++yy) blendFill(dst.RowBytes(yy), x0, row.data(), n);
    return;
  }
  BLENDROWFUNC blend = BlendRowFor(dst.Format());
  for (int yy = y0; yy < y1; ++yy) {
    const uint32_t* texels = row.data();
    if (bTexture) {
      long long r = yy - y;
      // Rows use the same centre sampling as columns.
      int ty = sh == h ? sy + static_cast<int>(r) : static_cast<int>(sy + FloorDiv((2 * r + 1) * sh, 2LL * h));
      if (ty < 0 || ty >= lpSrc->Height()) ty = Wrap(ty, lpSrc->Height());
      // The texture row is read in place; this holds only for the identity shortcut, since the
      // other paths write the results into row.
      if (bContiguous && bIdentity) texels = lpSrc->Row<uint32_t>(ty) + cols[0];
      else GatherRow(*lpSrc, ty, cols.data(), n, row.data());
    } else {
      std::fill(row.begin(), row.begin() + n, 0u);
    }
    if (shortcut == STAGE_OPAQUE) {
      // Writes element by element into row, which may be the same array as texels; each element is
      // read before it is written.
      for (int i = 0; i < n; ++i) row[static_cast<size_t>(i)] = texels[i] | 0xFF000000u;
      texels = row.data();
    } else if (!bIdentity) {
      for (int i = 0; i < n; ++i) {
        STAGEINPUT in{texels[i], dwDiffuse, st.dwTextureFactor};
        row[static_cast<size_t>(i)] = StageColor(st, in);
      }
      texels = row.data();
    }
    blend(dst.RowBytes(yy), x0, texels, n);
  }
}

// The choice depends only on the source and destination formats, the diffuse colour and the stage,
// so it is made once. dst and lpSrc must outlive the group.
cQuadGroup::cQuadGroup(cPixelBuffer& dst, const cPixelBuffer* lpSrc, DWORD dwDiffuse, const DDSTAGESTATE& st)
    : m_Dst(dst), m_lpSrc(lpSrc), m_dwDiffuse(dwDiffuse), m_St(st) {
  m_bStraight32 = lpSrc && lpSrc->Format() == PF_ARGB8888 && PixelFormatBits(dst.Format()) == 32 &&
                  StageShortcut(st, dwDiffuse) == STAGE_IDENTITY;
}

void cQuadGroup::Draw(int x, int y, int w, int h, int sx, int sy, int sw, int sh, int nRowTop, int nRowBottom) const {
  // RasterQuad's own quickest way, without its set-up: the same cut to the
  // target and the band, the same test that the texels lie within the
  // texture, the same blend. Any other quad goes to RasterQuad.
  if (m_bStraight32 && sw == w && sh == h && w > 0 && h > 0) {
    const long long x0 = std::max(x, 0), y0 = std::max({y, 0, nRowTop});
    const long long x1 = std::min<long long>(static_cast<long long>(x) + w, m_Dst.Width());
    const long long y1 = std::min<long long>({static_cast<long long>(y) + h, m_Dst.Height(), nRowBottom});
    if (x0 >= x1 || y0 >= y1) return;
    const long long c0 = sx + (x0 - x), t0 = sy + (y0 - y);
    // Worked in long long so that adding a large offset cannot overflow.
    if (c0 >= 0 && c0 + (x1 - x0) <= m_lpSrc->Width() && t0 >= 0 && t0 + (y1 - y0) <= m_lpSrc->Height()) {
      BlendRect32(m_Dst.RowBytes(static_cast<int>(y0)) + static_cast<size_t>(x0) * 4,
                  static_cast<size_t>(m_Dst.Pitch()) * 4,
                  m_lpSrc->RowBytes(static_cast<int>(t0)) + static_cast<size_t>(c0) * 4,
                  static_cast<size_t>(m_lpSrc->Pitch()) * 4, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
      return;
    }
  }
  RasterQuad(m_Dst, x, y, w, h, m_lpSrc, sx, sy, sw, sh, m_dwDiffuse, m_St, nRowTop, nRowBottom);
}

// Draws only when the whole span lies inside the target, with no clipping. The caller's texels are
// overwritten with the stage's results.
void RasterSpan(cPixelBuffer& dst, int x0, int y, uint32_t* lpTexels, int n, DWORD dwDiffuse, const DDSTAGESTATE& st) {
  if (n <= 0 || y < 0 || y >= dst.Height() || x0 < 0 || x0 + n > dst.Width()) return;
  eStageShortcut shortcut = StageShortcut(st, dwDiffuse);
  if (shortcut == STAGE_OPAQUE) {
    for (int i = 0; i < n; ++i) lpTexels[i] |= 0xFF000000u;
  } else if (shortcut != STAGE_IDENTITY) {
    for (int i = 0; i < n; ++i) lpTexels[i] = StageColor(st, STAGEINPUT{lpTexels[i], dwDiffuse, st.dwTextureFactor});
  }
  BlendRowFor(dst.Format())(dst.RowBytes(y), x0, lpTexels, n);
}

void RasterClear(cPixelBuffer& dst, int x, int y, int w, int h, DWORD dwArgb) {
  // For example, 0xFF336699 in RGB565 becomes 6 << 11 | 25 << 5 | 19, which is 0x3333.
  dst.FillRaw(x, y, w, h, ArgbToRaw(dst.Format(), dwArgb));
}

// The value goes in as is; FillRaw keeps only the bytes a pixel holds.
void RasterClearRaw(cPixelBuffer& dst, int x, int y, int w, int h, DWORD dwRaw) { dst.FillRaw(x, y, w, h, dwRaw); }

namespace {

// Fields are read with setB's shifts and masks and repacked with setA's shifts. Green is doubled
// to widen five bits to six, leaving its low bit clear: 31 becomes 62.
inline uint32_t To565(uint32_t p, const DDMASKSET& a, const DDMASKSET& b) {
  uint32_t r = (p >> b.dwRedShift) & b.dwRedMax;
  uint32_t g = ((p >> b.dwGreenShift) & b.dwGreenMax) << 1;
  uint32_t bl = (p >> b.dwBlueShift) & b.dwBlueMax;
  return r << a.dwRedShift | g << a.dwGreenShift | bl << a.dwBlueShift;
}

inline bool IsPixelPathTransparent(int nBytes, uint32_t p) {
  // 0xA000 rather than the alpha bit alone: a texel with the top red bit set
  // is drawn even when its alpha bit is clear, as the device driver did.
  return nBytes == 4 ? (p >> 24) == 0 : (p & 0xA000u) == 0;
}

}  // namespace

void PixelPathCopy(cPixelBuffer& dst, int x, int y, int w, int h, const cPixelBuffer& src, int sx, int sy, int sw,
                   int sh, DWORD dwFlags, bool b1555To565, const DDMASKSET& setA, const DDMASKSET& setB) {
  int nBytes = dst.BytesPerPixel();
  if ((nBytes != 2 && nBytes != 4) || src.BytesPerPixel() != nBytes || w <= 0 || h <= 0) return;
  int dw = dst.Width(), dh = dst.Height(), srcW = src.Width(), srcH = src.Height();
  // Transparency is tested only when dwFlags is 1, and on the value before conversion.
  auto put = [&](int dx, int dy, uint32_t p) {
    if (dwFlags == 1 && IsPixelPathTransparent(nBytes, p)) return;
    if (b1555To565) p = To565(p, setA, setB);
    dst.SetRaw(dx, dy, p);
  };
  if (w == sw && h == sh) {
    for (int r = 0; r < h; ++r) {
      int yy = y + r, syy = sy + r;
      if (yy < 0 || yy >= dh || syy < 0 || syy >= srcH) continue;
      // c0 keeps x + c and sx + c at or above zero, and c1 keeps both below their buffers' widths.
      int c0 = std::max({0, -x, -sx}), c1 = std::min({w, dw - x, srcW - sx});
      // A straight 32-bit copy is the only case that needs no per-pixel test.
      if (nBytes == 4 && dwFlags != 1 && !b1555To565 && c1 > c0) {
        std::memcpy(dst.Row<uint32_t>(yy) + x + c0, src.Row<uint32_t>(syy) + sx + c0,
                    static_cast<size_t>(c1 - c0) * 4);
        continue;
      }
      for (int c = c0; c < c1; ++c) put(x + c, yy, src.GetRaw(sx + c, syy));
    }
    return;
  }
  float xs = static_cast<float>(sw) / static_cast<float>(w);
  float ys = static_cast<float>(sh) / static_cast<float>(h);
  for (int r = 0; r < h; ++r) {
    int yy = y + r;
    if (yy < 0 || yy >= dh) continue;
    // The float ratio is truncated: with sh 2 and h 4, rows 0 and 1 read source row 0, and rows 2
    // and 3 read source row 1.
    int dy = static_cast<int>(static_cast<float>(r) * ys);
    if (sy + dy < 0 || sy + dy >= srcH) continue;
    for (int c = 0; c < w; ++c) {
      int xx = x + c;
      if (xx < 0 || xx >= dw) continue;
      int dx = static_cast<int>(static_cast<float>(c) * xs);
      if (sw >= 0) {
        if (dx < 0 || dx >= sw) continue;
      } else {
        // A negative width reads leftward from sx - 1: with sw -4 and w 4, columns 0 to 3 read sx
        // - 1 down to sx - 4.
        if (!(sw < dx && dx <= 0)) continue;
        dx -= 1;
      }
      if (sx + dx < 0 || sx + dx >= srcW) continue;
      put(xx, yy, src.GetRaw(sx + dx, sy + dy));
    }
  }
}

void KeyedCopy(cPixelBuffer& dst, int x, int y, int w, int h, const cPixelBuffer& src, int sx, int sy, int sw, int sh,
               bool bKey, uint32_t dwKey) {
  // Nothing is converted, so the two pixel sizes must match.
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || dst.BytesPerPixel() != src.BytesPerPixel()) return;
  // The callers clip; this guard only keeps a bad rectangle from writing
  // outside the buffers.
  if (x < 0 || y < 0 || x + w > dst.Width() || y + h > dst.Height() || sx < 0 || sy < 0 || sx + sw > src.Width() ||
      sy + sh > src.Height())
    return;
  int nBytes = dst.BytesPerPixel();
  if (w == sw && h == sh) {
    for (int r = 0; r < h; ++r) {
      uint8_t* d = dst.RowBytes(y + r) + static_cast<size_t>(x) * nBytes;
      const uint8_t* s = src.RowBytes(sy + r) + static_cast<size_t>(sx) * nBytes;
      if (!bKey) {
        std::memcpy(d, s, static_cast<size_t>(w) * nBytes);
      } else if (nBytes == 4) {
        uint32_t* d4 = reinterpret_cast<uint32_t*>(d);
        const uint32_t* s4 = reinterpret_cast<const uint32_t*>(s);
        for (int c = 0; c < w; ++c) {
          uint32_t p = s4[c];
          // The key is compared with the whole 32-bit value, top byte included.
          d4[c] = p == dwKey ? d4[c] : p;
        }
      } else if (nBytes == 2) {
        uint16_t* d2 = reinterpret_cast<uint16_t*>(d);
        const uint16_t* s2 = reinterpret_cast<const uint16_t*>(s);
        uint16_t k = static_cast<uint16_t>(dwKey);
        for (int c = 0; c < w; ++c)
          if (s2[c] != k) d2[c] = s2[c];
      } else {
        uint8_t k = static_cast<uint8_t>(dwKey);
        for (int c = 0; c < w; ++c)
          if (s[c] != k) d[c] = s[c];
      }
    }
    return;
  }
  // Columns are computed once for the quad rather than once for each row. The mapping truncates c
  // x sw / w, so with w 3 and sw 2 it reads 0, 0, 1, where RasterQuad's centre sampling gives 0,
  // 1, 1.
  std::vector<int> cols(static_cast<size_t>(w));
  for (int c = 0; c < w; ++c) cols[static_cast<size_t>(c)] = sx + static_cast<int>(static_cast<long long>(c) * sw / w);
  for (int r = 0; r < h; ++r) {
    int syy = sy + static_cast<int>(static_cast<long long>(r) * sh / h);
    for (int c = 0; c < w; ++c) {
      uint32_t p = src.GetRaw(cols[static_cast<size_t>(c)], syy);
      if (bKey && p == dwKey) continue;
      dst.SetRaw(x + c, y + r, p);
    }
  }
}

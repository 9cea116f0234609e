#include "media/graphics/dd_blend32.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define T4_BLEND32_AVX2 1
#else
#define T4_BLEND32_AVX2 0
#endif

namespace {

typedef void (*BLENDRECT32FUNC)(uint8_t*, size_t, const uint8_t*, size_t, int, int);

// The pixels past the last whole group of eight, one at a time.
inline void BlendTail(uint8_t* d, const uint8_t* s, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t sp, dp;
    std::memcpy(&sp, s + static_cast<size_t>(i) * 4, 4);
    std::memcpy(&dp, d + static_cast<size_t>(i) * 4, 4);
    dp = BlendArgb(sp, dp);
    std::memcpy(d + static_cast<size_t>(i) * 4, &dp, 4);
  }
}

// Eight pixels in sixteen 16-bit lanes: the low lane of each pixel holds
// its blue and red (the low bytes of its two halves), the high lane its
// green and alpha, each weighted by the pixel's alpha. Written on the
// compiler's vector types, which it turns into what the processor it is
// built for has (two SSE2 registers on any x86-64).
typedef uint16_t U16X16 __attribute__((vector_size(32)));
typedef uint32_t U32X8 __attribute__((vector_size(32)));

// What BlendArgb gives for each of eight pixels, d from s: the same
// products, the same rounding.
__attribute__((always_inline)) inline void Blend8(uint8_t* pDst, const uint8_t* pSrc) {
  U32X8 s, d;
  std::memcpy(&s, pSrc, sizeof s);
  std::memcpy(&d, pDst, sizeof d);
  const U16X16 s16 = reinterpret_cast<U16X16>(s), d16 = reinterpret_cast<U16X16>(d);
  const U16X16 sLo = s16 & 0xFF, sHi = s16 >> 8;
  const U16X16 dLo = d16 & 0xFF, dHi = d16 >> 8;
  // Each pixel's alpha in both its lanes (shifts, where a lane shuffle
  // would cost a processor without SSSE3 a trip through memory).
  const U32X8 a32 = s >> 24;
  const U16X16 a = reinterpret_cast<U16X16>(a32 | (a32 << 16));
  const U16X16 ia = 255 - a;
  U16X16 lo = sLo * a + dLo * ia + 128;
  U16X16 hi = sHi * a + dHi * ia + 128;
  lo = (lo + (lo >> 8)) >> 8;
  hi = (hi + (hi >> 8)) & 0xFF00;
  d = reinterpret_cast<U32X8>(lo | hi);
  std::memcpy(pDst, &d, sizeof d);
}

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The blend gives s exactly at alpha 255 and d exactly at alpha 0, so
// eight wholly transparent source pixels are passed over and eight wholly
// opaque ones copied; their alphas are looked at in plain words, beside
// the vector work.
void BlendRect32Portable(uint8_t* db, size_t nDstPitch, const uint8_t* sb, size_t nSrcPitch, int n, int nRows) {
  constexpr uint64_t kAlphas = 0xFF000000FF000000u;
  for (int r = 0; r < nRows; ++r, db += nDstPitch, sb += nSrcPitch) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      const uint8_t* s = sb + static_cast<size_t>(i) * 4;
      uint8_t* d = db + static_cast<size_t>(i) * 4;
      const uint64_t w0 = Load64(s), w1 = Load64(s + 8), w2 = Load64(s + 16), w3 = Load64(s + 24);
      if (((w0 | w1 | w2 | w3) & kAlphas) == 0) continue;
      if (((w0 & w1 & w2 & w3) & kAlphas) == kAlphas) {
        std::memcpy(d, s, 32);
        continue;
      }
      Blend8(d, s);
    }
    BlendTail(db + static_cast<size_t>(i) * 4, sb + static_cast<size_t>(i) * 4, n - i);
  }
}

#if T4_BLEND32_AVX2
// Keeps v in a register as a value the compiler cannot see into. A
// constant it can see, it builds again inside the loop when registers run
// short (a broadcast from a scalar register, on the shuffle unit that the
// blend's unpacks and pack already keep busy); this one stays in its
// register, or at worst is read back from the stack.
__attribute__((target("avx2"), always_inline)) inline void KeepInRegister(__m256i& v) { asm("" : "+x"(v)); }

// Eight pixels in one register. Each channel's source and destination
// bytes sit side by side, and so do the weights a and 255 - a, so one
// multiply-add of byte pairs gives s * a + d * (255 - a) per channel. That
// multiply takes its second bytes as signed, so the pixels go in less 128:
// (s - 128) * a + (d - 128) * (255 - a) lies within -32640..32385, and
// adding 128 * 255 back together with the 128 of the rounding (0x8000 in
// all) gives s * a + d * (255 - a) + 128 exactly in 16 bits. Its division
// by 255, (x + (x >> 8)) >> 8, is the high half of x * 257. The weight
// pairs come straight from the source: one byte shuffle puts a pixel's
// alpha in both bytes of each of its channels' pairs, and flipping the
// high byte of each pair makes it 255 - a.
struct BLEND8AVX2 {
  __m256i kSpreadLo, kSpreadHi, kHighBytes, kBias, kRound, k257;
  __attribute__((target("avx2"))) BLEND8AVX2()
      // The alphas of the low and of the high two pixels of each 128-bit
      // half, eight bytes each, as the unpacks below lay out their channels.
      : kSpreadLo(_mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7,  //
                                   3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7)),
        kSpreadHi(_mm256_setr_epi8(11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15,  //
                                   11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15)),
        kHighBytes(_mm256_set1_epi16(static_cast<short>(0xFF00))),
        kBias(_mm256_set1_epi8(static_cast<char>(0x80))),
        kRound(_mm256_set1_epi16(static_cast<short>(0x8000))),
        k257(_mm256_set1_epi16(257)) {
    KeepInRegister(kSpreadLo);
    KeepInRegister(kSpreadHi);
    KeepInRegister(kHighBytes);
    KeepInRegister(kBias);
    KeepInRegister(kRound);
    KeepInRegister(k257);
  }
  __attribute__((target("avx2"), always_inline)) __m256i operator()(__m256i s, __m256i dv) const {
    const __m256i wLo = _mm256_xor_si256(_mm256_shuffle_epi8(s, kSpreadLo), kHighBytes);
    const __m256i wHi = _mm256_xor_si256(_mm256_shuffle_epi8(s, kSpreadHi), kHighBytes);
    const __m256i sBiased = _mm256_xor_si256(s, kBias), dBiased = _mm256_xor_si256(dv, kBias);
    __m256i lo = _mm256_maddubs_epi16(wLo, _mm256_unpacklo_epi8(sBiased, dBiased));
    __m256i hi = _mm256_maddubs_epi16(wHi, _mm256_unpackhi_epi8(sBiased, dBiased));
    lo = _mm256_mulhi_epu16(_mm256_add_epi16(lo, kRound), k257);
    hi = _mm256_mulhi_epu16(_mm256_add_epi16(hi, kRound), k257);
    return _mm256_packus_epi16(lo, hi);
  }
};

// Eight pixels: transparent texels leave the pixels, opaque ones are
// copied (the blend gives d at alpha 0 and s at alpha 255), others blended.
__attribute__((target("avx2"), always_inline)) inline void Blend8Avx2(const BLEND8AVX2& blend, __m256i kAlphas,
                                                                      uint8_t* pDst, const uint8_t* pSrc) {
  const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pSrc));
  if (_mm256_testz_si256(s, kAlphas)) return;
  __m256i* d = reinterpret_cast<__m256i*>(pDst);
  if (_mm256_testc_si256(s, kAlphas)) _mm256_storeu_si256(d, s);
  else _mm256_storeu_si256(d, blend(s, _mm256_loadu_si256(d)));
}

// Rows of nGroups whole groups of eight, the usual sprite's width, with the
// groups of a row written out one after another: no count to keep for them.
// The target's rows a little further down are fetched ahead: a sprite's
// rows lie a whole target row apart, a stride the processor does not
// foresee in time, and a blended group waits for its target pixels.
template <int nGroups>
__attribute__((target("avx2"))) void BlendGroupRows32Avx2(uint8_t* db, size_t nDstPitch, const uint8_t* sb,
                                                          size_t nSrcPitch, int nRows) {
  constexpr int AHEAD = 4;
  const BLEND8AVX2 blend;
  __m256i kAlphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  KeepInRegister(kAlphas);
  for (int r = 0; r < nRows; ++r, db += nDstPitch, sb += nSrcPitch) {
    if (r + AHEAD < nRows) {
      const char* pAhead = reinterpret_cast<const char*>(db + AHEAD * nDstPitch);
#pragma GCC unroll 8
      for (int nLine = 0; nLine < nGroups; nLine += 2) _mm_prefetch(pAhead + nLine * 32, _MM_HINT_T0);
      _mm_prefetch(pAhead + nGroups * 32 - 1, _MM_HINT_T0);
    }
#pragma GCC unroll 8
    for (int g = 0; g < nGroups; ++g) Blend8Avx2(blend, kAlphas, db + g * 32, sb + g * 32);
  }
}

// Rows of any other width: the row's last n % 8 pixels go through the same
// blend under a lane mask (masked-off lanes are neither read nor written),
// so the loop holds its constants in registers from the first row to the
// last.
__attribute__((target("avx2"))) void BlendAnyRows32Avx2(uint8_t* db, size_t nDstPitch, const uint8_t* sb,
                                                        size_t nSrcPitch, int n, int nRows) {
  const BLEND8AVX2 blend;
  __m256i kAlphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  KeepInRegister(kAlphas);
  const size_t nWhole = static_cast<size_t>(n / 8) * 32;
  const __m256i kTail = _mm256_cmpgt_epi32(_mm256_set1_epi32(n % 8), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  for (int r = 0; r < nRows; ++r, db += nDstPitch, sb += nSrcPitch) {
    for (size_t i = 0; i < nWhole; i += 32) Blend8Avx2(blend, kAlphas, db + i, sb + i);
    if (n % 8 != 0) {
      int* d = reinterpret_cast<int*>(db + nWhole);
      const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(sb + nWhole), kTail);
      _mm256_maskstore_epi32(d, kTail, blend(s, _mm256_maskload_epi32(d, kTail)));
    }
  }
}

__attribute__((target("avx2"))) void BlendRect32Avx2(uint8_t* db, size_t nDstPitch, const uint8_t* sb, size_t nSrcPitch,
                                                     int n, int nRows) {
  switch (n) {
    case 8: BlendGroupRows32Avx2<1>(db, nDstPitch, sb, nSrcPitch, nRows); break;
    case 16: BlendGroupRows32Avx2<2>(db, nDstPitch, sb, nSrcPitch, nRows); break;
    case 24: BlendGroupRows32Avx2<3>(db, nDstPitch, sb, nSrcPitch, nRows); break;
    case 32: BlendGroupRows32Avx2<4>(db, nDstPitch, sb, nSrcPitch, nRows); break;
    case 48: BlendGroupRows32Avx2<6>(db, nDstPitch, sb, nSrcPitch, nRows); break;
    case 64: BlendGroupRows32Avx2<8>(db, nDstPitch, sb, nSrcPitch, nRows); break;
    default: BlendAnyRows32Avx2(db, nDstPitch, sb, nSrcPitch, n, nRows); break;
  }
}
#endif

bool RunsHere(eBlend32Path ePath) {
  switch (ePath) {
    case BLEND32_PORTABLE: return true;
#if T4_BLEND32_AVX2
    case BLEND32_AVX2:
      // Also called from static initialisers, before the runtime has read
      // the processor's features itself.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#endif
    default: return false;
  }
}

BLENDRECT32FUNC PathFunc(eBlend32Path ePath) {
#if T4_BLEND32_AVX2
  if (ePath == BLEND32_AVX2) return BlendRect32Avx2;
#endif
  (void)ePath;
  return BlendRect32Portable;
}

// Read-only once made; a static local, so the first blend of any thread
// makes it.
eBlend32Path PathInUse() {
  static const eBlend32Path ePath = RunsHere(BLEND32_AVX2) ? BLEND32_AVX2 : BLEND32_PORTABLE;
  return ePath;
}

}  // namespace

namespace {

// The loop in use once a blend has looked it up: every sprite of a batch
// blends through here, so the common case is one load and a jump. Any
// thread may be the first; all of them store the same value.
std::atomic<BLENDRECT32FUNC> s_pfnInUse{nullptr};

__attribute__((noinline)) BLENDRECT32FUNC LookUpPathFunc() {
  const BLENDRECT32FUNC pfn = PathFunc(PathInUse());
  s_pfnInUse.store(pfn, std::memory_order_relaxed);
  return pfn;
}

}  // namespace

void BlendRect32(uint8_t* db, size_t nDstPitch, const uint8_t* sb, size_t nSrcPitch, int n, int nRows) {
  BLENDRECT32FUNC pfn = s_pfnInUse.load(std::memory_order_relaxed);
  if (__builtin_expect(pfn == nullptr, 0)) pfn = LookUpPathFunc();
  pfn(db, nDstPitch, sb, nSrcPitch, n, nRows);
}

const char* Blend32PathNameForTests(eBlend32Path ePath) {
  switch (ePath) {
    case BLEND32_PORTABLE: return "portable";
    case BLEND32_AVX2: return "avx2";
    default: return "?";
  }
}

bool Blend32PathRunsHereForTests(eBlend32Path ePath) { return RunsHere(ePath); }

eBlend32Path Blend32PathInUseForTests() { return PathInUse(); }

void BlendRect32OnPathForTests(eBlend32Path ePath, uint8_t* db, size_t nDstPitch, const uint8_t* sb, size_t nSrcPitch,
                               int n, int nRows) {
  if (!RunsHere(ePath)) return;
  PathFunc(ePath)(db, nDstPitch, sb, nSrcPitch, n, nRows);
}

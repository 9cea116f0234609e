// Small numeric helpers of stage play: truncation of positions that may lie
// far outside an int, the degree constant, and the stage's speed divisor.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/stage.h"

constexpr double kDegToRad = 0.017453292519943295;

// (int)v as the positions use it, saturated instead of undefined for a
// value outside an int (or NaN, which gives 0). TruncToIntSlow makes every
// check; TruncToInt gives the same answer, checking only where it must.
inline int TruncToIntSlow(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}
inline int TruncToInt(double v) {
#if defined(__SSE2__)
  // The processor's truncation gives INT_MIN for NaN and for every value
  // outside an int, and the value itself for every other: only INT_MIN
  // needs the checks.
  const int n = _mm_cvttsd_si32(_mm_set_sd(v));
  return n != INT32_MIN ? n : TruncToIntSlow(v);
#else
  return TruncToIntSlow(v);
#endif
}

// The stage's n as a divisor: never below 1, whatever the stage record holds.
inline double SpeedDivisor() { return g_Stage.m_nSpeedDiv >= 1 ? g_Stage.m_dSpeedDiv : 1.0; }
inline int SpeedDivisorInt() { return g_Stage.m_nSpeedDiv >= 1 ? static_cast<int>(g_Stage.m_nSpeedDiv) : 1; }

// A product or sum of a file's 32-bit values, worked out in 64 bits and
// held within an int rather than wrapped.
inline int SaturateToInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

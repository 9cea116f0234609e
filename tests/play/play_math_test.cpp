#include "play/play_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Positions truncate toward zero; past an int they saturate, and NaN gives
// 0: the quick path and the checks agree at every edge.
TEST(TruncToInt, TruncatesAndSaturatesAtEveryEdge) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    int n;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {1.9, 1},
      {-1.9, -1},
      {-0.5, 0},
      {2147483646.9, 2147483646},
      {2147483647.0, 2147483647},
      {2147483647.5, 2147483647},
      {2147483648.0, 2147483647},
      {1e300, 2147483647},
      {inf, 2147483647},
      {-2147483647.5, -2147483647},
      {-2147483648.0, INT32_MIN},
      {-2147483648.5, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {-1e300, INT32_MIN},
      {-inf, INT32_MIN},
      {std::nan(""), 0},
      {-std::nan(""), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TruncToInt(c.v), c.n) << c.v;
    EXPECT_EQ(TruncToIntSlow(c.v), c.n) << c.v;
  }
}

}  // namespace

// The pixel buffers: what a new one holds, whatever the buffer held before,
// and memory faulted in ahead of writing.
#include "media/graphics/dd_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(PixelBuffer, ANewBufferIsZeroEvenOverOneThatHeldPixels) {
  for (ePixelFormat fmt : {PF_INDEX8, PF_RGB565, PF_XRGB8888}) {
    SCOPED_TRACE(fmt);
    cPixelBuffer buf(fmt, 700, 500);  // large enough to come from its own pages
    buf.FillRaw(0, 0, 700, 500, 0xA5A5A5A5u);
    cPixelBuffer copy = buf;
    EXPECT_EQ(copy.GetRaw(699, 499), buf.GetRaw(699, 499));
    ASSERT_TRUE(buf.Create(fmt, 700, 500));
    ASSERT_TRUE(copy.Create(fmt, 64, 8));
    for (int y : {0, 250, 499})
      for (int x : {0, 350, 699}) EXPECT_EQ(buf.GetRaw(x, y), 0u) << x << "," << y;
    EXPECT_EQ(copy.GetRaw(63, 7), 0u);
  }
}

// Faulting pages in ahead of writing them leaves what they hold: written
// memory keeps its bytes, fresh memory reads as zero, and runs of any
// alignment and length (the pages at their ends shared with other data)
// are safe.
TEST(PixelBuffer, PrefaultingMemoryLeavesItsContent) {
  for (size_t nBytes : {size_t{1000}, size_t{70000}, size_t{1} << 20, (size_t{3} << 20) + 12345})
    for (size_t nOffset : {size_t{0}, size_t{1}, size_t{4093}}) {
      std::vector<uint8_t> v(nBytes + nOffset + 8192);
      for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 131 + 7);
      const std::vector<uint8_t> before = v;
      PrefaultForWrite(v.data() + nOffset, nBytes);
      EXPECT_EQ(v, before) << nBytes << " bytes from " << nOffset;
    }
  cPixelBuffer buf(PF_ARGB8888, 640, 480);
  buf.Prefault();
  buf.Prefault();
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 13) ASSERT_EQ(buf.GetRaw(x, y), 0u);
  buf.FillRaw(0, 0, 640, 480, 0x12345678);
  EXPECT_EQ(buf.GetRaw(639, 479), 0x12345678u);
}

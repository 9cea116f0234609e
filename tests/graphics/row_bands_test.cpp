// Jobs cut into bands of rows and drawn by several threads: every row drawn
// once, failures reaching the caller, and a large draw batch giving the same
// pixels in bands as on one thread.
#include "media/graphics/row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "media/graphics/dd.h"
#include "media/graphics/dd_internal.h"
#include "tests/graphics/graphics_fixture.h"

using namespace t4gfx;

namespace {

// Bands as the machine allows again when a test ends.
struct cBandsForTest {
  cBandsForTest(int n, bool bAlways) { SetRowBandsForTests(n, bAlways); }
  ~cBandsForTest() { SetRowBandsForTests(0, false); }
};

}  // namespace

TEST(RowBands, EveryRowIsInExactlyOneBandJobAfterJob) {
  const struct {
    int nRows, nBands;
  } cases[] = {{480, 4}, {481, 3}, {7, 4}, {3, 4}, {1, 4}, {480, 1}, {0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nRows << " rows in " << c.nBands << " bands");
    // Many jobs in a row: a worker late for one job must not take a band of
    // the next.
    for (int nJob = 0; nJob < 200; ++nJob) {
      std::mutex m;
      std::vector<std::pair<int, int>> bands;
      std::vector<std::atomic<int>> hits(static_cast<size_t>(c.nRows));
      RunRowBands(c.nRows, c.nBands, [&](int nTop, int nBottom) {
        for (int y = nTop; y < nBottom; ++y) hits[static_cast<size_t>(y)].fetch_add(1);
        std::lock_guard<std::mutex> lock(m);
        bands.emplace_back(nTop, nBottom);
      });
      for (int y = 0; y < c.nRows; ++y) ASSERT_EQ(hits[static_cast<size_t>(y)].load(), 1) << "row " << y;
      ASSERT_EQ(bands.size(), static_cast<size_t>(std::max(1, std::min(c.nBands, c.nRows))));
      for (const auto& b : bands) ASSERT_TRUE(c.nRows == 0 || b.first < b.second);
    }
  }
  StopRowBandWorkers();
  // Started again by the next job.
  int nCalls = 0;
  std::mutex m;
  RunRowBands(100, 4, [&](int, int) {
    std::lock_guard<std::mutex> lock(m);
    ++nCalls;
  });
  EXPECT_EQ(nCalls, 4);
}

TEST(RowBands, ABandThatThrowsReachesTheCallerAfterEveryOtherBandIsDone) {
  for (int nThrowing = 0; nThrowing < 4; ++nThrowing) {
    std::atomic<int> nDone{0};
    EXPECT_THROW(RunRowBands(400, 4,
                             [&](int nTop, int) {
                               if (nTop / 100 == nThrowing) throw std::runtime_error("band");
                               nDone.fetch_add(1);
                             }),
                 std::runtime_error);
    EXPECT_EQ(nDone.load(), 3);
  }
  // The next job runs as ever.
  std::atomic<int> nDone{0};
  RunRowBands(400, 4, [&](int, int) { nDone.fetch_add(1); });
  EXPECT_EQ(nDone.load(), 4);
}

// One frame's batch drawn whole on one thread and in bands: the same pixels.
// Overlapping alpha sprites, keyed blits with the clears of opaque ones,
// mirrored and scaled quads, colour and alpha operations, quads crossing
// the edges of the target and of the bands; bands of several heights, so
// that quads fall in one band, span two or cross several.
TEST(GraphicsBatch, ABatchDrawnInBandsGivesThePixelsOfOneThread) {
  for (const char* szMode : {"d3d32", "d3d16w"})
    for (int nBands : {4, 7, 16}) {
      SCOPED_TRACE(testing::Message() << szMode << " in " << nBands << " bands");
      std::vector<uint32_t> pixels[2];
      for (int nPass = 0; nPass < 2; ++nPass) {
        cBandsForTest bands(nPass == 0 ? 1 : nBands, nPass == 1);
        cGraphicsFixture fx(ModeNamed(szMode));
        ASSERT_TRUE(fx.Ok());
        DDFillSurface(&g_BackBufferSD, 16);
        DDBeginBatch(TRUE);
        DDSetBatchLayer(fx.SD(SF_BACKDROP));
        DDSetBatchLayer(fx.SD(SF_SHEET));
        DDBltFast(&g_BackBufferSD, -20, -10, 64, 48, fx.SD(SF_BACKDROP), 0, 0, 0);
        for (int i = 0; i < 300; ++i) {
          const int x = (i * 37) % 340 - 20, y = (i * 53) % 260 - 20;
          switch (i % 5) {
            case 0: DDBltFast(&g_BackBufferSD, x, y, 32, 32, fx.SD(SF_SHEET), 0, 0, 1); break;
            case 1: DDBltFast(&g_BackBufferSD, x, y, 32, 32, fx.SD(SF_SHEET), 32, 0, 0); break;
            case 2: DDBltFast(&g_BackBufferSD, x, y, 32, 32, fx.SD(SF_MIRROR), 0, 0, 1); break;
            case 3: {
              const DWORD blend[2] = {0x80FF8040, DDTOP_MODULATE};
              DDBltStretchBlend(&g_BackBufferSD, x, y, 57, 23, fx.SD(SF_SHEET), 0, 0, 32, 32, 1, blend);
              break;
            }
            default: DDBltD3D(&g_BackBufferSD, x, y, 20, 70, fx.SD(SF_BACKDROP), 8, 8, 40, 30, 0); break;
          }
        }
        DDEndBatch();
        const cPixelBuffer& buf = *DDSurfacePixels(&g_BackBufferSD);
        for (int y = 0; y < buf.Height(); ++y)
          for (int x = 0; x < buf.Width(); ++x) pixels[nPass].push_back(buf.GetRaw(x, y));
      }
      ASSERT_EQ(pixels[0].size(), pixels[1].size());
      size_t nDiffer = 0;
      for (size_t k = 0; k < pixels[0].size(); ++k) nDiffer += pixels[0][k] != pixels[1][k];
      EXPECT_EQ(nDiffer, 0u);
    }
}

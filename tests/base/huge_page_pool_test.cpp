#include "base/huge_page_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Blocks fill a slab before the next is mapped, each on its own lines and
// inside its slab; a block written whole leaves every other as it was.
TEST(HugePagePool, BlocksFillAlignedSlabsWithoutOverlapping) {
  struct CASE {
    size_t nAsked, nBlock;
  };
  for (const CASE c : {CASE{1, 64}, CASE{65, 192}, CASE{2048, 2112}, CASE{2049, 2112}, CASE{1000000, 1000000}}) {
    SCOPED_TRACE(c.nAsked);
    cHugePagePool pool(c.nAsked);
    ASSERT_EQ(pool.BlockBytes(), c.nBlock);
    const size_t nPerSlab = cHugePagePool::kSlabBytes / c.nBlock;
    std::vector<unsigned char*> v;
    for (size_t i = 0; i < nPerSlab + 1; ++i) {
      v.push_back(static_cast<unsigned char*>(pool.Take()));
      std::memset(v.back(), static_cast<int>(i & 0xFF), c.nBlock);
    }
    EXPECT_EQ(pool.Slabs(), 2u);
    EXPECT_EQ(pool.Live(), nPerSlab + 1);
    std::set<uintptr_t> slabs;
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_EQ(Addr(v[i]) % 64, 0u);
      const uintptr_t slab = Addr(v[i]) & ~(uintptr_t{cHugePagePool::kSlabBytes} - 1);
      EXPECT_LE(Addr(v[i]) + c.nBlock, slab + cHugePagePool::kSlabBytes);
      slabs.insert(slab);
      for (size_t k = 0; k < c.nBlock; k += 61) ASSERT_EQ(v[i][k], static_cast<unsigned char>(i & 0xFF));
    }
    EXPECT_EQ(slabs.size(), 2u);
    for (unsigned char* p : v) pool.Give(p);
  }
}

// The last block freed is the next handed out; when the last live block
// comes back the slabs go, and the pool maps anew.
TEST(HugePagePool, ReusesFreedBlocksAndLetsGoOfItsSlabsWhenAllAreFree) {
  cHugePagePool pool(2048);
  void* a = pool.Take();
  void* b = pool.Take();
  void* c = pool.Take();
  pool.Give(b);
  pool.Give(a);
  EXPECT_EQ(pool.Take(), a);
  EXPECT_EQ(pool.Take(), b);
  EXPECT_EQ(pool.Slabs(), 1u);
  for (void* p : {a, b, c}) pool.Give(p);
  EXPECT_EQ(pool.Live(), 0u);
  EXPECT_EQ(pool.Slabs(), 0u);
  void* d = pool.Take();
  EXPECT_EQ(pool.Slabs(), 1u);
  std::memset(d, 0x5A, 2048);
  pool.Give(d);
  pool.Give(nullptr);
  EXPECT_EQ(pool.Slabs(), 0u);
}

TEST(HugePagePool, ABlockLargerThanASlabIsRefused) {
  cHugePagePool pool(cHugePagePool::kSlabBytes + 1);
  EXPECT_THROW(pool.Take(), std::bad_alloc);
  EXPECT_EQ(pool.Live(), 0u);
}

}  // namespace

#include "base/huge_page_pool.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
uintptr_t SlabOf(const void* p) { return Addr(p) & ~(uintptr_t{cHugePagePool::kSlabBytes} - 1); }

// Whether the slab holding p is still mapped.
bool Mapped(uintptr_t slab) {
  return msync(reinterpret_cast<void*>(slab), cHugePagePool::kSlabBytes, MS_ASYNC) == 0 || errno != ENOMEM;
}

// Blocks are an odd number of lines apart, fill a slab before the next is
// mapped and stay inside their slab; a block written whole leaves every
// other as it was.
TEST(HugePagePool, BlocksFillAlignedSlabsWithoutOverlapping) {
  struct CASE {
    size_t nAsked, nStride;
  };
  for (const CASE c : {CASE{1, 64}, CASE{65, 192}, CASE{2048, 2112}, CASE{2049, 2112}, CASE{1000000, 1000000}}) {
    SCOPED_TRACE(c.nAsked);
    cHugePagePool pool(c.nAsked);
    const size_t nPerSlab = cHugePagePool::kSlabBytes / c.nStride;
    std::vector<unsigned char*> v;
    for (size_t i = 0; i < nPerSlab + 1; ++i) {
      v.push_back(static_cast<unsigned char*>(pool.Take()));
      std::memset(v.back(), static_cast<int>(i & 0xFF), c.nAsked);
    }
    EXPECT_EQ(Addr(v[1]) - Addr(v[0]), c.nStride);
    std::set<uintptr_t> slabs;
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_EQ(Addr(v[i]) % 64, 0u);
      EXPECT_LE(Addr(v[i]) + c.nAsked, SlabOf(v[i]) + cHugePagePool::kSlabBytes);
      slabs.insert(SlabOf(v[i]));
      for (size_t k = 0; k < c.nAsked; k += 61) ASSERT_EQ(v[i][k], static_cast<unsigned char>(i & 0xFF));
    }
    EXPECT_EQ(SlabOf(v[nPerSlab - 1]), SlabOf(v[0]));
    EXPECT_EQ(slabs.size(), 2u);
    for (unsigned char* p : v) pool.Give(p);
  }
}

// The last block freed is the next handed out; when the last live block
// comes back the slabs are unmapped, and the pool maps anew.
TEST(HugePagePool, ReusesFreedBlocksAndLetsGoOfItsSlabsWhenAllAreFree) {
  cHugePagePool pool(2048);
  void* a = pool.Take();
  void* b = pool.Take();
  void* c = pool.Take();
  const uintptr_t slab = SlabOf(a);
  pool.Give(b);
  pool.Give(a);
  EXPECT_EQ(pool.Take(), a);
  EXPECT_EQ(pool.Take(), b);
  for (void* p : {a, c}) pool.Give(p);
  EXPECT_TRUE(Mapped(slab));
  pool.Give(b);
  EXPECT_FALSE(Mapped(slab));
  void* d = pool.Take();
  std::memset(d, 0x5A, 2048);
  pool.Give(d);
  pool.Give(nullptr);
  EXPECT_FALSE(Mapped(SlabOf(d)));
}

TEST(HugePagePool, ABlockLargerThanASlabIsRefused) {
  cHugePagePool pool(cHugePagePool::kSlabBytes + 1);
  EXPECT_THROW(pool.Take(), std::bad_alloc);
}

}  // namespace

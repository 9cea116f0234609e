#include "base/huge_page_pool.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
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

// The flags the kernel lists for the mapping that holds address a.
std::string VmFlagsAt(uintptr_t a) {
  std::ifstream f("/proc/self/smaps");
  std::string line;
  bool bHere = false;
  while (std::getline(f, line)) {
    unsigned long lo = 0, hi = 0;
    char dash = 0;
    std::istringstream s(line);
    if (line.find(':') == std::string::npos || line.find('-') < line.find(':')) {
      if (s >> std::hex >> lo >> dash >> hi && dash == '-') bHere = a >= lo && a < hi;
      continue;
    }
    if (bHere && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return "";
}
bool AdvisedHuge(uintptr_t a) { return VmFlagsAt(a).find(" hg") != std::string::npos; }

// The heap's growth, from one frame's break to the next, is advised once:
// a break that did not move advises nothing, one that moved back is
// advised again from where it went. A region mapped here stands in for the
// heap, whose break the test cannot move under the allocator.
TEST(HeapGrowthAdvice, EachStepOfTheBreakIsAdvisedOnce) {
  constexpr uintptr_t MB = 1 << 20;
  void* p = mmap(nullptr, 8 * MB, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  const uintptr_t base = Addr(p);
  struct STEP {
    uintptr_t nBreak;  // from base
    size_t nAdvised;
    uintptr_t nAdvisedTo;  // from base
  };
  uintptr_t nAdvisedTo = base;
  for (const STEP s : {STEP{3 * MB + 10, 3 * MB + 4096, 3 * MB + 4096}, STEP{3 * MB + 4096, 0, 3 * MB + 4096},
                       STEP{MB, 0, MB}, STEP{6 * MB, 5 * MB, 6 * MB}}) {
    SCOPED_TRACE(s.nBreak);
    EXPECT_EQ(AdviseGrowthTo(nAdvisedTo, base + s.nBreak), s.nAdvised);
    EXPECT_EQ(nAdvisedTo, base + s.nAdvisedTo);
  }
  // A heap not yet advised is advised from its break on.
  uintptr_t nNone = 0;
  EXPECT_EQ(AdviseGrowthTo(nNone, base + 10), 0u);
  EXPECT_EQ(nNone, base + 4096);
  // Where the kernel offers huge pages, the advice is on the pages.
  if (std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
    for (const uintptr_t a : {base, base + 2 * MB, base + 6 * MB - 1}) EXPECT_TRUE(AdvisedHuge(a)) << a - base;
    EXPECT_FALSE(AdvisedHuge(base + 6 * MB));
  }
  munmap(p, 8 * MB);
}

}  // namespace

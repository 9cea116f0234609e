#include "base/huge_page_pool.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace {

constexpr size_t kLine = 64;

// A slab aligned to its size, so that it can be one huge page: more is
// mapped, and the ends past the aligned slab are given back.
void* MapSlab() {
  const size_t n = cHugePagePool::kSlabBytes;
  void* p = mmap(nullptr, 2 * n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (a + n - 1) & ~(uintptr_t{n} - 1);
  if (aligned > a) munmap(p, aligned - a);
  if (const uintptr_t tail = a + 2 * n - (aligned + n)) munmap(reinterpret_cast<void*>(aligned + n), tail);
  void* slab = reinterpret_cast<void*>(aligned);
  // Only advice: without huge pages the slab works the same, page by page.
  madvise(slab, n, MADV_HUGEPAGE);
  return slab;
}

// Whole lines, and an odd number of them: blocks of a power of two lines
// side by side put the same member of every block into the same few cache
// sets, so that a walk reading a few members of each of thousands of
// blocks keeps only a fraction of the cache; an odd stride spreads them
// over every set.
size_t BlockStride(size_t nBytes) {
  const size_t nLines = nBytes <= kLine ? 1 : (nBytes + kLine - 1) / kLine;
  return (nLines | 1) * kLine;
}

}  // namespace

cHugePagePool::cHugePagePool(size_t nBlockBytes) : m_nBlock(BlockStride(nBlockBytes)) {}

cHugePagePool::~cHugePagePool() {
  for (void* p : m_vSlab) munmap(p, kSlabBytes);
}

void* cHugePagePool::Take() {
  if (m_nBlock > kSlabBytes) throw std::bad_alloc();
  const std::lock_guard<std::mutex> lock(m_Lock);
  if (m_lpFree) {
    FREEBLOCK* b = m_lpFree;
    m_lpFree = b->lpNext;
    ++m_nLive;
    return b;
  }
  if (m_lpFresh == nullptr || static_cast<size_t>(m_lpFreshEnd - m_lpFresh) < m_nBlock) {
    void* slab = MapSlab();
    if (!slab) throw std::bad_alloc();
    m_vSlab.push_back(slab);
    m_lpFresh = static_cast<char*>(slab);
    m_lpFreshEnd = m_lpFresh + kSlabBytes;
  }
  void* p = m_lpFresh;
  m_lpFresh += m_nBlock;
  ++m_nLive;
  return p;
}

void cHugePagePool::Give(void* lpBlock) {
  if (!lpBlock) return;
  const std::lock_guard<std::mutex> lock(m_Lock);
  FREEBLOCK* b = static_cast<FREEBLOCK*>(lpBlock);
  b->lpNext = m_lpFree;
  m_lpFree = b;
  if (--m_nLive == 0) ReleaseSlabs();
}

void cHugePagePool::ReleaseSlabs() {
  for (void* p : m_vSlab) munmap(p, kSlabBytes);
  m_vSlab.clear();
  m_lpFree = nullptr;
  m_lpFresh = m_lpFreshEnd = nullptr;
}

namespace {

constexpr uintptr_t kPage = 4096;
// The heap's steps: large against a frame's allocations, small against
// the memory a machine has (the step's untouched pages take none).
constexpr int kHeapStepBytes = 32 << 20;
// malloc's own ceiling for its threshold of blocks mapped apart (64-bit).
constexpr int kMapApartBytes = 32 << 20;

uintptr_t Break() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

// The end of the break's advised pages. Set before the threads start, then
// read and written by the game thread; atomic for the tests, whose game
// threads come and go.
std::atomic<uintptr_t> s_nAdvisedTo{0};

}  // namespace

void KeepOneHeapForHugePages() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TOP_PAD, kHeapStepBytes);
  // Setting the step stops malloc from raising, as it otherwise does once
  // a large block is freed, the size from which it maps a block apart: the
  // threshold is set to that ceiling here, so that a block a frame makes
  // and frees (a picture of the screen's size) comes from the heap, not
  // from a mapping made, faulted in and unmade every frame.
  mallopt(M_MMAP_THRESHOLD, kMapApartBytes);
  s_nAdvisedTo.store(Break() & ~(kPage - 1), std::memory_order_relaxed);
}

size_t AdviseHeapGrowth() {
  uintptr_t nAdvisedTo = s_nAdvisedTo.load(std::memory_order_relaxed);
  const size_t n = AdviseGrowthTo(nAdvisedTo, Break());
  s_nAdvisedTo.store(nAdvisedTo, std::memory_order_relaxed);
  return n;
}

size_t AdviseGrowthTo(uintptr_t& nAdvisedTo, uintptr_t nBreak) {
  nBreak = (nBreak + kPage - 1) & ~(kPage - 1);
  const uintptr_t nFrom = nAdvisedTo;
  nAdvisedTo = nBreak;
  // A heap never advised starts here; a break that moved back has its
  // next steps advised from where it is.
  if (nFrom == 0 || nBreak <= nFrom) return 0;
  // Only advice: pages that cannot be huge work the same, 4 KiB at a time.
  madvise(reinterpret_cast<void*>(nFrom), nBreak - nFrom, MADV_HUGEPAGE);
  return nBreak - nFrom;
}

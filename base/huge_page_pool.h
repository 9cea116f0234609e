// Blocks of one size, carved from slabs of 2 MiB that the kernel is asked
// to back with huge pages. A walk of thousands of objects of a few
// kilobytes each, one heap allocation apiece, touches a new 4 KiB page at
// nearly every object; past a few thousand the page table's cache cannot
// hold them, and every object costs a page walk on top of its lines (all
// the dearer in a virtual machine). Objects in one huge page share one
// entry.
//
// Freed blocks are handed out again, the last freed first. The slabs stay
// until every block is free again (a stage's end), so the memory held is
// bounded by the most objects live at once. Blocks are never touched by
// the pool once handed out.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

class cHugePagePool {
 public:
  static constexpr size_t kSlabBytes = size_t{2} << 20;

  // Blocks are line-aligned, nBlockBytes rounded up to an odd number of
  // lines.
  explicit cHugePagePool(size_t nBlockBytes);
  ~cHugePagePool();
  cHugePagePool(const cHugePagePool&) = delete;
  cHugePagePool& operator=(const cHugePagePool&) = delete;

  // A block of the pool's size; throws std::bad_alloc when no slab can be
  // mapped, as new does.
  void* Take();
  // A block this pool handed out.
  void Give(void* lpBlock);

 private:
  struct FREEBLOCK {
    FREEBLOCK* lpNext;
  };
  void ReleaseSlabs();

  const size_t m_nBlock;
  std::mutex m_Lock;  // charas are made on the game thread, and on a test's
  std::vector<void*> m_vSlab;
  FREEBLOCK* m_lpFree = nullptr;
  // Blocks not yet carved from the newest slab.
  char* m_lpFresh = nullptr;
  char* m_lpFreshEnd = nullptr;
  size_t m_nLive = 0;
};

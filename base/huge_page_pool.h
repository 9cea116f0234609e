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
#include <cstdint>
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

// The heap's own pages. What the charas hold besides themselves (their flow
// runs and command states, variables, their definitions' lists) and the
// links of the live lists come from malloc, and a crowd of thousands
// scatters them over thousands of 4 KiB pages just the same.
//
// Called once at start-up, before any thread is made: every thread then
// takes its memory from the one heap that grows at the program break (a
// thread of its own would get a heap of its own, mapped apart), and the
// break moves in steps of several megabytes, so that most of each step is
// still untouched when AdviseHeapGrowth advises it; blocks of up to 32 MB
// come from that heap too.
void KeepOneHeapForHugePages();

// The break's growth since the last call is asked to be backed by huge
// pages (a page already touched stays as it is). Called by the game thread
// at each frame; after a shrink the break's new steps are advised again.
// Returns the bytes advised, 0 when the break did not grow.
size_t AdviseHeapGrowth();

// AdviseHeapGrowth's step for a break at nBreak, with pages advised up to
// nAdvisedTo (0 when none are yet), which it moves to the break's page end.
size_t AdviseGrowthTo(uintptr_t& nAdvisedTo, uintptr_t nBreak);

// A mark that takes a live object out of play (removed, defeated): set by
// many steps, read by the sweeps. Every mark set is counted for its kind,
// so that a sweep that finds the count where its last walk began knows that
// no object of the kind was marked since, and skips its walk of the list: a
// stage of thousands of charas would otherwise walk them all several times
// a sub-step to free none.
#pragma once

#include <atomic>
#include <cstdint>

enum SWEEPKIND : int { SWEEP_CHARAS = 0, SWEEP_ITEMS = 1 };

template <SWEEPKIND Kind>
class cSweepMark {
 public:
  cSweepMark() = default;
  cSweepMark(const cSweepMark& other) { *this = other.m_n; }
  cSweepMark& operator=(const cSweepMark& other) { return *this = other.m_n; }
  cSweepMark& operator=(int n) {
    if (n && !m_n) s_nSet.fetch_add(1, std::memory_order_relaxed);
    m_n = n;
    return *this;
  }
  operator int() const { return m_n; }

  // Marks set so far, of any object of the kind. The game thread sets them;
  // a frozen frame's drawing may too, while the game thread waits.
  static uint64_t SetCount() { return s_nSet.load(std::memory_order_relaxed); }

 private:
  int m_n = 0;
  static inline std::atomic<uint64_t> s_nSet{0};
};

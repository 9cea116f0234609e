#include "media/graphics/row_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define T4_CPU_PAUSE() _mm_pause()
#else
#define T4_CPU_PAUSE() std::this_thread::yield()
#endif

namespace {

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

// Threads that draw a job: the band workers and the caller.
constexpr int MAX_THREADS = 4;
// Bands a job is cut into per thread: a thread the system holds back (a
// busy machine) then holds back a small part of the job, and the others
// take the rest.
constexpr int BANDS_PER_THREAD = 4;
// A worker that has just finished watches for the next job this many
// pauses (some tens of microseconds) before it sleeps: the bands of one
// frame's batches come in quick succession, and waking a sleeping thread
// costs more than a band of a small batch.
constexpr int SPIN_PAUSES = 4000;

struct ROWJOB {
  const std::function<void(int, int)>* lpfn = nullptr;
  int nRows = 0;
  int nBands = 0;
};

class cRowBandWorkers {
 public:
  ~cRowBandWorkers() { Stop(); }

  // One worker fewer than the processors this process may run on: a
  // process held to fewer cores than the machine has (taskset, a container)
  // would otherwise keep more threads than it has cores, and the bands of a
  // thread that waits for a core hold up the whole job.
  int Workers() {
    static const int n = std::clamp(UsableProcessors() - 1, 0, MAX_THREADS - 1);
    return n;
  }

  void Run(int nRows, int nBands, const std::function<void(int, int)>& fn) {
    if (!StartWorkers()) {
      fn(0, nRows);
      return;
    }
    uint32_t nGen;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Job = ROWJOB{&fn, nRows, nBands};
      nGen = ++m_nGeneration;
      m_nPending.store(nBands, std::memory_order_relaxed);
      m_nClaim.store(static_cast<uint64_t>(nGen) << 32, std::memory_order_release);
    }
    m_WorkCv.notify_all();
    DoBands(nGen, m_Job);
    // The job lives on the caller's stack: every band must be done before
    // this returns, also when a band threw.
    for (int i = 0; i < SPIN_PAUSES && m_nPending.load(std::memory_order_acquire) != 0; ++i) T4_CPU_PAUSE();
    std::exception_ptr failure;
    {
      std::unique_lock<std::mutex> lock(m_Mutex);
      m_DoneCv.wait(lock, [this] { return m_nPending.load(std::memory_order_acquire) == 0; });
      failure = std::move(m_Failure);
      m_Failure = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
  }

  void Stop() {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_bStop = true;
      threads.swap(m_vThreads);
    }
    m_WorkCv.notify_all();
    for (std::thread& t : threads) t.join();
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bStop = false;
  }

 private:
  bool StartWorkers() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_vThreads.empty()) return true;
    try {
      for (int i = 0; i < Workers(); ++i) m_vThreads.emplace_back(&cRowBandWorkers::WorkerLoop, this, m_nGeneration);
    } catch (const std::system_error&) {
      // Fewer workers than asked: the bands go to those there are.
    }
    return !m_vThreads.empty();
  }

  // Claims and draws bands of job nGen until none is left. A claim names
  // its job's generation, so a worker that arrives late for one job can
  // never take a band of the next with the last one's function. What a band
  // throws is kept for the caller (nothing may leave a worker); the first
  // is thrown again when the job is done.
  void DoBands(uint32_t nGen, const ROWJOB& job) {
    uint64_t w = m_nClaim.load(std::memory_order_acquire);
    for (;;) {
      if (static_cast<uint32_t>(w >> 32) != nGen) break;
      const int nBand = static_cast<int>(w & 0xFFFFFFFFu);
      if (nBand >= job.nBands) break;
      if (!m_nClaim.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
      const int nTop = RowBandTop(job.nRows, job.nBands, nBand);
      const int nBottom = RowBandTop(job.nRows, job.nBands, nBand + 1);
      try {
        (*job.lpfn)(nTop, nBottom);
      } catch (...) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Failure) m_Failure = std::current_exception();
      }
      if (m_nPending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_DoneCv.notify_all();
      }
      w = m_nClaim.load(std::memory_order_acquire);
    }
  }

  void WorkerLoop(uint32_t nSeen) {
    for (;;) {
      for (int i = 0; i < SPIN_PAUSES && static_cast<uint32_t>(m_nClaim.load(std::memory_order_relaxed) >> 32) == nSeen;
           ++i)
        T4_CPU_PAUSE();
      ROWJOB job;
      {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_WorkCv.wait(lock, [&] { return m_bStop || m_nGeneration != nSeen; });
        if (m_bStop) return;
        nSeen = m_nGeneration;
        job = m_Job;
      }
      DoBands(nSeen, job);
    }
  }

  std::mutex m_Mutex;
  std::condition_variable m_WorkCv, m_DoneCv;
  std::vector<std::thread> m_vThreads;
  // Guarded by m_Mutex.
  ROWJOB m_Job;
  uint32_t m_nGeneration = 0;
  bool m_bStop = false;
  std::exception_ptr m_Failure;
  // The running job's generation in the high half, its next band in the low.
  std::atomic<uint64_t> m_nClaim{0};
  std::atomic<int> m_nPending{0};
};

cRowBandWorkers s_Workers;
int s_nBandsForTests = 0;
bool s_bAlwaysForTests = false;

}  // namespace

int RowBandTop(int nRows, int nBands, int nBand) {
  return static_cast<int>(static_cast<int64_t>(nRows) * nBand / nBands);
}

void RunRowBands(int nRows, int nBands, const std::function<void(int, int)>& fnRows) {
  nBands = std::min(nBands, nRows);
  if (nBands <= 1) {
    fnRows(0, nRows);
    return;
  }
  s_Workers.Run(nRows, nBands, fnRows);
}

int RowBandCount() {
  if (s_nBandsForTests > 0) return s_nBandsForTests;
  const int nWorkers = s_Workers.Workers();
  return nWorkers == 0 ? 1 : (nWorkers + 1) * BANDS_PER_THREAD;
}

void StopRowBandWorkers() { s_Workers.Stop(); }

void SetRowBandsForTests(int n, bool bAlways) {
  s_nBandsForTests = n;
  s_bAlwaysForTests = bAlways;
}

bool RowBandsAlwaysForTests() { return s_bAlwaysForTests; }

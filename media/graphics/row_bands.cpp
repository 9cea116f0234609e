#include "media/graphics/row_bands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
// How long a worker that has just finished watches for the next job before
// it sleeps: the bands of one frame's batches come in quick succession, and
// waking a sleeping thread costs more than a band of a small batch. Timed
// rather than counted, since one pause takes from a few to over a hundred
// cycles, as the processor goes. Long enough to span the queueing and
// filing of a large group (about 60 to 80 microseconds for 2,000 sprites,
// more on a busy machine): a worker that has gone to sleep by then starts
// its bands tens of microseconds late.
constexpr std::chrono::microseconds SPIN_TIME{200};

struct ROWJOB {
  const std::function<void(int, int)>* lpfn = nullptr;
  int nRows = 0;
  int nBands = 0;
  int nThreads = 1;
};

// The bands thread nThread (0 the caller) takes first: its share of the
// job, the same rows job after job, so that a target's rows stay in the
// cache of the core that drew them last rather than moving between cores
// with every frame.
int FirstBandOf(const ROWJOB& job, int nThread) {
  return static_cast<int>(static_cast<int64_t>(job.nBands) * nThread / job.nThreads);
}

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
      m_Job = ROWJOB{&fn, nRows, nBands, static_cast<int>(m_vThreads.size()) + 1};
      nGen = ++m_nGeneration;
      m_nPending.store(nBands, std::memory_order_relaxed);
      for (int t = 0; t < MAX_THREADS; ++t)
        m_aShare[t].nClaim.store(static_cast<uint64_t>(nGen) << 32 | static_cast<uint32_t>(FirstBandOf(m_Job, t)),
                                 std::memory_order_relaxed);
      m_nPublished.store(nGen, std::memory_order_release);
    }
    m_WorkCv.notify_all();
    DoBands(0, nGen, m_Job);
    // The job lives on the caller's stack: every band must be done before
    // this returns, also when a band threw.
    const auto spinEnd = std::chrono::steady_clock::now() + SPIN_TIME;
    while (m_nPending.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < spinEnd)
      for (int i = 0; i < 16; ++i) T4_CPU_PAUSE();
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
      for (int i = 0; i < Workers(); ++i)
        m_vThreads.emplace_back(&cRowBandWorkers::WorkerLoop, this, i + 1, m_nGeneration);
    } catch (const std::system_error&) {
      // Fewer workers than asked: the bands go to those there are.
    }
    return !m_vThreads.empty();
  }

  // Draws the bands of thread nSelf's share of job nGen, then those of the
  // other shares that are still left, until none is left. A claim names its
  // job's generation, so a worker that arrives late for one job can never
  // take a band of the next with the last one's function. What a band
  // throws is kept for the caller (nothing may leave a worker); the first
  // is thrown again when the job is done.
  void DoBands(int nSelf, uint32_t nGen, const ROWJOB& job) {
    for (int k = 0; k < job.nThreads; ++k) {
      const int t = (nSelf + k) % job.nThreads;
      const int nEnd = FirstBandOf(job, t + 1);
      std::atomic<uint64_t>& claim = m_aShare[t].nClaim;
      uint64_t w = claim.load(std::memory_order_acquire);
      for (;;) {
        if (static_cast<uint32_t>(w >> 32) != nGen) return;
        const int nBand = static_cast<int>(w & 0xFFFFFFFFu);
        if (nBand >= nEnd) break;
        if (!claim.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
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
        w = claim.load(std::memory_order_acquire);
      }
    }
  }

  void WorkerLoop(int nSelf, uint32_t nSeen) {
    for (;;) {
      const auto spinEnd = std::chrono::steady_clock::now() + SPIN_TIME;
      while (m_nPublished.load(std::memory_order_relaxed) == nSeen && std::chrono::steady_clock::now() < spinEnd)
        for (int i = 0; i < 16; ++i) T4_CPU_PAUSE();
      ROWJOB job;
      {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_WorkCv.wait(lock, [&] { return m_bStop || m_nGeneration != nSeen; });
        if (m_bStop) return;
        nSeen = m_nGeneration;
        job = m_Job;
      }
      if (nSelf < job.nThreads) DoBands(nSelf, nSeen, job);
    }
  }

  // Each thread's share of the running job: its generation in the high
  // half, the share's next band in the low. On lines of their own, as each
  // is claimed from mostly by its own thread.
  struct alignas(64) SHARE {
    std::atomic<uint64_t> nClaim{0};
  };

  std::mutex m_Mutex;
  std::condition_variable m_WorkCv, m_DoneCv;
  std::vector<std::thread> m_vThreads;
  // Guarded by m_Mutex.
  ROWJOB m_Job;
  uint32_t m_nGeneration = 0;
  bool m_bStop = false;
  std::exception_ptr m_Failure;
  SHARE m_aShare[MAX_THREADS];
  // The running job's generation, which idle workers watch.
  alignas(64) std::atomic<uint32_t> m_nPublished{0};
  alignas(64) std::atomic<int> m_nPending{0};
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

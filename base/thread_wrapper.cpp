#include "base/thread_wrapper.h"

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

#include "platform/messages.h"
#include "base/report.h"

struct cThreadRecord {
  std::thread m_Thread;
  DWORD m_dwThreadId = 0;
  std::atomic<bool> m_bEnded{false};
  std::atomic<bool> m_bStopRequested{false};
  // The kernel's id of the thread, 0 until it first runs.
  std::atomic<pid_t> m_nTid{0};
  // Two threads may wait for the same thread (the game thread in WaitClose,
  // the window thread in Exit); only one may join it.
  std::mutex m_JoinLock;
};

namespace {

thread_local cThreadRecord* t_pSelf = nullptr;

void DefaultStuckThread(DWORD dwThreadId, DWORD dwGraceMs) {
  Reportf("thread %u did not end within %u ms; the program ends", static_cast<unsigned>(dwThreadId),
          static_cast<unsigned>(dwGraceMs));
  // The thread may hold any lock of the process; nothing more can be run
  // safely, not even static destructors.
  std::_Exit(1);
}

std::atomic<STUCKTHREADHANDLER> s_pfnStuck{&DefaultStuckThread};

// What the kernel shows of a thread: whether it is ready to run (running
// or waiting for a processor) and the processor time it has had.
struct THREADSAMPLE {
  bool bKnown = false;
  bool bReady = false;
  int64_t nRunNs = 0;
};

THREADSAMPLE SampleThread(pid_t nTid) {
  THREADSAMPLE t;
  if (nTid == 0) return t;
  char path[64];
  char text[512];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(nTid));
  FILE* fp = std::fopen(path, "r");
  if (!fp) return t;
  const size_t n = std::fread(text, 1, sizeof text - 1, fp);
  std::fclose(fp);
  text[n] = '\0';
  // "tid (name) state ...": the name may hold any character but the last ')'.
  const char* pszEnd = std::strrchr(text, ')');
  if (!pszEnd || pszEnd[1] != ' ') return t;
  t.bReady = pszEnd[2] == 'R';
  std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", static_cast<int>(nTid));
  if (!(fp = std::fopen(path, "r"))) return t;
  t.bKnown = std::fscanf(fp, "%" SCNd64, &t.nRunNs) == 1;
  std::fclose(fp);
  return t;
}

void ThreadBody(std::shared_ptr<cThreadRecord> rec, THREADPROC pfnProc, void* pArg) {
  rec->m_nTid = static_cast<pid_t>(::syscall(SYS_gettid));
  BindCurrentThreadId(rec->m_dwThreadId);
  t_pSelf = rec.get();
  try {
    pfnProc(pArg);
  } catch (const std::exception& e) {
    Reportf("thread %u ended by an exception: %s", static_cast<unsigned>(rec->m_dwThreadId), e.what());
  } catch (...) {
    Reportf("thread %u ended by an exception", static_cast<unsigned>(rec->m_dwThreadId));
  }
  t_pSelf = nullptr;
  // Later posts to this thread fail, as they do to a thread that has ended.
  DestroyThreadQueue(rec->m_dwThreadId);
  rec->m_bEnded = true;
}

void Join(cThreadRecord& rec) {
  std::lock_guard<std::mutex> lk(rec.m_JoinLock);
  if (rec.m_Thread.joinable()) rec.m_Thread.join();
}

}  // namespace

cThread::cThread() : m_dwThreadId(0), m_hThread(nullptr) {}

cThread::~cThread() {
  std::shared_ptr<cThreadRecord> rec = std::move(m_spRecord);
  if (!rec) return;
  std::lock_guard<std::mutex> lk(rec->m_JoinLock);
  if (!rec->m_Thread.joinable()) return;
  if (rec->m_bEnded) {
    rec->m_Thread.join();
  } else {
    rec->m_bStopRequested = true;
    rec->m_Thread.detach();
  }
}

std::shared_ptr<cThreadRecord> cThread::HeldRecord() {
  std::lock_guard<std::mutex> lk(m_Lock);
  return m_spRecord;
}

void cThread::DropRecord(const std::shared_ptr<cThreadRecord>& rec) {
  std::lock_guard<std::mutex> lk(m_Lock);
  if (m_spRecord != rec) return;  // someone else has dropped it already
  m_spRecord.reset();
  m_hThread = nullptr;
}

BOOL cThread::Create(THREADPROC pfnProc, void* pArg) {
  std::lock_guard<std::mutex> lk(m_Lock);
  if (m_spRecord) {
    if (!m_spRecord->m_bEnded) {
      Reportf("thread %u is still running; a second start was refused",
              static_cast<unsigned>(m_spRecord->m_dwThreadId));
      return FALSE;
    }
    // A thread that ended by itself and was never waited for.
    Join(*m_spRecord);
    m_spRecord.reset();
    m_hThread = nullptr;
  }
  auto rec = std::make_shared<cThreadRecord>();
  rec->m_dwThreadId = AllocateThreadId();
  CreateThreadQueue(rec->m_dwThreadId);
  try {
    rec->m_Thread = std::thread(&ThreadBody, rec, pfnProc, pArg);
  } catch (const std::exception&) {
    DestroyThreadQueue(rec->m_dwThreadId);
    return FALSE;
  }
  m_spRecord = rec;
  m_dwThreadId = rec->m_dwThreadId;
  m_hThread = rec.get();
  return TRUE;
}

BOOL cThread::WaitClose() {
  std::shared_ptr<cThreadRecord> rec = HeldRecord();
  if (!rec) return FALSE;
  bool bHandedOn = false;
  while (!rec->m_bEnded) {
    if (!bHandedOn && IsThreadStopRequested()) {
      bHandedOn = true;
      rec->m_bStopRequested = true;
    }
    if (bHandedOn) PostThreadMessage(rec->m_dwThreadId, WM_QUIT, 0, 0);
    Sleep(1);
  }
  Join(*rec);
  DropRecord(rec);
  return TRUE;
}

BOOL cThread::Suspend() { return TRUE; }
BOOL cThread::Resume() { return TRUE; }

void cThread::Exit(DWORD dwGraceMs) {
  std::shared_ptr<cThreadRecord> rec = HeldRecord();
  if (!rec) return;
  Resume();
  Logf("Exit A");
  rec->m_bStopRequested = true;
  PostThreadMessage(rec->m_dwThreadId, WM_QUIT, 0, 0);
  Logf("Exit B");
  Logf("Exit C");
  // Counted on the real clock (under fast pacing timeGetTime is a frame
  // clock that stands still here) while the thread is blocked or asleep,
  // but only as the processor time it gets while it is ready to run: on a
  // busy machine a thread finishing its frame may get a small share of a
  // core, and it is not stuck while it still works its way to the stop. A
  // thread that has not run yet counts nothing; where the kernel shows
  // nothing, the real clock counts.
  using std::chrono::steady_clock;
  const auto grace = std::chrono::milliseconds(dwGraceMs);
  auto counted = steady_clock::duration::zero();
  auto last = steady_clock::now();
  THREADSAMPLE prev = SampleThread(rec->m_nTid.load());
  while (!rec->m_bEnded) {
    Sleep(1);
    PostThreadMessage(rec->m_dwThreadId, WM_QUIT, 0, 0);
    const auto now = steady_clock::now();
    const pid_t nTid = rec->m_nTid.load();
    const THREADSAMPLE cur = SampleThread(nTid);
    if (cur.bKnown && prev.bKnown && cur.bReady && cur.nRunNs >= prev.nRunNs)
      counted += std::chrono::duration_cast<steady_clock::duration>(std::chrono::nanoseconds(cur.nRunNs - prev.nRunNs));
    else if (nTid != 0)
      counted += now - last;
    last = now;
    prev = cur;
    if (counted >= grace) {
      s_pfnStuck.load()(rec->m_dwThreadId, dwGraceMs);
      // The handler came back (tests): the thread keeps its stop flag and is
      // left to end by itself.
      {
        std::lock_guard<std::mutex> lk(rec->m_JoinLock);
        if (rec->m_Thread.joinable()) rec->m_Thread.detach();
      }
      DropRecord(rec);
      return;
    }
  }
  Logf("Exit D");
  Join(*rec);
  DropRecord(rec);
  Logf("Exit E");
}

bool IsThreadStopRequested() { return t_pSelf && t_pSelf->m_bStopRequested.load(); }

void SetStuckThreadHandlerForTests(STUCKTHREADHANDLER pfn) { s_pfnStuck.store(pfn ? pfn : &DefaultStuckThread); }

#include "play/live_limits.h"

#include <atomic>

#include "base/report.h"

namespace {

const char* const kKindName[LIVE_KIND_COUNT] = {"charas", "items", "shots", "blocks"};

// Game thread only, as the spawns are.
bool s_abReported[LIVE_KIND_COUNT] = {};
bool s_bDefinitionsReported = false;

// The game thread makes and frees the live objects; atomic all the same,
// for an object that a test frees on another thread.
std::atomic<size_t> s_nDefinitionBytes{0};

}  // namespace

bool RoomForLive(LIVEKIND kind, size_t nLive) {
  if (nLive < LIVE_MAX[kind]) return true;
  if (!s_abReported[kind]) {
    s_abReported[kind] = true;
    Reportf("the stage holds at most %zu %s at once: no more are made", LIVE_MAX[kind], kKindName[kind]);
  }
  return false;
}

bool LiveBoundMet(LIVEKIND kind, size_t nLive) { return nLive >= LIVE_MAX[kind] && s_abReported[kind]; }

void ResetLiveLimitReports() {
  for (bool& b : s_abReported) b = false;
  s_bDefinitionsReported = false;
}

void cLiveDefinition::Set(size_t nBytes) {
  // The difference, in the unsigned arithmetic of the total.
  s_nDefinitionBytes.fetch_add(nBytes - m_nBytes, std::memory_order_relaxed);
  m_nBytes = nBytes;
}

bool RoomForLiveDefinition(size_t nBytes) {
  const size_t nLive = s_nDefinitionBytes.load(std::memory_order_relaxed);
  if (nBytes <= DEFINITION_COPY_MAX_BYTES && nLive <= DEFINITION_COPY_MAX_BYTES - nBytes) return true;
  if (!s_bDefinitionsReported) {
    s_bDefinitionsReported = true;
    Reportf("the stage's objects hold at most %zu MB of definitions at once: no more are made",
            DEFINITION_COPY_MAX_BYTES >> 20);
  }
  return false;
}

size_t LiveDefinitionBytesForTests() { return s_nDefinitionBytes.load(std::memory_order_relaxed); }

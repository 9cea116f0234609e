// cFlowRun, the play-time state of one flow of a live chara, and the runner:
// building the run states, starting by trigger, advancing once per logic
// sub-step, pausing, resuming and stopping flows, and the chara's flow pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/checked_containers.h"
#include "flow/command_run.h"
#include "flow/lead_in_anime.h"
#include "records/flow_records.h"

class cFlowChara;

// The members every walk of a sub-step reads lie in the run's first 64
// bytes, so that a run passed over or stepped costs a line or two (the heap
// aligns it to 16 bytes only); the rest, read when a flow starts, in the
// next 64.
class cFlowRun {
 public:
  // On the first run: the filing (FLOWRUNFILE) it was filed by; 0 on run
  // states built afresh, which are never filed yet.
  uint64_t m_nFileSerial = 0;
  const cEdFlow* m_lpFlow = nullptr;  // not owned
  cVector<cCommandRun> m_vCommand;
  uint8_t m_bRunning = 0;
  uint8_t m_bPaused = 0;
  uint8_t m_bStopForever = 0;
  uint8_t m_bDeleted = 0;
  uint8_t m_bTried = 0;
  uint8_t m_bStarted = 0;
  uint8_t m_bAbort = 0;
  uint8_t m_bMessageWait = 0;
  int32_t m_nFurthest = 0;
  int32_t m_nFrame = 0;
  // Counts the starts, so that the runner sees a command restart its own flow.
  int32_t m_nStartCount = 0;
  // Set while a before-stage-start flow runs to its end inside StartFlow, so
  // that a command starting that same flow again is refused.
  uint8_t m_bRunningAtOnce = 0;
  uint8_t m_bKeyHeld = 0;
  // m_vLeadIn holds entries: the lead-in walk looks at no other line of a
  // run without them.
  uint8_t m_bHasLeadIn = 0;
  cVector<LEADINANIME> m_vLeadIn;
  cVector<const cEdKeyCondition*> m_vKeyCondition;
  int32_t m_nIndex = 0;
  int32_t m_bLatched = 0;
  int32_t m_nEffectTag = 0;
  int32_t m_nTriggerKey = 0;
};
static_assert(sizeof(cFlowRun) == 128, "a run's walked members in its first 64 bytes, the rest in the next");

// Stop numbers run "-" and A to Z; a number from a file beyond them names no
// flag.
constexpr int FLOW_STOP_NUMBER_COUNT = 27;

// A chara's run states filed for the frame's walks, so that they look at
// the runs that concern them only, in list order as before: by trigger kind
// for TriggerFlows, and a mark for every run that may be running or carry a
// trigger mark (the start and trigger walks set it) for the clearing, the
// stepping and the lead-in walks. Filed again from the runs whenever the
// list moved or changed length, or FlowRunsChanged says its runs' flows
// changed; every run is marked then. A chara of many runs keeps its lists in
// FLOWRUNLISTS.
struct FLOWRUNFILE {
  // A chara of this many runs or fewer keeps their trigger kinds here, in
  // list order, and its marks in one word: its walks read no memory beyond
  // the chara and the runs they look at.
  static constexpr size_t kInlineRuns = 14;
  static constexpr size_t kInlineMarks = 64;
  const cFlowRun* lpRuns = nullptr;
  // The filing's moment; 0 before the first filing and after FlowRunsChanged.
  uint64_t nGeneration = 0;
  uint64_t nSerial = 0;
  uint64_t nMarked = 0;  // the marks of up to kInlineMarks runs
  uint32_t nRuns = 0;
  // Runs the trigger walks have looked at, all told (the walks' cost).
  uint32_t nTriggerLooks = 0;
  uint8_t abyTrigger[kInlineRuns]{};  // run i's trigger kind (up to kInlineRuns runs)
  uint16_t nNoFlow = 0;               // a bit per run that has no flow (up to kInlineRuns runs)
};
static_assert(sizeof(FLOWRUNFILE) == 56, "the file and the flags before it fill one line");

// The file's lists of a chara of many runs.
struct FLOWRUNLISTS {
  // Past FLOWRUNFILE::kInlineRuns runs: trigger kind t's runs, ascending:
  // vByTrigger[vStart[t]] to vByTrigger[vStart[t + 1]].
  std::vector<uint32_t> vStart, vByTrigger;
  std::vector<uint64_t> vMarked;  // past FLOWRUNFILE::kInlineMarks runs: a bit per run
};

// A chara's flags by stop number, kept by the chara and written here. What
// every walk of a frame reads comes first, within the first 64 bytes: the
// walks over thousands of charas read no other line of it.
struct FLOWNUMBERFLAGS {
  uint8_t m_bSomeStopped = 0;
  uint8_t m_bSomeDeleted = 0;
  // Some entry of m_abyStartedThisFrame is set.
  uint8_t m_bSomeStartedThisFrame = 0;
  // Some run of the list as last filed holds a lead-in schedule (the filing
  // sets it; a run's schedule is made only with the run).
  uint8_t m_bSomeLeadIn = 0;
  // A bit per trigger kind below 32 whose every run of the file is tried
  // since the marks were last cleared: raising it again looks at nothing.
  // Cleared with the marks and by every filing.
  uint32_t m_nTriedKinds = 0;
  FLOWRUNFILE m_RunFile;
  FLOWRUNLISTS m_RunLists;
  uint8_t m_abyStarted[FLOW_STOP_NUMBER_COUNT]{};
  uint8_t m_abyStartedThisFrame[FLOW_STOP_NUMBER_COUNT]{};
  uint8_t m_abyStopped[FLOW_STOP_NUMBER_COUNT]{};
};

// The stage values that fix a run state's timing: the chara's step factor n,
// the stage's frame factor F and speed divisor D.
struct FLOWTIMING {
  int32_t nStep = 0;
  int32_t nFrameFactor = 1;
  double dSpeedDiv = 1.0;
};

// One run state per flow of the list, in list order: durations
// (time base + step × n) × F × 6 frames, speeds (speed + step × n) × 0.1 / D,
// and the lead-in animation schedule.
void BuildFlowRuns(cVector<cFlowRun>& vRun, const cVector<cEdFlow>& vFlow, const FLOWTIMING& timing);

// Starts a flow of the context's current chara: running from its first
// command; a before-stage-start flow runs its instant commands at once and
// stops.
void StartFlow(cFlowRun& run);
// The same with chara as the current chara for the call.
void StartFlow(cFlowChara& chara, cFlowRun& run);
// 1 when the flow's last command is done (one sub-step).
int RunFlow(cFlowRun& run);
void StopFlow(cFlowRun& run, cFlowChara& chara);
void PauseFlow(cFlowRun& run);
void ResumeFlow(cFlowRun& run);
void StopFlowForever(cFlowRun& run, cFlowChara& chara);

// The chara's part of a sub-step, in the order stage play calls them:
// ClearTriggerFlags first, TriggerFlows for each raised trigger, then
// RunCharaFlows.
void ClearTriggerFlags(cFlowChara& chara);
// After the chara's run states were rebuilt or their flows moved.
void FlowRunsChanged(cFlowChara& chara);
// The first run state at or past i that may be running or carry a trigger
// mark (every one when the list changed since it was filed); the list's
// length when none. A walk that asks again after each run follows the list
// as the run changes it.
size_t NextMarkedRun(cFlowChara& chara, size_t i);
// False when no run state of the chara holds a lead-in schedule: the
// lead-in walk then has nothing to look at.
bool SomeRunHasLeadIn(cFlowChara& chara);
// Starts every flow of the trigger that may start and whose conditions and
// key conditions hold.
void TriggerFlows(cFlowChara& chara, int nTrigger);
// True when every run of the trigger's kind was already tried since the
// chara's marks were cleared, its runs filed as they stand: raising the
// trigger again looks at no run and starts nothing.
bool TriggerAllTried(cFlowChara& chara, int nTrigger);
// Advances the chara's running flows (only its Died flows in the update of
// its defeat, bDied set), stops finished ones, then removes deleted run
// states and releases stop numbers. 1 when it removed run states: only then
// can the runs and the chara's flows differ in number.
int RunCharaFlows(cFlowChara& chara, int bDied);


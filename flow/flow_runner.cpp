#include "flow/flow_runner.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <functional>

#include "base/message_box.h"
#include "flow/conditions.h"
#include "flow/flow_host.h"
#include "flow/value_ops.h"
#include "platform/text_cp932.h"
#include "records/system.h"

namespace {

void SetNumberFlag(uint8_t* pFlags, int nNo) {
  if (nNo > 0 && nNo < FLOW_STOP_NUMBER_COUNT) pFlags[nNo] = 1;
}

bool NumberFlag(const uint8_t* pFlags, int nNo) { return nNo > 0 && nNo < FLOW_STOP_NUMBER_COUNT && pFlags[nNo]; }

void EndCommands(cFlowRun& run, cFlowChara& chara) {
  for (cCommandRun& c : run.m_vCommand) c.m_nFramesLeft = 0;
  int nNo = run.m_lpFlow ? run.m_lpFlow->m_byStopNo : 0;
  if (nNo != 0) {
    FLOWNUMBERFLAGS& nf = chara.FlowNumbers();
    SetNumberFlag(nf.m_abyStopped, nNo);
    nf.m_bSomeStopped = 1;
  }
}

// Moves on when a run starts that the current chara does not hold (or with
// no current chara): every chara's file is filed and marked whole again.
uint64_t s_nRunFileGeneration = 1;  // game thread only
// A refiling of any file, so that a walk sees its file filed again under it.
uint64_t s_nRunFileSerial = 0;

constexpr size_t TRIGGER_KINDS = 256;  // m_byTrigger is a byte

// The trigger's bit among the kinds whose runs are all tried; none for the
// kinds past the mask, and none with the retrigger setting, under which a
// tried run is raised again.
uint32_t TriedKindBit(int nTrigger) {
  return nTrigger >= 0 && nTrigger < 32 && !g_System.m_bRetrigger ? uint32_t{1} << nTrigger : 0;
}

bool FileFits(const FLOWRUNFILE& f, const cVector<cFlowRun>& vRun) {
  return f.nGeneration == s_nRunFileGeneration && f.lpRuns == vRun.data() && f.nRuns == vRun.size() &&
         (vRun.empty() || vRun.front().m_nFileSerial == f.nSerial);
}

// The chara's mark words: in the file itself for a chara of few runs.
uint64_t* MarkWords(FLOWNUMBERFLAGS& nf) {
  return nf.m_RunFile.nRuns <= FLOWRUNFILE::kInlineMarks ? &nf.m_RunFile.nMarked : nf.m_RunLists.vMarked.data();
}
size_t MarkWordCount(const FLOWRUNFILE& f) { return (size_t{f.nRuns} + 63) / 64; }

// The chara's runs filed anew; out of line, so that the walks' usual
// answer, a file that fits, stays a few instructions.
[[gnu::noinline]] void FileRuns(FLOWNUMBERFLAGS& nf, cVector<cFlowRun>& vRun) {
  FLOWRUNFILE& f = nf.m_RunFile;
  FLOWRUNLISTS& l = nf.m_RunLists;
  const size_t n = vRun.size();
  f.lpRuns = vRun.data();
  // A list too long for the count is never taken as filed: it is filed
  // again at every look.
  f.nRuns = static_cast<uint32_t>(n);
  f.nGeneration = s_nRunFileGeneration;
  f.nSerial = ++s_nRunFileSerial;
  nf.m_nTriedKinds = 0;
  nf.m_bSomeLeadIn = 0;
  for (const cFlowRun& r : vRun) nf.m_bSomeLeadIn |= r.m_bHasLeadIn;
  if (n <= FLOWRUNFILE::kInlineRuns) {
    f.nNoFlow = 0;
    for (size_t i = 0; i < n; ++i) {
      f.abyTrigger[i] = vRun[i].m_lpFlow ? vRun[i].m_lpFlow->m_byTrigger : 0;
      if (!vRun[i].m_lpFlow) f.nNoFlow = static_cast<uint16_t>(f.nNoFlow | (1u << i));
    }
    l.vStart.clear();
    l.vByTrigger.clear();
  } else {
    l.vStart.assign(TRIGGER_KINDS + 1, 0);
    for (const cFlowRun& r : vRun)
      if (r.m_lpFlow) ++l.vStart[r.m_lpFlow->m_byTrigger + 1];
    for (size_t t = 0; t < TRIGGER_KINDS; ++t) l.vStart[t + 1] += l.vStart[t];
    l.vByTrigger.resize(l.vStart[TRIGGER_KINDS]);
    std::vector<uint32_t> vFill(l.vStart.begin(), l.vStart.end() - 1);
    for (size_t i = 0; i < n; ++i)
      if (vRun[i].m_lpFlow) l.vByTrigger[vFill[vRun[i].m_lpFlow->m_byTrigger]++] = static_cast<uint32_t>(i);
  }
  // Nothing is known of the runs' states: every one is looked at once.
  if (n <= FLOWRUNFILE::kInlineMarks) {
    f.nMarked = ~uint64_t{0};
    l.vMarked.clear();
  } else {
    l.vMarked.assign((n + 63) / 64, ~uint64_t{0});
  }
  if (n) vRun.front().m_nFileSerial = f.nSerial;
}

// The chara's file as its runs stand now.
inline FLOWNUMBERFLAGS& FiledRuns(cFlowChara& chara, uint64_t* lpSerial = nullptr) {
  FLOWNUMBERFLAGS& nf = chara.FlowNumbers();
  cVector<cFlowRun>& vRun = chara.FlowRuns();
  if (!FileFits(nf.m_RunFile, vRun)) FileRuns(nf, vRun);
  if (lpSerial) *lpSerial = nf.m_RunFile.nSerial;
  return nf;
}

// The trigger kind of run i, -1 for a run of no flow, from a file that fits
// the list as it stands (NextMarkedRun filed it): a chara of few runs keeps
// them in the file, so that the flow itself is not read.
int FiledTrigger(const FLOWRUNFILE& f, const cVector<cFlowRun>& vRun, size_t i) {
  if (f.nRuns <= FLOWRUNFILE::kInlineRuns) return (f.nNoFlow >> i) & 1 ? -1 : f.abyTrigger[i];
  return vRun[i].m_lpFlow ? vRun[i].m_lpFlow->m_byTrigger : -1;
}

// The run will be running or carry a trigger mark: the marked walks find it.
void MarkRun(cFlowChara* lpChara, const cFlowRun& run) {
  if (!lpChara) {
    ++s_nRunFileGeneration;
    return;
  }
  const cVector<cFlowRun>& vRun = lpChara->FlowRuns();
  const std::less<const cFlowRun*> before;
  if (vRun.empty() || before(&run, vRun.data()) || !before(&run, vRun.data() + vRun.size())) {
    ++s_nRunFileGeneration;
    return;
  }
  FLOWNUMBERFLAGS& nf = FiledRuns(*lpChara);
  const size_t i = static_cast<size_t>(&run - vRun.data());
  MarkWords(nf)[i >> 6] |= uint64_t{1} << (i & 63);
}

// Trigger-18 flows run at once inside StartFlow; a command of one that starts
// another such flow nests. Deeper than this is a loop of flows starting each
// other.
constexpr int MAX_AT_ONCE_NESTING = 16;
int s_nAtOnceNesting = 0;  // written and read by the game thread only

void RunAtOnce(cFlowRun& run) {
  FLOWCONTEXT saved = g_FlowContext;
  ++s_nAtOnceNesting;
  run.m_bRunningAtOnce = 1;
  g_FlowContext.m_lpCurFlow = &run;
  run.m_bAbort = 0;
  for (run.m_nFurthest = 0; run.m_nFurthest < static_cast<int32_t>(run.m_vCommand.size()); ++run.m_nFurthest) {
    cCommandRun& c = run.m_vCommand[run.m_nFurthest];
    if (!c.m_lpCommand || c.m_lpCommand->m_byKind < FlowCommandKind::FlowControl || !c.m_lpCommand->m_byWithNext)
      continue;
    if (!StepCommand(c)) ErrorBoxfIfLogging("%s", Sjis("使用時間0なので、ここにくることはあり得ないはず！").c_str());
    if (run.m_bAbort) break;
    c.m_bDone = 1;
  }
  run.m_bRunningAtOnce = 0;
  --s_nAtOnceNesting;
  g_FlowContext.m_lpCurFlow = saved.m_lpCurFlow;
  g_FlowContext.m_lpCurCommand = saved.m_lpCurCommand;
}

}  // namespace

void BuildFlowRuns(cVector<cFlowRun>& vRun, const cVector<cEdFlow>& vFlow, const FLOWTIMING& timing) {
  vRun.clear();
  vRun.resize(vFlow.size());
  for (size_t i = 0; i < vFlow.size(); ++i) {
    cFlowRun& run = vRun[i];
    const cEdFlow& flow = vFlow[i];
    run.m_nIndex = static_cast<int32_t>(i);
    run.m_lpFlow = &flow;
    // Tags the flow's animations; 0 is left for animations of no flow.
    run.m_nEffectTag = static_cast<int32_t>(i) + 1;
    for (const cEdKeyCondition& k : flow.m_vecKeyCondition) run.m_vKeyCondition.push_back(&k);
    run.m_vCommand.resize(flow.m_vecCommand.size());
    for (size_t j = 0; j < flow.m_vecCommand.size(); ++j) {
      const cEdCommand& cmd = flow.m_vecCommand[j];
      cCommandRun& c = run.m_vCommand[j];
      c.m_lpCommand = &cmd;
      // Tenths of a second at 60 frames per second, times the frame factor.
      int64_t nTime = static_cast<int64_t>(cmd.m_nTimeBase) + static_cast<int64_t>(cmd.m_nTimeStep) * timing.nStep;
      int64_t nFrames = nTime * timing.nFrameFactor * 6;
      c.m_nDuration = Saturate32(nFrames);
      if (cmd.m_pMove) {
        const cEdMove& mv = *cmd.m_pMove;
        double dDiv = timing.dSpeedDiv != 0 ? timing.dSpeedDiv : 1.0;
        c.m_dSpeed = (mv.m_nSpeed + static_cast<double>(mv.m_nSpeedStep) * timing.nStep) * 0.1 / dDiv;
        if (mv.m_bySpeed2On) c.m_dSpeed2 = mv.m_nSpeed2 * 0.1 / dDiv;
        c.m_nDirection = mv.m_byDirection;
      }
    }
    BuildLeadInSchedule(run, timing);
  }
}

void StartFlow(cFlowRun& run) {
  if (run.m_bRunningAtOnce) return;  // a flow that starts itself while it runs at once
  MarkRun(g_FlowContext.m_lpCurChara, run);
  run.m_nStartCount += 1;
  run.m_bRunning = 1;
  run.m_nFurthest = 0;
  run.m_nFrame = 0;
  run.m_bMessageWait = 0;
  for (cCommandRun& c : run.m_vCommand) c.m_bDone = 0;
  run.m_bStarted = 1;
  if (!run.m_lpFlow) return;
  cFlowChara* pChara = g_FlowContext.m_lpCurChara;
  int nNo = run.m_lpFlow->m_byStopNo;
  if (run.m_lpFlow->m_byTrigger == FlowTrigger::Always && nNo != 0 && pChara) {
    FLOWNUMBERFLAGS& nf = pChara->FlowNumbers();
    SetNumberFlag(nf.m_abyStarted, nNo);
    SetNumberFlag(nf.m_abyStartedThisFrame, nNo);
    nf.m_bSomeStartedThisFrame = 1;
  }
  if (run.m_lpFlow->m_byTrigger == FlowTrigger::BeforeStageStart && !run.m_vCommand.empty() && pChara &&
      s_nAtOnceNesting < MAX_AT_ONCE_NESTING) {
    RunAtOnce(run);
    StopFlow(run, *pChara);
  }
}

void StartFlow(cFlowChara& chara, cFlowRun& run) {
  cFlowChara* pSaved = g_FlowContext.m_lpCurChara;
  g_FlowContext.m_lpCurChara = &chara;
  StartFlow(run);
  g_FlowContext.m_lpCurChara = pSaved;
}

int RunFlow(cFlowRun& run) {
  g_FlowContext.m_lpCurFlow = &run;
  run.m_bAbort = 0;
  const int32_t nCount = static_cast<int32_t>(run.m_vCommand.size());
  if (nCount == 0) return 1;
  for (int32_t i = 0; i <= run.m_nFurthest && i < nCount; ++i) {
    cCommandRun& c = run.m_vCommand[i];
    if (c.m_bDone) continue;
    const cEdCommand* pCmd = c.m_lpCommand;
    bool bParallel = pCmd && pCmd->m_byWithNext == 1;
    bool bStaying = pCmd && IsStayingMessage(*pCmd);
    if (c.m_nFramesLeft == 0) {
      ResetCommandRun(c);
      if (!bStaying && !bParallel) run.m_bMessageWait = 0;
    }
    // A command that restarted this flow ends its sub-step before anything
    // is marked, so the flow keeps its fresh start and is not stopped as
    // finished.
    const int32_t nStarts = run.m_nStartCount;
    if (bParallel) {
      if (StepCommand(c)) {
        if (run.m_nStartCount != nStarts) return 0;
        c.m_bDone = 1;
        if (i == nCount - 1) return 1;
      }
      if (i == run.m_nFurthest) run.m_nFurthest += 1;
      if (run.m_bAbort) return 0;
      continue;
    }
    if (!StepCommand(c)) {
      if (run.m_bAbort) return 0;
      continue;
    }
    if (run.m_nStartCount != nStarts) return 0;
    c.m_bDone = 1;
    if (bStaying) run.m_bMessageWait = 1;
    if (i == nCount - 1) return 1;
    run.m_nFurthest += 1;
    break;
  }
  if (run.m_vCommand[nCount - 1].m_bDone) return 1;
  run.m_nFrame += 1;
  return 0;
}

void StopFlow(cFlowRun& run, cFlowChara& chara) {
  if (!run.m_bRunning) return;
  run.m_bRunning = 0;
  EndCommands(run, chara);
}

void PauseFlow(cFlowRun& run) { run.m_bPaused = 1; }
void ResumeFlow(cFlowRun& run) { run.m_bPaused = 0; }

void StopFlowForever(cFlowRun& run, cFlowChara& chara) {
  run.m_bStopForever = 1;
  if (run.m_bRunning) EndCommands(run, chara);
}

void FlowRunsChanged(cFlowChara& chara) { chara.FlowNumbers().m_RunFile.nGeneration = 0; }

namespace {

// The next marked run from i on (i below the list's size) among many runs,
// or with the list to file anew.
[[gnu::noinline]] size_t NextMarkedFiled(FLOWNUMBERFLAGS& nf, cVector<cFlowRun>& vRun, size_t i) {
  const size_t n = vRun.size();
  if (!FileFits(nf.m_RunFile, vRun)) FileRuns(nf, vRun);
  const uint64_t* pWords = MarkWords(nf);
  const size_t nWords = MarkWordCount(nf.m_RunFile);
  size_t w = i >> 6;
  uint64_t bits = pWords[w] & (~uint64_t{0} << (i & 63));
  while (bits == 0) {
    if (++w >= nWords) return n;
    bits = pWords[w];
  }
  return std::min(n, (w << 6) + static_cast<size_t>(std::countr_zero(bits)));
}

// The next marked run from i on, or the list's end. A filed chara of few
// runs finds it in the file's one word.
[[gnu::always_inline]] inline size_t NextMarked(FLOWNUMBERFLAGS& nf, cVector<cFlowRun>& vRun, size_t i) {
  const size_t n = vRun.size();
  if (i >= n) return n;
  if (n <= FLOWRUNFILE::kInlineMarks && FileFits(nf.m_RunFile, vRun)) {
    const uint64_t bits = nf.m_RunFile.nMarked & (~uint64_t{0} << i);
    return bits == 0 ? n : std::min(n, static_cast<size_t>(std::countr_zero(bits)));
  }
  return NextMarkedFiled(nf, vRun, i);
}

}  // namespace

size_t NextMarkedRun(cFlowChara& chara, size_t i) { return NextMarked(chara.FlowNumbers(), chara.FlowRuns(), i); }

bool SomeRunHasLeadIn(cFlowChara& chara) {
  // An empty list is not filed, as the marked walks do not file it.
  return !chara.FlowRuns().empty() && FiledRuns(chara).m_bSomeLeadIn != 0;
}

void ClearTriggerFlags(cFlowChara& chara) {
  cVector<cFlowRun>& vRun = chara.FlowRuns();
  for (size_t i = NextMarkedRun(chara, 0); i < vRun.size(); i = NextMarkedRun(chara, i + 1)) {
    cFlowRun& run = vRun[i];
    run.m_bTried = 0;
    run.m_bStarted = 0;
    // Marked again when a trigger or a start reaches it.
    if (!run.m_bRunning) MarkWords(FiledRuns(chara))[i >> 6] &= ~(uint64_t{1} << (i & 63));
  }
  FLOWNUMBERFLAGS& nf = chara.FlowNumbers();
  nf.m_nTriedKinds = 0;
  if (nf.m_bSomeStartedThisFrame) {
    nf.m_bSomeStartedThisFrame = 0;
    for (uint8_t& b : nf.m_abyStartedThisFrame) b = 0;
  }
}

namespace {

// The walk of the runs filed under the trigger; out of line, so that a
// raise that finds them all tried stays a few instructions.
[[gnu::noinline]] void TriggerFiledRuns(cFlowChara& chara, int nTrigger) {
  g_FlowContext.m_lpCurChara = &chara;
  cVector<cFlowRun>& vRun = chara.FlowRuns();
  // The runs filed under the trigger, in list order. The commands of a
  // before-stage-start flow run inside this walk and may change the list:
  // from then on the walk goes on by index over the whole list.
  uint64_t nSerial = 0;
  FLOWNUMBERFLAGS& nf = FiledRuns(chara, &nSerial);
  FLOWRUNFILE& f = nf.m_RunFile;
  const FLOWRUNLISTS& l = nf.m_RunLists;
  const bool bFiled = nTrigger >= 0 && static_cast<size_t>(nTrigger) < TRIGGER_KINDS;
  // Without the retrigger setting, a trigger whose runs were all tried
  // since the marks were cleared has nothing left to start.
  const uint32_t nKindBit = TriedKindBit(nTrigger);
  bool bAllTried = nKindBit != 0;
  // A few runs are found by their kinds kept in the file, many by the
  // runs filed under the trigger.
  const bool bInline = bFiled && f.nRuns <= FLOWRUNFILE::kInlineRuns;
  size_t k = bFiled && !bInline ? l.vStart[static_cast<size_t>(nTrigger)] : 0;
  const size_t kEnd = bFiled && !bInline ? l.vStart[static_cast<size_t>(nTrigger) + 1] : 0;
  bool bWhole = !bFiled;
  size_t iNext = 0;
  for (;;) {
    if (!bWhole && !(FileFits(f, vRun) && f.nSerial == nSerial)) bWhole = true;
    size_t i = 0;
    if (bWhole) {
      if (iNext >= vRun.size()) break;
      i = iNext++;
    } else if (bInline) {
      while (iNext < f.nRuns && (f.abyTrigger[iNext] != nTrigger || (f.nNoFlow >> iNext) & 1)) ++iNext;
      if (iNext >= f.nRuns) break;
      i = iNext++;
    } else {
      if (k >= kEnd) break;
      i = l.vByTrigger[k++];
      iNext = i + 1;
    }
    ++f.nTriggerLooks;
    cFlowRun& run = vRun[i];
    // A run the file gives has a flow of the trigger (the file is made
    // again whenever a run's flow changes).
    if (bWhole && (!run.m_lpFlow || run.m_lpFlow->m_byTrigger != nTrigger)) continue;
    if (run.m_bDeleted) {
      bAllTried = false;
      continue;
    }
    // Without the project's retrigger setting a run is raised once until
    // its mark is cleared; with it, by every raise of its trigger.
    if (run.m_bTried && !g_System.m_bRetrigger) continue;
    run.m_bTried = 1;
    MarkRun(&chara, run);
    if (run.m_bRunning || run.m_bPaused || run.m_bStopForever || run.m_bStarted) continue;
    int nNo = run.m_lpFlow->m_byStopNo;
    if (nTrigger == FlowTrigger::Always && nNo != 0) {
      if (NumberFlag(nf.m_abyStarted, nNo) || NumberFlag(nf.m_abyStartedThisFrame, nNo)) continue;
    }
    if (!CheckFlowConditions(run, chara) || !chara.KeyConditionsHold(run)) continue;
    run.m_nTriggerKey = chara.FirstPressedKeyHistory();
    StartFlow(run);
  }
  // The walk went through the file as it stands (a filing on the way would
  // have turned it into the whole-list walk).
  if (bAllTried && !bWhole) nf.m_nTriedKinds |= nKindBit;
}

}  // namespace

bool TriggerAllTried(cFlowChara& chara, int nTrigger) {
  const FLOWNUMBERFLAGS& nf = chara.FlowNumbers();
  return (nf.m_nTriedKinds & TriedKindBit(nTrigger)) && FileFits(nf.m_RunFile, chara.FlowRuns());
}

void TriggerFlows(cFlowChara& chara, int nTrigger) {
  if (!TriggerAllTried(chara, nTrigger)) TriggerFiledRuns(chara, nTrigger);
  g_FlowContext.m_lpCurChara = nullptr;
  g_FlowContext.m_lpCurFlow = nullptr;
  g_FlowContext.m_lpCurCommand = nullptr;
}

int RunCharaFlows(cFlowChara& chara, int bDied) {
  g_FlowContext.m_lpCurChara = &chara;
  cVector<cFlowRun>& vRun = chara.FlowRuns();
  // The defeat's own update steps its Died flows alone, whatever HP is left:
  // a chara that falls into a pit, is squeezed or ends itself fires no
  // last shot. An ordinary update goes on until the HP runs out.
  const bool bDead = bDied != 0;
  FLOWNUMBERFLAGS& nf = chara.FlowNumbers();
  // The marked runs hold every running one.
  for (size_t i = NextMarked(nf, vRun, 0); i < vRun.size(); i = NextMarked(nf, vRun, i + 1)) {
    cFlowRun& run = vRun[i];
    // A run state deleted earlier in this pass waits for its removal below.
    if (!run.m_bRunning || run.m_bPaused || run.m_bStopForever || run.m_bDeleted) continue;
    const int nTrigger = FiledTrigger(nf.m_RunFile, vRun, i);
    if (bDead && nTrigger != FlowTrigger::Died) continue;
    if (run.m_vCommand.empty() || RunFlow(run) == 1) StopFlow(run, chara);
    if (chara.IsRemoved() || (!bDead && nTrigger != FlowTrigger::Died && chara.Status(CharaStatus::Hp) < 1)) break;
  }
  g_FlowContext.m_lpCurChara = nullptr;
  g_FlowContext.m_lpCurFlow = nullptr;
  g_FlowContext.m_lpCurCommand = nullptr;
  int bRemoved = 0;
  if (nf.m_bSomeDeleted) {
    nf.m_bSomeDeleted = 0;
    bRemoved = std::erase_if(vRun, [](const cFlowRun& r) { return r.m_bDeleted != 0; }) != 0;
  }
  if (nf.m_bSomeStopped) {
    nf.m_bSomeStopped = 0;
    for (int n = 0; n < FLOW_STOP_NUMBER_COUNT; ++n) {
      if (!nf.m_abyStopped[n]) continue;
      nf.m_abyStarted[n] = 0;
      nf.m_abyStopped[n] = 0;
    }
  }
  return bRemoved;
}

/*
 * Decides whether a flow may run by evaluating its condition list. CheckFlowConditions hands the
 * flow's list, mode and latch flag, with the run's latched word, to CheckConditionList. That calls
 * EvaluateConditionList, which calls EvaluateCondition for each entry. Status conditions go on to
 * EvaluateStatusCondition, and three kinds are answered by the chara's Test methods. The scope,
 * subject and value readers here are shared with the status commands. Evaluating a status
 * condition writes the operand it read back into the condition record.
 */
#include "flow/conditions.h"

#include <algorithm>

#include "flow/flow_host.h"
#include "flow/flow_runner.h"
#include "flow/value_ops.h"
#include "records/progress.h"

namespace {

bool CompareAtWidth(int32_t a, int32_t b, int op, int nBytes) {
  // Both sides are cut to the status's width before comparing, so an operand beyond the narrow
  // range wraps: 200 compared as int8 becomes -56.
  if (nBytes == 1) return CompareI8(static_cast<int8_t>(a), static_cast<int8_t>(b), op);
  if (nBytes == 2) return CompareI16(static_cast<int16_t>(a), static_cast<int16_t>(b), op);
  return CompareByOp(a, b, op);
}

}  // namespace

// Scope 0 is the common variables and 1 the stage's. Any other scope gives null, which callers
// treat as "no value".
cVector<int32_t>* VarsOfScope(int nScope) {
  if (nScope == 0) return &CommonVars();
  if (nScope == 1) return &FlowStage().StageVars();
  return nullptr;
}

// Only self and target give a chara. The system subject and unknown codes give null.
cFlowChara* SubjectChara(cFlowChara& self, int nSubject) {
  if (nSubject == FlowSubject::Self) return &self;
  if (nSubject == FlowSubject::Target) return self.Target();
  return nullptr;
}

int32_t ReadCharaStatus(cFlowChara& chara, int nStatus, int nVarIndex) {
  // A chara variable is read through CheckedAt. Other statuses outside 1..14 read as 0.
  if (nStatus == CharaStatus::Variable) return chara.Vars().CheckedAt(nVarIndex);
  if (nStatus < 0 || nStatus >= CHARA_STATUS_COUNT) return 0;
  return chara.Status(nStatus);
}

int32_t ReadSystemValue(int nIndex) {
  cFlowStage& stage = FlowStage();
  switch (nIndex) {
    // Time reads 0 while the stage's timer is off.
    case SystemValue::Time: return stage.TimeOn() ? stage.TimeCounter() : 0;
    case SystemValue::ScrollX: return stage.ScrollSpeed(0);
    case SystemValue::ScrollY: return stage.ScrollSpeed(1);
    case SystemValue::Score: return g_Progress.m_nScore;
    case SystemValue::Lives: return g_Progress.m_nLives;
    default: return 0;
  }
}

// Returns 1 or 0. The operand comes from m_bySource in the same four ways as the StatusOp command.
int EvaluateStatusCondition(const cEdCondition& cond, cFlowChara& subject) {
  // The operand.
  int32_t nOperand = 0;
  switch (cond.m_bySource) {
    case ValueSource::Constant: nOperand = cond.m_nValue; break;
    case ValueSource::Random: nOperand = RandomBetween(cond.m_nRandMin, cond.m_nRandMax); break;
    case ValueSource::Status:
      if (cond.m_byOpSubject == FlowSubject::System) {
        nOperand = cond.m_byOpStatus < SYSTEM_VALUE_COUNT ? ReadSystemValue(cond.m_byOpStatus) : 0;
      } else if (cond.m_byOpSubject == FlowSubject::Self || cond.m_byOpSubject == FlowSubject::Target) {
        cFlowChara* pOp = SubjectChara(subject, cond.m_byOpSubject);
        // A missing target makes the condition false, where the command would only end.
        if (!pOp) return 0;
        if (cond.m_byOpStatus == CharaStatus::Sight && pOp->IsComputer()) return 0;
        if (cond.m_byOpStatus < CHARA_STATUS_COUNT)
          nOperand = ReadCharaStatus(*pOp, cond.m_byOpStatus, cond.m_nOpVarIndex);
        if (cond.m_byOpStatus == CharaStatus::Stopping) pOp->BrakingChanged();
      }
      break;
    case ValueSource::Variable: {
      cVector<int32_t>* pVars = VarsOfScope(cond.m_byOpVarScope);
      nOperand = pVars ? pVars->CheckedAt(cond.m_nOpVarIndex) : 0;
      break;
    }
    default: break;
  }
  // The operand read is kept in the condition's value. The records read
  // here are the running game's own copies (the live objects' definitions,
  // the stage's items and blocks), never constants.
  const_cast<cEdCondition&>(cond).m_nValue = nOperand;

  // Category 1 compares a variable of scope m_byVarScope with the operand. Categories other than 0
  // and 1 are false.
  if (cond.m_byCategory == 1) {
    cVector<int32_t>* pVars = VarsOfScope(cond.m_byVarScope);
    if (!pVars) return 0;
    if (cond.m_byPercent) nOperand = 0;
    return CompareByOp(pVars->CheckedAt(cond.m_nVarIndex), nOperand, cond.m_byCompareOp);
  }
  if (cond.m_byCategory != 0) return 0;

  if (cond.m_bySubject == FlowSubject::System) {
    int n = cond.m_byStatus;
    if (n >= SYSTEM_VALUE_COUNT) return 0;
    int32_t nValue = ReadSystemValue(n);
    // With unlimited lives, no lives comparison holds.
    if (n == SystemValue::Lives && nValue == kUnlimitedLives) return 0;
    if (cond.m_byPercent)
      nOperand = std::clamp(PercentOf(0, nOperand), g_FlowSystemRange[n].nMin, g_FlowSystemRange[n].nMax);
    return CompareByOp(nValue, nOperand, cond.m_byCompareOp);
  }
  cFlowChara* pChara = SubjectChara(subject, cond.m_bySubject);
  if (!pChara || cond.m_byStatus >= CHARA_STATUS_COUNT) return 0;
  const FLOWSTATUSENTRY& e = g_FlowStatusTable[cond.m_byStatus];
  int32_t nValue = ReadCharaStatus(*pChara, cond.m_byStatus, cond.m_nVarIndex);
  if (cond.m_byPercent) {
    // The percentage base is the status named by the table entry's nPercentOf, or 0 when that is
    // 0. The result is clamped to the entry's condition range.
    int32_t nBase = e.nPercentOf ? pChara->Status(e.nPercentOf) : 0;
    nOperand = std::clamp(PercentOf(nBase, nOperand), e.nCondMin, e.nCondMax);
  }
  return CompareAtWidth(nValue, nOperand, cond.m_byCompareOp, e.nBytes);
}

// The variable kinds compare m_nValue directly, without any operand source. Unknown kinds are
// false.
int EvaluateCondition(const cEdCondition& cond, cFlowChara& subject) {
  switch (cond.m_byKind) {
    case FlowConditionKind::CommonVarCondition:
      return CompareByOp(CommonVars().CheckedAt(cond.m_nVarIndex), cond.m_nValue, cond.m_byCompareOp);
    case FlowConditionKind::StageVarCondition:
      return CompareByOp(FlowStage().StageVars().CheckedAt(cond.m_nVarIndex), cond.m_nValue, cond.m_byCompareOp);
    case FlowConditionKind::CharaVarCondition:
      return CompareByOp(subject.Vars().CheckedAt(cond.m_nVarIndex), cond.m_nValue, cond.m_byCompareOp);
    case FlowConditionKind::StatusCondition: return EvaluateStatusCondition(cond, subject);
    case FlowConditionKind::StatusCondition2: return subject.TestStateValue(cond) ? 1 : 0;
    case FlowConditionKind::StatusCondition3: return subject.TestStateFlag(cond) ? 1 : 0;
    case FlowConditionKind::DistanceCondition: return subject.TestPosition(cond) ? 1 : 0;
    default: return 0;
  }
}

int EvaluateConditionList(const cVector<cEdCondition>& vCond, int nMode, cFlowChara& subject) {
  // All stops at the first false entry and Any at the first true one. An empty list gives 1 for
  // All and 0 for Any. Unknown modes give 0.
  if (nMode == ConditionMode::All) {
    for (const cEdCondition& c : vCond)
      if (!EvaluateCondition(c, subject)) return 0;
    return 1;
  }
  if (nMode == ConditionMode::Any) {
    for (const cEdCondition& c : vCond)
      if (EvaluateCondition(c, subject)) return 1;
    return 0;
  }
  return 0;
}

int CheckConditionList(const cVector<cEdCondition>& vCond, int nMode, int bLatch, int32_t& bLatched,
                       cFlowChara& subject) {
  // An empty list passes in every mode. With bLatch set, once the list has passed, later checks
  // pass without evaluating it again.
  if (vCond.empty()) return 1;
  if (bLatch && bLatched) return 1;
  if (!EvaluateConditionList(vCond, nMode, subject)) return 0;
  // The latch word is set on every pass, even when bLatch is 0, but it is read only when bLatch is
  // set.
  bLatched = 1;
  return 1;
}

int CheckFlowConditions(cFlowRun& run, cFlowChara& subject) {
  // A run with no flow record always passes.
  if (!run.m_lpFlow) return 1;
  const cEdFlow& f = *run.m_lpFlow;
  return CheckConditionList(f.m_vecCondition, f.m_byCondMode, f.m_byLatch, run.m_bLatched, subject);
}

// Executors of the target and status commands: SetTarget, StatusOp and
// StatusOp2.
#include <algorithm>

#include "flow/command_executors.h"
#include "flow/conditions.h"
#include "flow/flow_host.h"
#include "flow/value_ops.h"
#include "records/progress.h"

namespace {

// StatusOp's operand; false when the command must end without effect.
bool StatusOpOperand(cFlowChara& chara, const FLOWPARAMS& p, int32_t& nOperand) {
  // p[6] picks the operand's source: 0 the constant p[7], 1 a random number between p[8] and p[9],
  // 2 status p[13] of subject p[12] (p[11] is the chara variable index), 3 variable p[11] of scope
  // p[10]. Any other source gives 0.
  switch (p[6]) {
    case 0: nOperand = p[7]; return true;
    case 1: nOperand = RandomBetween(p[8], p[9]); return true;
    case 2: {
      if (p[12] == FlowSubject::System) {
        // A system index outside 0..SYSTEM_VALUE_COUNT-1 reads as 0 instead of ending the command.
        nOperand = (p[13] >= 0 && p[13] < SYSTEM_VALUE_COUNT) ? ReadSystemValue(p[13]) : 0;
        return true;
      }
      cFlowChara* pOp = SubjectChara(chara, p[12]);
      // Only a missing target ends the command. A subject code that names neither self nor target
      // gives operand 0, and the command still runs.
      if (p[12] == FlowSubject::Target && !pOp) return false;
      nOperand = 0;
      if (pOp && p[13] >= 0 && p[13] < CHARA_STATUS_COUNT) {
        nOperand = ReadCharaStatus(*pOp, p[13], p[11]);
        // Reading the stopping status has a side effect: the operand chara's braking is worked out
        // again.
        if (p[13] == CharaStatus::Stopping) pOp->BrakingChanged();
      }
      return true;
    }
    case 3: {
      cVector<int32_t>* pVars = VarsOfScope(p[10]);
      nOperand = pVars ? pVars->CheckedAt(p[11]) : 0;
      return true;
    }
    default: nOperand = 0; return true;
  }
}

// p[4] picks the system value, p[5] the assignment operator and p[14] percent mode. Each index
// that passes the range check has a case, so pValue is set before it is used.
void SystemOp(const FLOWPARAMS& p, int32_t nOperand) {
  const int n = p[4];
  if (n < 0 || n >= SYSTEM_VALUE_COUNT) return;
  cFlowStage& stage = FlowStage();
  int32_t* pValue = nullptr;
  switch (n) {
    case SystemValue::Time: pValue = &stage.TimeCounter(); break;
    case SystemValue::ScrollX: pValue = &stage.ScrollSpeed(0); break;
    case SystemValue::ScrollY: pValue = &stage.ScrollSpeed(1); break;
    case SystemValue::Score: pValue = &g_Progress.m_nScore; break;
    case SystemValue::Lives:
      // When lives are unlimited, the marker value is left as it is, so no operation can turn it
      // into a count.
      if (g_Progress.m_nLives == kUnlimitedLives) return;
      pValue = &g_Progress.m_nLives;
      break;
  }
  if (p[14]) nOperand = PercentOf(*pValue, nOperand);
  // The result is held to the bounds that g_FlowSystemRange gives for this system value.
  ApplyAssignOp(pValue, nOperand, p[5], g_FlowSystemRange[n].nMin, g_FlowSystemRange[n].nMax);
  if (n == SystemValue::ScrollX || n == SystemValue::ScrollY) {
    int nAxis = n == SystemValue::ScrollX ? 0 : 1;
    // The stored speed is handed back to SetScrollSpeed with the axis's present auto-scroll flag,
    // so the scroller runs at the new value.
    stage.SetScrollSpeed(nAxis, stage.AutoScroll(nAxis), *pValue);
  }
}

// p[17] skips invincible subjects. bOther marks a subject other than the chara whose flow runs,
// and only such a subject can set the stage's defeated flag.
void CharaOp(cFlowChara& chara, cFlowChara& subject, const FLOWPARAMS& p, int32_t nOperand) {
  const int n = p[4];
  if (n < 0 || n >= CHARA_STATUS_COUNT) return;
  if (p[17] && subject.IsInvincible()) return;
  const bool bOther = &subject != &chara;
  const FLOWSTATUSENTRY& e = g_FlowStatusTable[n];
  // HP and SP change through ChangeLife or ChangeSp by a difference, not through SetStatus. The
  // operator is applied to a copy of the present value. p[15] 1 takes the operand as a percentage
  // of the maximum, and 2 as a percentage of the present value.
  if (n == CharaStatus::Hp || n == CharaStatus::Sp) {
    const bool bHp = n == CharaStatus::Hp;
    int32_t nPresent = subject.Status(n);
    if (p[15] == 1) nOperand = PercentOf(subject.Status(bHp ? CharaStatus::MaxHp : CharaStatus::MaxSp), nOperand);
    else if (p[15] == 2) nOperand = PercentOf(nPresent, nOperand);
    int32_t nNew = nPresent;
    ApplyAssignOp(&nNew, nOperand, p[5], e.nOpMin, e.nOpMax);
    // The difference is taken in 64 bits, so it cannot overflow before Saturate32 holds it to the
    // 32-bit range.
    int32_t nDelta = Saturate32(static_cast<int64_t>(nNew) - nPresent);
    if (bHp) {
      subject.ChangeLife(nDelta, TRUE, p[16] != 0);
      // Only another chara brought to 0 HP or less is reported as defeated. A flow lowering its
      // own chara's HP is not reported.
      if (bOther && subject.Status(CharaStatus::Hp) <= 0) FlowStage().SetOtherCharaDefeated();
    } else {
      subject.ChangeSp(nDelta, p[16] != 0);
    }
    return;
  }
  // The sight of a computer-operated chara is never changed. Status conditions likewise give false
  // for it.
  if (n == CharaStatus::Sight && subject.IsComputer()) return;
  if (n == CharaStatus::Variable) {
    // p[2] is the index into the subject's own variables.
    int32_t& v = subject.Vars().CheckedAt(p[2]);
    if (p[14]) nOperand = PercentOf(v, nOperand);
    ApplyAssignOp(&v, nOperand, p[5], e.nOpMin, e.nOpMax);
    return;
  }
  int32_t nValue = subject.Status(n);
  if (p[14]) nOperand = PercentOf(nValue, nOperand);
  // A narrow status's "*=" keeps its whole product, held to the status's
  // range, before it is stored at its width: a product cut to 8 or 16 bits
  // first would give a plainly wrong value (-20 *= 26 coming out as -8).
  ApplyAssignOp(&nValue, nOperand, p[5], e.nOpMin, e.nOpMax);
  // The value is clamped to the status's range first, then stored at the status's byte width.
  subject.SetStatus(n, AtWidth(nValue, e.nBytes));
  switch (n) {
    // Lowering the maximum pulls the present value down with it. For example, HP 80 with max HP
    // set to 50 leaves HP at 50.
    case CharaStatus::MaxHp:
      if (subject.Status(CharaStatus::Hp) > nValue) subject.SetStatus(CharaStatus::Hp, nValue);
      if (bOther && subject.Status(CharaStatus::Hp) <= 0) FlowStage().SetOtherCharaDefeated();
      break;
    case CharaStatus::MaxSp:
      if (subject.Status(CharaStatus::Sp) > nValue) subject.SetStatus(CharaStatus::Sp, nValue);
      break;
    // FALSE: the change does not come from a code statement, so only the radius is redone.
    case CharaStatus::Sight: subject.SightChanged(FALSE); break;
    case CharaStatus::Stopping: subject.BrakingChanged(); break;
    default: break;
  }
}

}  // namespace

void ExecSetTarget(cFlowChara& chara, cCommandRun&, const FLOWPARAMS& params) {
  // The chara gets the command's parameter array with a count of 10.
  chara.ChooseTarget(params.p, 10);
}

// p[0] 1 operates on a common or stage variable, and 0 on a status. Any other value does nothing.
// The operand is read first, so a missing target leaves everything untouched.
void ExecStatusOp(cFlowChara& chara, cCommandRun&, const FLOWPARAMS& p) {
  int32_t nOperand = 0;
  if (!StatusOpOperand(chara, p, nOperand)) return;
  if (p[0] == 1) {
    cVector<int32_t>* pVars = VarsOfScope(p[1]);
    if (!pVars) return;
    int32_t& v = pVars->CheckedAt(p[2]);
    if (p[14]) nOperand = PercentOf(v, nOperand);
    // Variables are held to -999999..999999, whatever the operator.
    ApplyAssignOp(&v, nOperand, p[5], -999999, 999999);
    return;
  }
  if (p[0] != 0) return;
  // p[3] is the subject: system, or a chara picked by SubjectChara.
  if (p[3] == FlowSubject::System) {
    SystemOp(p, nOperand);
    return;
  }
  cFlowChara* pSubject = SubjectChara(chara, p[3]);
  if (pSubject) CharaOp(chara, *pSubject, p, nOperand);
}

// A system subject sets the auto-scroll flag of axis p[1] (0 or 1) from p[2]. A chara subject sets
// switch p[1] (0..6) to p[2].
void ExecStatusOp2(cFlowChara& chara, cCommandRun&, const FLOWPARAMS& p) {
  if (p[0] == FlowSubject::System) {
    if (p[1] != 0 && p[1] != 1) return;
    cFlowStage& stage = FlowStage();
    BOOL& bAuto = stage.AutoScroll(p[1]);
    bAuto = p[2] != 0;
    // The stored speed is applied again so the changed flag takes effect.
    stage.SetScrollSpeed(p[1], bAuto, stage.ScrollSpeed(p[1]));
    return;
  }
  cFlowChara* pSubject = SubjectChara(chara, p[0]);
  if (!pSubject || p[1] < 0 || p[1] >= 7) return;
  pSubject->SetCharaSwitch(p[1], p[2]);
  // Switch 0 on another chara counts as a defeat, like HP brought to 0.
  if (p[1] == 0 && pSubject != &chara) FlowStage().SetOtherCharaDefeated();
}

/*
 * Fills a command's MOVERUN before it runs. MovePreparerOf picks a preparer by command kind, and
 * PrepareMoveCommand calls it. Each preparer works out its values as base + step × w: the angle, a
 * target offset in pixels, a homing value or circle radius and angles scaled by SpeedDivisorInt,
 * or a jump's speed and time base. Most then hand the distance to SetMoveByDistance, which turns
 * it into a speed or a duration. The direction helpers map modes to direction codes and codes to
 * degrees, and VelocityAtAngle turns an angle into x and y steps.
 */
#include "play/move_preparers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "play/jump_values.h"
#include "play/play_math.h"
#include "records/command_catalogue.h"
#include "records/flow_enums.h"

namespace {

// Field 3 + field 4 × w, mirrored for a chara facing right when field 5 is
// set, brought below 360 (a negative angle stays).
int PreparedAngle(const cEdMove& m, uint16_t w, bool bFacingRight) {
  // The product is 64-bit so a large step × w cannot overflow. For example, angle 30, step 10 and
  // w 5 give 80; mirrored, that becomes 280.
  int64_t a = m.m_nAngle + static_cast<int64_t>(m.m_nAngleStep) * w;
  // Mirroring comes before the reduction, so 400 mirrored becomes -40 and stays negative.
  if (m.m_byMirrorAngle && bFacingRight) a = 360 - a;
  if (a >= 360) a %= 360;
  return static_cast<int>(a);
}

void PrepareTarget(MOVERUN& run, const cEdMove& m, bool bFacingRight) {
  // Cells are 32 pixels, so cell 2 with dot 5 gives 69, or -69 when facing right with the mirror
  // bit set.
  run.nTargetX = m.m_nCellX * 32 + m.m_nDotX;
  run.nTargetY = m.m_nCellY * 32 + m.m_nDotY;
  if (bFacingRight && m.m_byMirrorX) run.nTargetX = -run.nTargetX;
  if (bFacingRight && m.m_byMirrorY) run.nTargetY = -run.nTargetY;
}

void ByDistance(MOVERUN& run, const cEdMove& m, uint16_t w) {
  // Timing 0 leaves both speed and duration as they were.
  if (m.m_byTiming != 0) SetMoveByDistance(run, m, w);
}

void PrepareStraightMove(MOVERUN& run, const cEdCommand& c, int, uint16_t w, bool bRight) {
  const cEdMove& m = *c.m_pMove;
  run.nAngle = PreparedAngle(m, w, bRight);
  // With any other target mode the run keeps the target it already held.
  if (m.m_byTargetMode == 1) PrepareTarget(run, m, bRight);
  ByDistance(run, m, w);
}

void PrepareMoveBySetter(MOVERUN& run, const cEdCommand& c, int, uint16_t w, bool) { ByDistance(run, *c.m_pMove, w); }

void PrepareChargeMove(MOVERUN& run, const cEdCommand& c, int, uint16_t w, bool bRight) {
  const cEdMove& m = *c.m_pMove;
  run.nAngle = PreparedAngle(m, w, bRight);
  PrepareTarget(run, m, bRight);
  ByDistance(run, m, w);
}

void PrepareHomingMove(MOVERUN& run, const cEdCommand& c, int, uint16_t w, bool bRight) {
  const cEdMove& m = *c.m_pMove;
  PrepareTarget(run, m, bRight);
  run.nRange = static_cast<int>((m.m_nRange + static_cast<int64_t>(m.m_nRangeStep) * w) * SpeedDivisorInt());
  ByDistance(run, m, w);
}

void PrepareCircleMove(MOVERUN& run, const cEdCommand& c, int, uint16_t w, bool bRight) {
  const cEdMove& m = *c.m_pMove;
  const int n = SpeedDivisorInt();
  int a = 0;
  // Mirroring X adds 180 to both angles and flips the turn. Mirroring Y flips it again, so with
  // both set the turn is unchanged but the angles keep the +180.
  if (bRight && m.m_byMirrorX) {
    a = 180;
    run.byTurning = run.byTurning ? 0 : 1;
  }
  if (bRight && m.m_byMirrorY) run.byTurning = run.byTurning ? 0 : 1;
  int64_t r = m.m_nRange + static_cast<int64_t>(m.m_nRangeStep) * w;
  // For example, a radius of 25 with n = 2 is clamped to 20, giving nRange 20 × 16 × 2 = 640.
  if (r < 0) r = 0;
  if (r > 20) r = 20;
  run.nRange = static_cast<int>(r * 16 * n);
  const int64_t nStart = (a + m.m_nAngle + static_cast<int64_t>(m.m_nAngleStep) * w) * n;
  const int64_t nEnd = (a + m.m_nEndAngle + static_cast<int64_t>(m.m_nEndAngleStep) * w) * n;
  run.nStartAngle = static_cast<int>(nStart);
  run.nEndAngle = static_cast<int>(nEnd);
  // The record's unscaled angles pick the order. Start 90 and end 270 with n = 1 give a sweep of
  // 180.
  const double dSweep = static_cast<double>(m.m_nEndAngle <= m.m_nAngle ? nStart - nEnd : nEnd - nStart);
  // A duration or speed of 0 from the data leaves the other value as it
  // was instead of dividing by zero.
  if (m.m_byTiming == 0) {
    // Here timing 0 and 1 mean something different from SetMoveByDistance, where 1 gives the speed
    // and 2 the duration.
    if (run.nDuration != 0) run.dSpeed = dSweep / run.nDuration / SpeedDivisor();
  } else if (m.m_byTiming == 1) {
    // abs keeps the duration from going negative when the sweep or the speed is negative.
    if (run.dSpeed != 0.0) run.nDuration = std::abs(TruncToInt(dSweep / run.dSpeed / SpeedDivisor()));
  }
}

void PrepareJump(MOVERUN& run, const cEdCommand& c, int nType, uint16_t, bool) {
  // The height is the low byte of the third parameter, or 0 when there is none.
  const int h = c.m_vParam.size() > 2 ? (c.m_vParam[2] & 0xFF) : 0;
  run.dSpeed = JumpSpeedForHalfCells(h, nType);
  run.bJumpTimeBase = 1;
  run.nJumpTimeBase = static_cast<int16_t>(JumpDurationForHeight(h, nType));
  // A time base of 5 with n = 2 gives 60 frames.
  run.nDuration = run.nJumpTimeBase * SpeedDivisorInt() * 6;
}

}  // namespace

MOVEPREPARER MovePreparerOf(int nKind) {
  switch (nKind) {
    case FlowCommandKind::StraightMove: return PrepareStraightMove;
    case FlowCommandKind::GroundTurnMove: return PrepareMoveBySetter;
    case FlowCommandKind::CircleMove: return PrepareCircleMove;
    case FlowCommandKind::ChargeMove: return PrepareChargeMove;
    case FlowCommandKind::HomingMove: return PrepareHomingMove;
    case FlowCommandKind::AvoidOffscreenMove: return PrepareMoveBySetter;
    case FlowCommandKind::Jump: return PrepareJump;
    default: return nullptr;
  }
}

void PrepareMoveCommand(MOVERUN& run, const cEdCommand& command, int nCharaType, uint16_t w, bool bFacingRight) {
  MOVEPREPARER pfn = MovePreparerOf(command.m_byKind);
  if (!pfn) return;
  // A jump reads only its parameters, so only a jump can run without a move record.
  if (command.m_byKind != FlowCommandKind::Jump && !command.m_pMove) return;
  pfn(run, command, nCharaType, w, bFacingRight);
}

void SetMoveByDistance(MOVERUN& run, const cEdMove& m, uint16_t w) {
  double d = m.m_nRange + static_cast<double>(m.m_nRangeStep) * w;
  // For example, range 3, step 1 and w 2 give 5, which is 80 in a unit other than 1. With timing 1
  // and a duration of 40, the speed becomes 2.
  if (m.m_byUnit != 1) d *= 16.0;
  if (m.m_byTiming == 1) {
    if (run.nDuration != 0) run.dSpeed = d / run.nDuration;
  } else if (m.m_byTiming == 2) {
    if (run.dSpeed != 0.0) run.nDuration = TruncToInt(d / run.dSpeed);
  }
}

int DirectionFromMode(int nMode, bool bFacingRight, int nFlowDirection) {
  switch (nMode) {
    case 0: return bFacingRight ? 3 : 2;
    case 1: return bFacingRight ? 2 : 3;
    case 4: return bFacingRight ? 7 : 6;
    case 5: return bFacingRight ? 6 : 7;
    case 12: return nFlowDirection >= 0 && nFlowDirection <= 8 ? DirectionFromCode(nFlowDirection, bFacingRight) : 0;
    default: return nMode;
  }
}

// Angle 0 (code 2, left) gives the velocity (−s, 0), and 90 (code 6, up) gives (0, −s).
int AngleOfDirection(int nCode) {
  switch (nCode) {
    case 2: return 0;
    case 3: return 180;
    case 6: return 90;
    case 7: return 270;
    case 8: return 45;
    case 9: return 315;
    case 10: return 135;
    case 11: return 225;
    default: return -1;
  }
}

void VelocityAtAngle(double dAngle, double dSpeed, double& dOutX, double& dOutY) {
  // The last answer is kept: a row or ring of objects, and a crowd that
  // summons, ask for one angle and speed over and over. Compared by their
  // bits, so that every value (a NaN too) gives what the sums give.
  struct LAST {
    uint64_t nAngle = 0, nSpeed = 0;
    double dX = 0, dY = 0;
    bool bKnown = false;
  };
  // Each thread keeps its own cache. Its first call always computes, because bKnown starts false.
  thread_local LAST s_Last;
  uint64_t nAngle = 0, nSpeed = 0;
  std::memcpy(&nAngle, &dAngle, sizeof nAngle);
  std::memcpy(&nSpeed, &dSpeed, sizeof nSpeed);
  if (!s_Last.bKnown || nAngle != s_Last.nAngle || nSpeed != s_Last.nSpeed) {
    const double r = dAngle * kDegToRad;
    s_Last = LAST{nAngle, nSpeed, -std::cos(r) * dSpeed, -std::sin(r) * dSpeed, true};
  }
  dOutX = s_Last.dX;
  dOutY = s_Last.dY;
}

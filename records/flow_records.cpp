/*
 * Reads, writes, keys and sizes the flow records. A flow holds conditions, key conditions and
 * commands, and a command may own a move, a shot and a flow list of its own, so reading recurses
 * through ReadFlowList under a per-thread depth limit. Each record reads its base cEdRecord part
 * first and then its lists. Files of older data versions then have their numbers moved to the
 * current ones, and flows and commands are fitted both after reading and before writing.
 * FlowListKey and HeldBytes walk the same tree to build a byte key and a memory estimate.
 */
#include "records/flow_records.h"

#include <algorithm>

#include "records/flow_enums.h"
#include "records/flow_fitting.h"
#include "records/flow_records_conversion.h"

namespace {

// The fewest bytes an element of each list takes in a file (its base part's
// two counts and the counts of its own lists), which bounds a list's count by
// the bytes left.
constexpr size_t MIN_CONDITION_BYTES = 8;
constexpr size_t MIN_KEY_CONDITION_BYTES = 12;
constexpr size_t MIN_COMMAND_BYTES = 24;
// With 100 bytes left in a file, a flow list can claim at most 5 flows (100 / 20), and a command
// list at most 4.
constexpr size_t MIN_FLOW_BYTES = 20;

// Nesting of flow lists being read on this thread.
thread_local int t_nFlowListDepth = 0;

// Counts flow lists being read on this thread for as long as it lives, so nested ReadFlowList
// calls see the depth grow and shrink with the recursion.
class cFlowNesting {
 public:
  cFlowNesting() { ++t_nFlowListDepth; }
  ~cFlowNesting() { --t_nFlowListDepth; }
  cFlowNesting(const cFlowNesting&) = delete;
  cFlowNesting& operator=(const cFlowNesting&) = delete;
};

// Old condition tests compare the bytes as signed values.
int Signed(uint8_t b) { return static_cast<int8_t>(b); }

}  // namespace

// ---- cEdCondition ------------------------------------------------------

cEdCondition::cEdCondition() { BindCurrentFields(); }

// Files below version 110 hold only kind, value, two 16-bit members outside the current numbering,
// and then fields 15 to 17; fields 3 to 14 are not read from them.
void cEdCondition::RegisterFields(int nVersion) {
  ClearTables();
  if (nVersion < 110) {
    AddField8(&m_byKind, 1);                         // 1
    AddField32(&m_nValue, 1);                        // 2
    AddField16(&m_wOldDropped1, 1);                  // dropped
    AddField16(&m_wOldDropped2, 1);                  // dropped
    AddField8(&m_byCompareOp, 1);                    // 15
    // The percent byte is in the file only from version 43, in both layouts.
    if (nVersion >= 43) AddField8(&m_byPercent, 1);  // 16
    AddField8(&m_bySetting17, 1);                    // 17
    return;
  }
  AddField8(&m_byKind, 1);                           // 1
  AddField32(&m_nValue, 1);                          // 2
  AddField32(&m_nRandMin, 1);                        // 3
  AddField32(&m_nRandMax, 1);                        // 4
  AddField8(&m_bySubject, 1);                        // 5
  AddField8(&m_byStatus, 1);                         // 6
  AddField8(&m_byCategory, 1);                       // 7
  AddField8(&m_byVarScope, 1);                       // 8
  AddField16(&m_nVarIndex, 1);                       // 9
  AddField8(&m_bySource, 1);                         // 10
  AddField8(&m_byOpSubject, 1);                      // 11
  AddField8(&m_byOpStatus, 1);                       // 12
  AddField8(&m_byOpVarScope, 1);                     // 13
  AddField16(&m_nOpVarIndex, 1);                     // 14
  AddField8(&m_byCompareOp, 1);                      // 15
  if (nVersion >= 43) AddField8(&m_byPercent, 1);    // 16
  AddField8(&m_bySetting17, 1);                      // 17
}

void cEdCondition::Read(cDataFile& f) {
  cEdRecord::Read(f);
  const int v = g_nFileDataVersion;
  // Files of the current version are already in the current numbering and need no conversion.
  if (v >= DATA_VERSION_CURRENT) return;
  // Statuses and condition kinds were inserted over the versions; each step
  // moves the numbers of the files before it to where they are now.
  if (v < 160 && Signed(m_byKind) >= 5) m_byKind = static_cast<uint8_t>(m_byKind + 2);
  // Runs after the kind shift, so the kind is compared in the current numbering; the lowest bit of
  // the compare operator is flipped, turning 0 into 1 and 1 into 0.
  if (v < 161 && Signed(m_byKind) == FlowConditionKind::StatusCondition3 && Signed(m_byStatus) == 2) m_byCompareOp ^= 1;
  // Shifts the left-hand status when its category is 0, and the operand status when its source is
  // 2, in each case only for subjects other than 2.
  auto ShiftStatusesFrom = [this](int nFirst) {
    if (Signed(m_byCategory) == 0 && Signed(m_bySubject) != 2 && Signed(m_byStatus) >= nFirst) ++m_byStatus;
    if (Signed(m_bySource) == 2 && Signed(m_byOpSubject) != 2 && Signed(m_byOpStatus) >= nFirst) ++m_byOpStatus;
  };
  const bool bStatus = Signed(m_byKind) == FlowConditionKind::StatusCondition;
  if (v < 168 && bStatus) ShiftStatusesFrom(10);
  // The steps are chained: a status of 10 in a file before 168 goes to 11, and then, since 11 >=
  // 5, to 12; a status of 7 only moves at this step, to 8.
  if (v < 203 && bStatus) ShiftStatusesFrom(5);
  if (v < 210 && Signed(m_byKind) == FlowConditionKind::StatusCondition2 && Signed(m_bySubject) != 2 &&
      Signed(m_byStatus) >= 6)
    ++m_byStatus;
  // Before version 657 a distance condition always has its subject set to 0.
  if (v < 657 && Signed(m_byKind) == FlowConditionKind::DistanceCondition) m_bySubject = 0;
}

void ReadConditionList(cVector<cEdCondition>& v, cDataFile& f) {
  ReadRecordList(f, v, "condition list", MIN_CONDITION_BYTES);
}

void WriteConditionList(cVector<cEdCondition>& v, cDataFile& f) { WriteRecordList(f, v); }

// ---- cEdKeyCondition ---------------------------------------------------

// The elements a key-condition list is read into start as new ones.
cEdKeyCondition::cEdKeyCondition() { SetDefaults(); }

void cEdKeyCondition::SetDefaults() {
  m_byFacingRelative = 0;
  m_nMinFrames = 0;
  m_nMaxFrames = 0;
  m_byAnyLength = 0;
  m_byComboMode = 0;
  m_vecKeyState.assign(KEY_CONDITION_KEYS, 0);
  BindCurrentFields();
}

void cEdKeyCondition::RegisterFields(int) {
  ClearTables();
  AddField8(&m_byFacingRelative, 1);  // 1
  AddField16(&m_nMinFrames, 1);       // 2
  AddField16(&m_nMaxFrames, 1);       // 3
  AddField8(&m_byAnyLength, 1);       // 4
  AddField8(&m_byComboMode, 1);       // 5
}

// A count of 3 reads exactly 3 key bytes; the bound of 1 byte per key limits the count to the
// bytes left in the file.
void cEdKeyCondition::Read(cDataFile& f) {
  cEdRecord::Read(f);
  // Kept as long as the file has it; the key test reads missing keys as 0.
  uint32_t n = f.ReadCount(1, "key states");
  // Exact room: the default's 19 keys would stay as room in every key
  // condition a file holds with fewer.
  cVector<uint8_t>(n, 0).swap(m_vecKeyState);
  // An empty key list has no bytes to read.
  if (n) f.ReadBytes(m_vecKeyState.data(), n);
}

// The key states follow the base fields, as Read expects them.
void cEdKeyCondition::Write(cDataFile& f) {
  cEdRecord::Write(f);
  WriteValueList(f, m_vecKeyState);
}

void ReadKeyConditionList(cVector<cEdKeyCondition>& v, cDataFile& f) {
  ReadRecordList(f, v, "key condition list", MIN_KEY_CONDITION_BYTES);
}

void WriteKeyConditionList(cVector<cEdKeyCondition>& v, cDataFile& f) { WriteRecordList(f, v); }

// ---- cEdCommand --------------------------------------------------------

cEdCommand::cEdCommand() { SetDefaults(); }

void cEdCommand::SetDefaults() {
  m_byList = 0;
  m_byKind = 0;
  m_nTimeBase = 0;
  m_nTimeStep = 0;
  m_byWithNext = 0;
  m_nSound = 0;
  m_byOnScreenOnly = 1;
  m_nAnime = 0;
  m_strText.clear();
  m_pMove.reset();
  m_pShot.reset();
  BindCurrentFields();
}

void cEdCommand::RegisterFields(int) {
  ClearTables();
  AddField8(&m_byList, 1);          // 1
  AddField8(&m_byKind, 1);          // 2
  AddField16(&m_nTimeBase, 1);      // 3
  AddField16(&m_nTimeStep, 1);      // 4
  AddField8(&m_byWithNext, 1);      // 5
  AddField16(&m_nSound, 1);         // 6
  AddField8(&m_byOnScreenOnly, 1);  // 7
  AddField16(&m_nAnime, 1);         // 8
  AddStrField(&m_strText, 1);
}

// The order is fixed by the file layout: base fields, a u32 flag and the move, a u32 flag and the
// shot, the nested flows, then the parameters. The version conversion runs before
// FitCommandToDatabase, so fitting sees parameters that are already converted.
void cEdCommand::Read(cDataFile& f) {
  cEdRecord::Read(f);
  uint32_t bMove = 0;
  f.ReadU32(bMove);
  // When the file has failed, no record is made and the pointer is cleared, whatever the flag
  // read.
  if (bMove && !f.Failed()) {
    // A new record each time: a copy of this command may share the old one.
    std::shared_ptr<cEdMove> pMove;
    NewEdMove(pMove);
    pMove->Read(f);
    m_pMove = std::move(pMove);
  } else {
    m_pMove.reset();
  }
  uint32_t bShot = 0;
  f.ReadU32(bShot);
  if (bShot && !f.Failed()) {
    std::shared_ptr<cEdShot> pShot;
    NewEdShot(pShot);
    pShot->Read(f);
    m_pShot = std::move(pShot);
  } else {
    m_pShot.reset();
  }
  ReadFlowList(m_vecFlow, f);
  ReadValueList(f, m_vParam, "command parameters");
  if (g_nFileDataVersion < DATA_VERSION_CURRENT) ConvertOldCommandParams(*this, g_nFileDataVersion);
  if (!TestPlayFlowsKept()) FixupLoadedFlows(m_vecFlow);
  FitCommandToDatabase(*this);
}

void cEdCommand::Write(cDataFile& f) {
  // Fitted before writing, so the file holds the same values a later Read would fit them to; the 1
  // or 0 flags mirror the ones Read tests.
  FitCommandToDatabase(*this);
  cEdRecord::Write(f);
  f.WriteU32(m_pMove ? 1 : 0);
  if (m_pMove) m_pMove->Write(f);
  f.WriteU32(m_pShot ? 1 : 0);
  if (m_pShot) m_pShot->Write(f);
  WriteFlowList(m_vecFlow, f);
  WriteValueList(f, m_vParam);
}

void ReadCommandList(cVector<cEdCommand>& v, cDataFile& f) {
  ReadRecordList(f, v, "command list", MIN_COMMAND_BYTES);
}

void WriteCommandList(cVector<cEdCommand>& v, cDataFile& f) { WriteRecordList(f, v); }

// ---- cEdFlow -----------------------------------------------------------

cEdFlow::cEdFlow() {
  m_cTriggerParam = 3;
  BindCurrentFields();
}

void cEdFlow::RegisterFields(int) {
  ClearTables();
  AddField8(&m_byFlowId, 1);       // 1
  AddField8(&m_byStopNo, 1);       // 2
  AddField8(&m_byTestPlay, 1);     // 3
  AddField8(&m_byCondMode, 1);     // 4
  AddField8(&m_byLatch, 1);        // 5
  AddField8(&m_byTrigger, 1);      // 6
  AddField8(&m_cTriggerParam, 1);  // 7
  AddField8(&m_byTriggerMode, 1);  // 8
}

// The nested commands read their own flows here, so a flow's whole subtree is read before its
// version steps and its fitting.
void cEdFlow::Read(cDataFile& f) {
  cEdRecord::Read(f);
  ReadConditionList(m_vecCondition, f);
  ReadKeyConditionList(m_vecKeyCondition, f);
  ReadCommandList(m_vecCommand, f);
  const int v = g_nFileDataVersion;
  if (v < DATA_VERSION_CURRENT) {
    // Triggers were inserted at 132 (one at 11) and 164 (two at 5); each step
    // sees the result of the one before.
    if (v < 132 && m_byTrigger >= 11) ++m_byTrigger;
    // This test runs between the two shifts, so it compares a trigger already moved by the 132
    // step.
    if (v < 163 && m_byTrigger != FlowTrigger::Always) m_byStopNo = 0;
    if (v < 164 && m_byTrigger >= 5) m_byTrigger = static_cast<uint8_t>(m_byTrigger + 2);
  }
  FitFlowCommands(*this);
}

void cEdFlow::Write(cDataFile& f) {
  FitFlowCommands(*this);
  cEdRecord::Write(f);
  WriteConditionList(m_vecCondition, f);
  WriteKeyConditionList(m_vecKeyCondition, f);
  WriteCommandList(m_vecCommand, f);
}

void ReadFlowList(cVector<cEdFlow>& v, cDataFile& f) {
  // Only a non-empty list at the limit fails, because an empty list recurses no further; the
  // nesting object then raises the depth for every flow read below.
  cListClaim claim(f, MIN_FLOW_BYTES, "flow list");
  // Flows nest through commands; a damaged file must not nest them deeper
  // than the stack can follow.
  if (claim.Count() > 0 && t_nFlowListDepth >= MAX_FLOW_NESTING) f.Fail("flow nesting");
  cFlowNesting nesting;
  ReadRecordElements(f, v, claim);
}

void WriteFlowList(cVector<cEdFlow>& v, cDataFile& f) { WriteRecordList(f, v); }

// ---- The content key -------------------------------------------------------

namespace {

// The count is written as a fixed 8-byte value, so each list's length is part of the key and shows
// where one list ends and the next begins.
void AppendCount(std::string& out, size_t n) {
  const uint64_t v = n;
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Declared ahead because commands and flow lists append each other's keys recursively.
void AppendFlowListKey(std::string& out, const cVector<cEdFlow>& v);

void AppendCommandKey(std::string& out, const cEdCommand& c) {
  c.AppendFieldKey(out);
  // A presence byte goes before each optional record, so a missing move or shot adds different
  // bytes than one that is there.
  out.push_back(c.m_pMove ? '\1' : '\0');
  if (c.m_pMove) c.m_pMove->AppendFieldKey(out);
  out.push_back(c.m_pShot ? '\1' : '\0');
  if (c.m_pShot) c.m_pShot->AppendFieldKey(out);
  AppendFlowListKey(out, c.m_vecFlow);
  AppendCount(out, c.m_vParam.size());
  // The parameters are added as their raw 4-byte values, after their count.
  out.append(reinterpret_cast<const char*>(c.m_vParam.data()), c.m_vParam.size() * sizeof(int32_t));
}

void AppendFlowListKey(std::string& out, const cVector<cEdFlow>& v) {
  AppendCount(out, v.size());
  for (const cEdFlow& flow : v) {
    flow.AppendFieldKey(out);
    AppendCount(out, flow.m_vecCondition.size());
    for (const cEdCondition& c : flow.m_vecCondition) c.AppendFieldKey(out);
    AppendCount(out, flow.m_vecKeyCondition.size());
    for (const cEdKeyCondition& k : flow.m_vecKeyCondition) {
      k.AppendFieldKey(out);
      AppendCount(out, k.m_vecKeyState.size());
      // The key states are added as raw bytes, after their count, so key conditions with fewer
      // keys give different keys.
      out.append(reinterpret_cast<const char*>(k.m_vecKeyState.data()), k.m_vecKeyState.size());
    }
    AppendCount(out, flow.m_vecCommand.size());
    for (const cEdCommand& c : flow.m_vecCommand) AppendCommandKey(out, c);
  }
}

}  // namespace

// Walks the same tree as the readers: flows, with their conditions, key conditions and commands,
// and with the commands recursing into their own flows.
std::string FlowListKey(const cVector<cEdFlow>& v) {
  std::string out;
  AppendFlowListKey(out, v);
  return out;
}

// ---- What the lists hold --------------------------------------------------

size_t HeldBytes(const cVector<cEdCondition>& v) { return v.size() * sizeof(cEdCondition); }

// Counts the elements by sizeof plus each element's key-state bytes by size, so spare capacity is
// not counted.
size_t HeldBytes(const cVector<cEdKeyCondition>& v) {
  size_t n = v.size() * sizeof(cEdKeyCondition);
  for (const cEdKeyCondition& k : v) n += k.m_vecKeyState.size();
  return n;
}

size_t HeldBytes(const cVector<cEdCommand>& v) {
  size_t n = v.size() * sizeof(cEdCommand);
  for (const cEdCommand& c : v) {
    // The text counts its characters only, and the nested flow list counts through HeldBytes for
    // flows.
    n += c.m_strText.size() + c.m_vParam.size() * sizeof(int32_t) + HeldBytes(c.m_vecFlow);
    // Move and shot records add their sizeof only; a move shared by copies counts once for each
    // command holding it.
    if (c.m_pMove) n += sizeof(cEdMove);
    if (c.m_pShot) n += sizeof(cEdShot);
  }
  return n;
}

// A flow counts itself and its three lists, and its commands count their nested flows, so the
// whole subtree is covered.
size_t HeldBytes(const cEdFlow& flow) {
  return sizeof(cEdFlow) + HeldBytes(flow.m_vecCondition) + HeldBytes(flow.m_vecKeyCondition) +
         HeldBytes(flow.m_vecCommand);
}

size_t HeldBytes(const cVector<cEdFlow>& v) {
  size_t n = 0;
  for (const cEdFlow& f : v) n += HeldBytes(f);
  return n;
}

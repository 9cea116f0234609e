/*
 * Stores and loads block records: field order, defaults, the inheritance vector and the checks run
 * around reading and writing. Read takes the registered fields, then the placed head, moves old
 * shot pictures, copies the marked groups from the palette block through the copier table, and
 * finally runs CheckRefs. Write runs CheckRefs before anything is written. The condition test is
 * one process-wide hook that every block shares.
 */
#include "records/block.h"

#include <atomic>

#include "records/palette_entry.h"

namespace {

// Atomic, so installing and reading the test from different threads does not race; null means no
// test is installed.
std::atomic<BLOCKCONDITIONTEST> s_pfnConditionTest{nullptr};

// Captureless lambdas convert to this pointer type. Entry i of the table below serves entry i of
// m_vecInherit, so a new group needs its copier at that position and BLOCK_INHERIT_GROUPS raised.
typedef void (*BLOCKCOPIER)(cEdBlock& dst, const cEdBlock& src);

// Group i of the inheritance vector.
const BLOCKCOPIER s_BlockCopier[BLOCK_INHERIT_GROUPS] = {
    [](cEdBlock& d, const cEdBlock& s) { CopyTextGroup(d, s); },
    [](cEdBlock& d, const cEdBlock& s) { CopyConditionGroup(d, s); },
    [](cEdBlock& d, const cEdBlock& s) {
      d.m_nImageKind = s.m_nImageKind;
      d.m_nImageIndex = s.m_nImageIndex;
      d.m_nImageSub = s.m_nImageSub;
    },
    [](cEdBlock& d, const cEdBlock& s) { d.m_nSettingA = s.m_nSettingA; },
    [](cEdBlock& d, const cEdBlock& s) { d.m_nSettingB = s.m_nSettingB; },
    [](cEdBlock& d, const cEdBlock& s) {
      d.m_bOverlay = s.m_bOverlay;
      d.m_nOverlayCell = s.m_nOverlayCell;
    },
    [](cEdBlock& d, const cEdBlock& s) { d.m_nHitKind = s.m_nHitKind; },
    [](cEdBlock& d, const cEdBlock& s) { d.m_nPassSide = s.m_nPassSide; },
    [](cEdBlock& d, const cEdBlock& s) {
      d.m_nEffect = s.m_nEffect;
      d.m_nEffectValue = s.m_nEffectValue;
    },
    [](cEdBlock& d, const cEdBlock& s) {
      d.m_nItemSource = s.m_nItemSource;
      d.m_nItemIndex = s.m_nItemIndex;
    },
    [](cEdBlock& d, const cEdBlock& s) { d.m_nSettingC = s.m_nSettingC; },
};

}  // namespace

void ReadInheritVector(cVector<uint8_t>& v, cDataFile& f) {
  uint32_t n = f.ReadCount(1, "inheritance vector");
  v.resize(n, 0);
  // With n zero the vector is emptied and no bytes are read.
  if (n) f.ReadBytes(v.data(), n);
}

void WriteInheritVector(const cVector<uint8_t>& v, cDataFile& f) {
  f.WriteU32(static_cast<uint32_t>(v.size()));
  if (!v.empty()) f.WriteBytes(v.data(), v.size());
}

void SetBlockConditionTest(BLOCKCONDITIONTEST pfn) { s_pfnConditionTest = pfn; }

cEdBlock::cEdBlock() {
  RegisterFields(DATA_VERSION_CURRENT);
  SetDefaults();
}

void cEdBlock::RegisterFields(int) {
  ClearTables();
  AddField8(&m_nInheritSource, 1);
  AddField16(&m_nInheritIndex, 1);
  AddField8(&m_nCondMode, 1);
  AddField8(&m_nCondLatch, 1);
  AddField16(&m_nImageIndex, 1);
  AddField8(&m_nImageKind, 1);
  AddField16(&m_nImageSub, 1);
  AddField8(&m_nSettingA, 1);
  AddField8(&m_nSettingB, 1);
  AddField8(&m_bOverlay, 1);
  AddField16(&m_nOverlayCell, 1);
  AddField8(&m_nHitKind, 1);
  AddField8(&m_nPassSide, 1);
  AddField8(&m_nEffect, 1);
  AddField32(&m_nEffectValue, 1);
  AddField8(&m_nItemSource, 1);
  AddField16(&m_nItemIndex, 1);
  AddField8(&m_nSettingC, 1);
  AddStrField(&m_strText, 1);
}

void cEdBlock::SetDefaults() {
  ClearFields();
  m_nHitKind = BLOCKHIT_SOLID;
  m_vecInherit.assign(BLOCK_INHERIT_GROUPS, 0);
  m_nPassSide = BLOCK_NO_PASS_SIDE;
  m_nImageIndex = 0;
}

void cEdBlock::Read(cDataFile& f) {
  cEdRecord::Read(f);
  ReadPlacedHead(*this, f);
  // Runs before inheritance, so only the block's own index is moved; for example 5 becomes 6 and
  // 119 stays 119.
  if (g_nFileDataVersion < 219 && m_nImageKind == IMAGE_SHOT) m_nImageIndex = ShiftOldShotPicture(m_nImageIndex);
  InheritFromPalette(f);
  // Last, so an image index of 0 taken from the palette also clears the hit kind and setting C.
  CheckRefs();
}

void cEdBlock::Write(cDataFile& f) {
  CheckRefs();
  cEdRecord::Write(f);
  WritePlacedHead(*this, f);
}

void cEdBlock::InheritFromPalette(cDataFile& f) {
  InheritMarkedGroups(*this, m_nInheritSource, m_nInheritIndex, m_vecInherit, s_BlockCopier, f);
}

void cEdBlock::CheckRefs() {
  UnbindPaletteRefOutside<cEdBlock>(m_nInheritSource, m_nInheritIndex);
  // An empty block never hits: a default block, with hit kind 1 and image 0, is written with hit
  // kind 0.
  if (m_nImageIndex == 0) {
    m_nHitKind = BLOCKHIT_NONE;
    m_nSettingC = 0;
  }
}

void cEdBlock::CheckItemRef() {
  UnbindPaletteRefOutside<cEdItem>(m_nItemSource, m_nItemIndex);
}

bool CheckBlockConditions(const cEdBlock& block) {
  // Blocks without conditions return true without loading the hook.
  if (block.m_vecCondition.empty()) return true;
  BLOCKCONDITIONTEST pfn = s_pfnConditionTest.load();
  return !pfn || pfn(block);
}


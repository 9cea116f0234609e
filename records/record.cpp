#include "records/record.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

// Which node a class registers at a data version, remembered per thread: a
// class and version are looked for in a short run of slots from the one
// they hash to, and take the first free slot of that run, or, with the run
// full, the first slot of it; a miss registers again, which finds the same
// node. With one slot each, two classes made in turn by the thousand (a
// chara's definition and its carried item's) could fall on one slot and
// register at every construction.
struct RECLAYOUTSLOT {
  const std::type_info* pType = nullptr;
  int nVersion = 0;
  const cFieldNode* pNode = nullptr;
};

namespace {
constexpr size_t LAYOUT_SLOTS = 1024;
constexpr size_t LAYOUT_RUN = 8;
thread_local RECLAYOUTSLOT tl_aLayout[LAYOUT_SLOTS];
}  // namespace

void cEdRecord::AddString(void* p, int nCount, int8_t cKind) {
  const ptrdiff_t nOffset = reinterpret_cast<char*>(p) - reinterpret_cast<char*>(this);
  for (int i = 0; i < nCount; ++i) m_pFields = (m_pFields ? *m_pFields : cFieldNode::Root()).Next(nOffset, 0, cKind);
}

void cEdRecord::SetFieldText(const RECSTRFIELD& d, std::string_view s) {
  if (d.bCompact) {
    FieldCompactString(d) = s;
  } else {
    FieldString(d).assign(s.data(), s.size());
  }
}

void cEdRecord::BindFields(int nVersion) {
  // Every layout gate of the records names a version from 1 to the current
  // one: a version below 0 registers as 0 does, one above the current as
  // the current, and so one slot serves each.
  const int nKey = std::clamp<int>(nVersion, 0, DATA_VERSION_CURRENT);
  const std::type_info* pType = &typeid(*this);
  const size_t nHash = (reinterpret_cast<uintptr_t>(pType) >> 4) * 31u + static_cast<size_t>(nKey);
  RECLAYOUTSLOT* lpFree = nullptr;
  for (size_t i = 0; i < LAYOUT_RUN; ++i) {
    RECLAYOUTSLOT& slot = tl_aLayout[(nHash + i) % LAYOUT_SLOTS];
    if (slot.pType == pType && slot.nVersion == nKey) {
      m_pFields = slot.pNode;
      return;
    }
    if (!slot.pType && !lpFree) lpFree = &slot;
  }
  RegisterAndRemember(nKey, lpFree ? *lpFree : tl_aLayout[nHash % LAYOUT_SLOTS]);
}

void cEdRecord::RegisterAndRemember(int nVersion, RECLAYOUTSLOT& slot) {
  RegisterFields(nVersion);
  slot = RECLAYOUTSLOT{&typeid(*this), nVersion, m_pFields};
}

void cEdRecord::ClearFields() {
  BindFields(g_nCurDataVersion);
  const RECTABLES& t = Tables();
  for (const RECRUN& r : t.vecRun) std::memset(reinterpret_cast<char*>(this) + r.nOffset, 0, r.nBytes);
  for (const RECSTRFIELD& d : t.vecStrField) SetFieldText(d, {});
}

void cEdRecord::RebindFields(cEdRecord& src) {
  BindFields(g_nCurDataVersion);
  src.PreCopy(g_nCurDataVersion);
  // Offsets need no re-basing: the same offsets name this record's members.
  m_pFields = src.m_pFields;
}

void cEdRecord::CopyFieldValues(cEdRecord& src) {
  BindFields(g_nCurDataVersion);
  src.BindFields(g_nCurDataVersion);
  for (int i = 0; i < FieldCount(); ++i) {
    const RECFIELD& d = FieldAt(i);
    // A source with fewer fields is reported by the checked access; its
    // stand-in descriptor is copied from only when it is just as large, so
    // nothing is read past a member of the source.
    const RECFIELD& s = src.FieldAt(i);
    if (s.dwCount != d.dwCount || s.cSize != d.cSize) continue;
    std::memcpy(FieldData(d), src.FieldData(s), static_cast<size_t>(d.dwCount) * d.cSize);
  }
  for (int i = 0; i < StrFieldCount(); ++i) {
    if (i >= src.StrFieldCount()) {
      src.StrFieldAt(i);  // reports the missing string
      continue;
    }
    SetFieldText(StrFieldAt(i), src.FieldText(src.StrFieldAt(i)));
  }
}

void cEdRecord::Read(cDataFile& f) {
  BindFields(g_nFileDataVersion);
  const RECTABLES& t = Tables();
  const cVector<RECFIELD>& vecField = t.vecField;
  // The count is an unsigned word: read signed, one with its top bit set
  // would pass as no field at all.
  uint32_t nFields = 0;
  f.ReadU32(nFields);
  if (nFields == vecField.size() && f.BytesLeft() >= static_cast<int64_t>(t.nFieldBytes)) {
    // Every field, and the file holds them: one copy per run of fields.
    const uint8_t* pSrc = f.NextBytes(t.nFieldBytes);
    for (const RECRUN& r : t.vecRun) {
      CopySmall(reinterpret_cast<char*>(this) + r.nOffset, pSrc, r.nBytes);
      pSrc += r.nBytes;
    }
  } else {
    // Fewer fields than the layout has, or a file that ends among them:
    // each is read in turn, and those past the end keep their values.
    const uint32_t nKnown = std::min<uint32_t>(nFields, static_cast<uint32_t>(vecField.size()));
    for (uint32_t i = 0; i < nKnown && !f.Failed(); ++i) {
      const RECFIELD& d = vecField[i];
      f.ReadBytes(FieldData(d), static_cast<size_t>(d.dwCount) * d.cSize);
    }
    if (nFields > vecField.size()) ReadSurplusFields(f, nFields - nKnown);
  }
  ReadStrFields(f);
  if (g_nCurDataVersion != g_nFileDataVersion) BindFields(g_nCurDataVersion);
}

void cEdRecord::ReadSurplusFields(cDataFile& f, uint32_t nSurplus) {
  // More fields than the table has: a damaged file, or one whose version
  // registers fewer members than it holds. The access past the table is
  // reported once (which asks the program to close), and each surplus
  // field's bytes go into the first member, as its size; a file whose
  // record registers nothing cannot be read on.
  const cVector<RECFIELD>& vecField = Tables().vecField;
  f.Note("field count");
  vecField.CheckedAt(static_cast<int>(vecField.size()));
  const size_t nBytes = vecField.empty() ? 0 : static_cast<size_t>(vecField[0].dwCount) * vecField[0].cSize;
  if (nBytes == 0) {
    f.Fail("field count");
    return;
  }
  for (uint32_t i = 0; i < nSurplus && !f.Failed(); ++i) f.ReadBytes(FieldData(vecField[0]), nBytes);
}

void cEdRecord::ReadStrFields(cDataFile& f) {
  const cVector<RECSTRFIELD>& vecStrField = Tables().vecStrField;
  uint32_t nStrings = 0;
  f.ReadU32(nStrings);
  if (nStrings > vecStrField.size()) {
    // As surplus fields: reported once, read into the first string.
    f.Note("string count");
    vecStrField.CheckedAt(static_cast<int>(vecStrField.size()));
  }
  // A string past the end of the file keeps its value.
  std::string scratch;
  for (uint32_t i = 0; i < nStrings && !f.Failed(); ++i) {
    if (vecStrField.empty()) {
      f.ReadString(scratch);
      continue;
    }
    const RECSTRFIELD& d = vecStrField[i < vecStrField.size() ? i : 0];
    if (d.bCompact) {
      f.ReadString(FieldCompactString(d));
    } else {
      f.ReadString(FieldString(d));
    }
  }
  if (g_bStripCR) StripStrFieldsCR();
}

void cEdRecord::StripStrFieldsCR() {
  for (const RECSTRFIELD& d : Tables().vecStrField) {
    const std::string_view v = FieldText(d);
    if (v.empty() || !std::memchr(v.data(), '\r', v.size())) continue;
    std::string s(v);
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    SetFieldText(d, s);
  }
}

void cEdRecord::AppendFieldKey(std::string& out) const {
  const cFieldNode* lpTables = m_pFields;
  out.append(reinterpret_cast<const char*>(&lpTables), sizeof lpTables);
  const RECTABLES& t = Tables();
  for (const RECFIELD& d : t.vecField)
    out.append(static_cast<const char*>(FieldData(d)), static_cast<size_t>(d.dwCount) * d.cSize);
  for (const RECSTRFIELD& d : t.vecStrField) {
    const std::string_view v = FieldText(d);
    const uint64_t n = v.size();
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(v);
  }
}

void cEdRecord::Write(cDataFile& f) {
  BindFields(g_nCurDataVersion);
  f.WriteU32(static_cast<uint32_t>(FieldCount()));
  for (const RECFIELD& d : Tables().vecField) f.WriteBytes(FieldData(d), static_cast<size_t>(d.dwCount) * d.cSize);
  WriteStrFields(f);
}

void cEdRecord::WriteStrFields(cDataFile& f) {
  f.WriteU32(static_cast<uint32_t>(StrFieldCount()));
  for (const RECSTRFIELD& d : Tables().vecStrField) f.WriteString(FieldText(d));
}

BOOL cEdRecord::LoadFromFile(const std::string& path) {
  std::unique_ptr<cDataFile> f = OpenDataFileRead(path);
  if (!f) return 0;
  Read(*f);
  CloseDataFile(f);
  return 1;
}

BOOL cEdRecord::SaveToFile(const std::string& path) {
  std::unique_ptr<cDataFile> f = OpenDataFileWrite(path);
  if (!f) return 0;
  Write(*f);
  return CloseDataFile(f);
}

void cEdU32List::Read(cDataFile& f) {
  cEdRecord::Read(f);
  uint32_t n = f.ReadCount(1, "byte list");
  m_vecByte.assign(n, 0);
  if (n) f.ReadBytes(m_vecByte.data(), n);
}

void cEdU32List::Write(cDataFile& f) {
  EmptyHook();
  cEdRecord::Write(f);
  f.WriteU32(static_cast<uint32_t>(m_vecByte.size()));
  if (!m_vecByte.empty()) f.WriteBytes(m_vecByte.data(), m_vecByte.size());
}

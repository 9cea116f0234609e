/*
 * Reads, writes and refreshes item records. In a file an item holds its base fields, then the
 * placed head (cell, inheritance vector, conditions), then its command list. After reading, the
 * item copies the groups marked in its inheritance vector from the palette entry it names, using
 * one copier per group, and CheckRefs then bounds its references and indices. Write runs CheckRefs
 * before writing. FitCommands is a separate second refresh step for the commands' palette
 * references.
 */
#include "records/item.h"

#include "records/flow_fitting.h"
#include "records/database.h"
#include "records/palette_entry.h"

namespace {

typedef void (*ITEMCOPIER)(cEdItem& dst, const cEdItem& src);

// Entry i copies group i, matching entry i of m_vecInherit; InheritMarkedGroups calls only the
// entries marked nonzero. The command-list copy grows HeldListBytes, and that growth counts
// against DEFINITION_COPY_MAX_BYTES.
const ITEMCOPIER s_ItemCopier[ITEM_INHERIT_GROUPS] = {
    [](cEdItem& d, const cEdItem& s) { CopyTextGroup(d, s); },
    [](cEdItem& d, const cEdItem& s) { CopyConditionGroup(d, s); },
    [](cEdItem& d, const cEdItem& s) { d.m_nSetting5 = s.m_nSetting5; },
    [](cEdItem& d, const cEdItem& s) { d.m_nSetting6 = s.m_nSetting6; },
    [](cEdItem& d, const cEdItem& s) {
      // The image kind, index and sub value form one group, so they are always taken together.
      d.m_nImageKind = s.m_nImageKind;
      d.m_nImageIndex = s.m_nImageIndex;
      d.m_nImageSub = s.m_nImageSub;
    },
    [](cEdItem& d, const cEdItem& s) { d.m_nSetting10 = s.m_nSetting10; },
    [](cEdItem& d, const cEdItem& s) { d.m_bHidden = s.m_bHidden; },
    [](cEdItem& d, const cEdItem& s) {
      d.m_bShowIcon = s.m_bShowIcon;
      d.m_nIconIndex = s.m_nIconIndex;
    },
    [](cEdItem& d, const cEdItem& s) { d.m_nScale = s.m_nScale; },
    [](cEdItem& d, const cEdItem& s) { d.m_nPickup = s.m_nPickup; },
    [](cEdItem& d, const cEdItem& s) { d.m_bShowOnTake = s.m_bShowOnTake; },
    [](cEdItem& d, const cEdItem& s) { d.m_nSound = s.m_nSound; },
    [](cEdItem& d, const cEdItem& s) { d.m_vecCommand = s.m_vecCommand; },
};

}  // namespace

cEdItem* GetItemDef(int nSource, int nIndex) {
  cVector<cEdItem>* pList = PaletteList<cEdItem>(nSource);
  // The index is checked for a negative value before the cast, so -1 cannot wrap to a huge size_t
  // and pass the size test.
  if (!pList || nIndex < 0 || static_cast<size_t>(nIndex) >= pList->size()) return nullptr;
  return &(*pList)[static_cast<size_t>(nIndex)];
}

cEdItem::cEdItem() {
  // Made by the thousand while a crowd summons: the tables are looked up.
  BindCurrentFields();
  SetDefaults();
}

// The order of these calls is the order of the fields in a file, so the image index (7) comes
// before the kind (8). Reordering the calls would misread existing files.
void cEdItem::RegisterFields(int) {
  ClearTables();
  AddField8(&m_nInheritSource, 1);   // 1
  AddField16(&m_nInheritIndex, 1);   // 2
  AddField8(&m_nCondMode, 1);        // 3
  AddField8(&m_nCondLatch, 1);       // 4
  AddField16(&m_nSetting5, 1);       // 5
  AddField16(&m_nSetting6, 1);       // 6
  AddField16(&m_nImageIndex, 1);     // 7
  AddField8(&m_nImageKind, 1);       // 8
  AddField16(&m_nImageSub, 1);       // 9
  AddField8(&m_nSetting10, 1);       // 10
  AddField8(&m_bHidden, 1);          // 11
  AddField8(&m_bShowIcon, 1);        // 12
  AddField16(&m_nIconIndex, 1);      // 13
  AddField8(&m_bShowOnTake, 1);      // 14
  AddField8(&m_nPickup, 1);          // 15
  AddField8(&m_nScale, 1);           // 16
  AddField16(&m_nSound, 1);          // 17
  AddStrField(&m_strText, 1);
}

void cEdItem::SetDefaults() {
  ClearFields();
  // m_vecInherit is not a registered field, so ClearFields leaves it alone; it is reset here to 13
  // zeros, which means nothing is inherited.
  m_vecInherit.assign(ITEM_INHERIT_GROUPS, 0);
  m_nImageKind = IMAGE_ITEM;
  m_nImageIndex = 0;
  m_bShowOnTake = 1;
  m_nScale = 1;
  m_nSetting10 = 6;
}

void cEdItem::Read(cDataFile& f) {
  cEdRecord::Read(f);
  ReadPlacedHead(*this, f);
  ReadCommandList(m_vecCommand, f);
  // Only files older than data version 219 that use a shot picture are affected. Inheritance runs
  // after this and the other reads, so inherited groups overwrite the values read from the file,
  // and CheckRefs runs last so inherited values are bounded too.
  if (g_nFileDataVersion < 219 && m_nImageKind == IMAGE_SHOT) m_nImageIndex = ShiftOldShotPicture(m_nImageIndex);
  InheritFromPalette(f);
  CheckRefs();
}

void cEdItem::Write(cDataFile& f) {
  CheckRefs();
  cEdRecord::Write(f);
  WritePlacedHead(*this, f);
  WriteCommandList(m_vecCommand, f);
}

void cEdItem::InheritFromPalette(cDataFile& f) {
  // The source is passed by reference: an index past its palette list sets it to 0.
  InheritMarkedGroups(*this, m_nInheritSource, m_nInheritIndex, m_vecInherit, s_ItemCopier, f);
}

void cEdItem::CheckRefs() {
  UnbindPaletteRefOutside<cEdItem>(m_nInheritSource, m_nInheritIndex);
  if (m_nScale < 1) m_nScale = 1;
  // For example, with 5 sounds in the database, an index of 7 becomes 0.
  if (m_nSound >= g_Database.m_vecSound.size()) m_nSound = 0;
  for (cEdCommand& c : m_vecCommand) FitCommandToDatabase(c);
}

void cEdItem::FitCommands() {
  for (cEdCommand& c : m_vecCommand) FitCommandPalettes(c);
}

/*
 * Sets out, by data version, which fields special chara pictures, sword parts and sword types
 * carry in a file, and patches what older files lack. RegisterFields picks the fields for a
 * version, cEdRecord::Read fills them, and each Read override then sets values the old layout
 * could not hold. A sword type reads its own fields, then a nested list of parts, each made from
 * the MakeDefault prototype.
 */
#include "records/sword_records.h"

#include "records/database_list_io.h"

void cEdBmpCharaExc::RegisterFields(int nVersion) {
  ClearTables();
  AddStrField(&strName, 1);
  if (nVersion >= 152) AddField32(&nAttr, 1);
  AddStrField(&strFile, 1);
  if (nVersion >= 172) AddField32(&bCustomCell, 1);
  if (nVersion >= 172) AddField32(&nCellBlocks, 1);
}

void cEdBmpCharaExc::Read(cDataFile& f) {
  cEdRecord::Read(f);
  if (g_nFileDataVersion < 153) nAttr = 0;
}

void cEdSwordPart::RegisterFields(int nVersion) {
  ClearTables();
  AddField32(&anPart[0], 1);
  AddField32(&anPart[1], 1);
  if (nVersion >= 138) AddField32(&anPart[2], 1);
  if (nVersion >= 138) AddField32(&anPart[3], 1);
  AddField32(&anPart[4], 1);
  AddField32(&anPart[5], 1);
  AddField32(&anPart[6], 1);
  AddField32(&anPart[7], 1);
  AddField32(&anPart[8], 1);
  AddField32(&anPart[9], 1);
}

cEdSwordPart cEdSwordPart::MakeDefault() {
  cEdSwordPart p;
  p.anPart[2] = 1;
  return p;
}

cEdSwordType::cEdSwordType() {
  RegisterFields(DATA_VERSION_CURRENT);
  cEdSwordPart p = cEdSwordPart::MakeDefault();
  p.anPart[9] = 1;
  m_vecPart.assign(1, p);
}

void cEdSwordType::RegisterFields(int nVersion) {
  ClearTables();
  AddStrField(&strName, 1);
  if (nVersion >= 151) AddField32(&nAttr, 1);
  AddStrField(&strFile, 1);
  AddStrField(&strFile2, 1);
}

void cEdSwordType::Read(cDataFile& f) {
  cEdRecord::Read(f);
  const cEdSwordPart proto = cEdSwordPart::MakeDefault();
  // Each part the list makes starts as a copy of proto, so in a file before 138, where a part does
  // not carry value 3, that value stays 1.
  ReadNestedDatabaseList(f, m_vecPart, "sword part list", &proto);
  if (g_nFileDataVersion < 153) nAttr = 0;
}

void cEdSwordType::Write(cDataFile& f) {
  cEdRecord::Write(f);
  WriteRecordList(f, m_vecPart);
}


/*
 * Ranking records: a set of RANK_TABLE_COUNT tables, each holding an order flag and RANK_ROW_COUNT
 * rows of a used flag, a value and a name. Reading and resetting always leave the set with exactly
 * that many tables and every table with exactly that many rows. An insertion drops the last row,
 * so a table keeps its size. FindRankPosition decides where a value goes.
 */
#include "records/ranking.h"

cEdRankEntry::cEdRankEntry() { RegisterFields(DATA_VERSION_CURRENT); }

void cEdRankEntry::RegisterFields(int) {
  ClearTables();
  AddField32(&m_bUsed, 1);
  AddField32(&m_nValue, 1);
  AddStrField(&m_strName, 1);
}

cEdRankTable::cEdRankTable() {
  RegisterFields(DATA_VERSION_CURRENT);
  m_bHigherFirst = 0;
  m_vecEntry.resize(RANK_ROW_COUNT);
}

void cEdRankTable::RegisterFields(int) {
  ClearTables();
  AddField32(&m_bHigherFirst, 1);
}

void cEdRankTable::Read(cDataFile& f) {
  cEdRecord::Read(f);
  // Twenty rows are kept whatever the file holds (RankingSet's Read).
  ReadRecordList(f, m_vecEntry, "ranking rows", RECORD_MIN_BYTES, static_cast<const cEdRankEntry*>(nullptr),
                 RANK_ROW_COUNT);
}

void cEdRankTable::Write(cDataFile& f) {
  cEdRecord::Write(f);
  WriteRecordList(f, m_vecEntry);
}

cEdRankingSet::cEdRankingSet() {
  RegisterFields(DATA_VERSION_CURRENT);
  ResetRanking(*this);
}

void cEdRankingSet::RegisterFields(int) { ClearTables(); }

// Category 2 ranks lower values first; every other category ranks higher values first.
uint32_t RankDefaultHigherFirst(int nKind) { return nKind == 2 ? 0 : 1; }

void RankTableNormalize(cEdRankTable& table) {
  // ClearFields zeroes only the order flag; the rows are not fields, so resize keeps existing rows
  // and adds unused ones.
  table.ClearFields();
  table.m_vecEntry.resize(RANK_ROW_COUNT);
}

void ResetRanking(cEdRankingSet& set) {
  set.ClearFields();
  set.m_vecTable.clear();
  for (int i = 0; i < RANK_TABLE_COUNT; ++i) {
    cEdRankTable t;
    RankTableNormalize(t);
    t.m_bHigherFirst = RankDefaultHigherFirst(i);
    set.m_vecTable.push_back(std::move(t));
  }
}

void cEdRankingSet::Read(cDataFile& f) {
  cEdRecord::Read(f);
  // A table takes at least its field, string and row count words.
  // Five tables are kept whatever the file holds (below).
  ReadRecordList(f, m_vecTable, "ranking tables", 12, static_cast<const cEdRankTable*>(nullptr), RANK_TABLE_COUNT);
  // In these older files, padding tables get flag 0 from ClearFields, and tables 3 and 4 are then
  // forced to higher-first whatever was read or padded.
  if (g_nFileDataVersion < 181) {
    // Categories 3 and 4 came at 181.
    while (m_vecTable.size() > RANK_TABLE_COUNT) m_vecTable.pop_back();
    while (m_vecTable.size() < RANK_TABLE_COUNT) {
      cEdRankTable t;
      RankTableNormalize(t);
      m_vecTable.push_back(std::move(t));
    }
    m_vecTable[3].m_bHigherFirst = 1;
    m_vecTable[4].m_bHigherFirst = 1;
  }
  // Five tables of 20 rows whatever the file held; a missing table takes its
  // category's order.
  if (m_vecTable.size() > RANK_TABLE_COUNT) m_vecTable.resize(RANK_TABLE_COUNT);
  // For example, a file holding 2 tables gains tables 2, 3 and 4 with flags 0, 1 and 1.
  while (m_vecTable.size() < RANK_TABLE_COUNT) {
    cEdRankTable t;
    RankTableNormalize(t);
    t.m_bHigherFirst = RankDefaultHigherFirst(static_cast<int>(m_vecTable.size()));
    m_vecTable.push_back(std::move(t));
  }
  // Extra rows are dropped and missing rows are added unused, so FindRankPosition can place a
  // value in any of them.
  for (cEdRankTable& t : m_vecTable) t.m_vecEntry.resize(RANK_ROW_COUNT);
}

void cEdRankingSet::Write(cDataFile& f) {
  cEdRecord::Write(f);
  WriteRecordList(f, m_vecTable);
}

// The strict comparison puts a new value after existing equal values. The result is -1 only when
// every row is used and the value beats none of them.
int FindRankPosition(const cEdRankTable& table, int32_t nValue) {
  for (size_t i = 0; i < table.m_vecEntry.size(); ++i) {
    const cEdRankEntry& row = table.m_vecEntry[i];
    if (row.m_bUsed == 0) return static_cast<int>(i);
    // Any order flag but 0 ranks the larger value first.
    if (table.m_bHigherFirst != 0 ? nValue > row.m_nValue : nValue < row.m_nValue) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void RankTableInsert(cEdRankTable& table, const std::string& strName, int32_t nValue) {
  // Without this check, the pop_back below would remove the row just pushed onto an empty table.
  if (table.m_vecEntry.empty()) return;
  int pos = FindRankPosition(table, nValue);
  cEdRankEntry row;
  row.m_bUsed = 1;
  row.m_nValue = nValue;
  row.m_strName = strName;
  if (pos < 0 || static_cast<size_t>(pos) >= table.m_vecEntry.size()) {
    table.m_vecEntry.push_back(std::move(row));
  } else {
    table.m_vecEntry.insert(table.m_vecEntry.begin() + pos, std::move(row));
  }
  // For example, with 20 used rows ranked higher-first, a value that beats none is pushed as row
  // 21 and popped again, leaving the table unchanged. A value that does beat one is inserted, and
  // the old last row drops off.
  table.m_vecEntry.pop_back();
}


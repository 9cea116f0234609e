/*
 * Sets out the system settings record: its field layout by version, the lists that follow the
 * fields in the file, and the steps that bring an older file's values up to the current shapes.
 * Read fills the fields through cEdRecord::Read, reads the lists in a fixed order gated by the
 * file's version, runs ConvertOlder to fill defaults and grow lists, and then clamps the music
 * indices. Write keeps the same order, gated by g_nCurDataVersion. LoadSystem reads into a copy of
 * g_System and replaces the global only when the load succeeds.
 */
#include "records/system.h"

#include "platform/text_cp932.h"
#include "base/report.h"

// ---------------------------------------------------------------------------
// Element records.

cEdSystemText::cEdSystemText() {
  RegisterFields(DATA_VERSION_CURRENT);
  // A text element made here, as for a list the reader grows, starts enabled.
  m_bEnabled = 1;
}

void cEdSystemText::RegisterFields(int) {
  ClearTables();
  AddField32(&m_bEnabled, 1);
  AddStrField(&m_strLabel, 1);
}

cEdSystemElemB::cEdSystemElemB() { RegisterFields(DATA_VERSION_CURRENT); }

void cEdSystemElemB::RegisterFields(int v) {
  ClearTables();
  AddField32(&m_bShown, 1);
  AddField32(&m_bIcon, 1);
  AddStrField(&m_strLabel, 1);
  AddField32(&m_nDigits, 1);
  // A field gated by version is absent from older files, and its member keeps the value it had
  // before the read.
  if (v >= 204) AddField32(&m_bShowNumber, 1);
  if (v >= 587) AddField32(&m_nLowMark, 1);
  if (v >= 587) AddField32(&m_bLowMarkPercent, 1);
}

void cEdSystemElemB::Read(cDataFile& f) {
  cEdRecord::Read(f);
  // A file before 204 has no m_bShowNumber field, so its elements show their number.
  if (g_nFileDataVersion < 204) m_bShowNumber = 1;
}

cEdSystemElemC::cEdSystemElemC() { RegisterFields(DATA_VERSION_CURRENT); }

void cEdSystemElemC::RegisterFields(int) {
  ClearTables();
  AddField32(&m_nKind, 1);
  AddStrField(&m_strKey, 1);
  AddField32(&m_nValue, 1);
  AddStrField(&m_strValue, 1);
}

cEdRankingSwitch::cEdRankingSwitch() {
  RegisterFields(DATA_VERSION_CURRENT);
  // m_vecByte starts as five zero bytes; RegisterFields does not add it as a field.
  m_vecByte.assign(5, 0);
}

void cEdRankingSwitch::RegisterFields(int) {
  ClearTables();
  AddField32(&m_bOn, 1);
}

void SetIniKeyNumber(cEdSystemElemC& key, const std::string& strName, uint32_t nValue) {
  key.m_strKey = strName;
  // Kind 0 uses m_nValue; m_strValue is left as it was.
  key.m_nKind = 0;
  key.m_nValue = nValue;
}

void SetIniKeyText(cEdSystemElemC& key, const std::string& strName, const std::string& strText) {
  key.m_strKey = strName;
  // Kind 1 uses m_strValue; m_nValue is left as it was.
  key.m_nKind = 1;
  key.m_strValue = strText;
}

// ---------------------------------------------------------------------------
// cEdSystem: layout.

cEdSystem::cEdSystem() {
  RegisterFields(DATA_VERSION_CURRENT);
  SetDefaults();
}

void cEdSystem::RegisterFields(int v) {
  ClearTables();
  AddStrField(&m_strTitle, 1);
  // The fields are read and written in the order they are added here, so any new field must go
  // where its version puts it in the file.
  if (v >= 185) AddField32(&m_bExtendOn, 1);
  AddField32(&m_nExtendScore, 1);
  AddField32(&m_bHideWhilePaused, 1);
  AddField32(&m_nFontSettingA, 1);
  if (v >= 205) AddField32(&m_nFontFace, 1);
  if (v >= 170) AddField32(&m_nFontSettingB, 1);
  if (v >= 113) AddField32(&m_bKeepMarkedFlows, 1);
  if (v >= 184) AddField32(&m_bReplaySave, 1);
  if (v >= 157) AddField32(&m_bTitleMenuCentred, 1);
  AddField32(&m_bCarryLives, 1);
  if (v >= 191) AddField32(&m_bStoryMissMenu, 1);
  if (v >= 191) AddField32(&m_bMapShowLives, 1);
  AddField32(&m_nChallengeLimit, 1);
  AddField32(&m_bChallengeLimitOn, 1);
  if (v >= 167) AddField32(&m_bMapShowScore, 1);
  if (v >= 167) AddField32(&m_bSaveShowTotalScore, 1);
  if (v >= 188) AddField32(&m_nResetStatusStory, 1);
  if (v >= 224) AddField32(&m_bPauseItemA, 1);
  if (v >= 167) AddField32(&m_bChallengeShowHighScore, 1);
  if (v >= 167) AddField32(&m_bChallengeShowTotalScore, 1);
  if (v >= 188) AddField32(&m_nResetStatusChallenge, 1);
  if (v >= 224) AddField32(&m_bPauseItemB, 1);
  if (v >= 188) AddField32(&m_nResetStatusFree, 1);
  if (v >= 192) AddField32(&m_nResetStatusTest, 1);
  if (v >= 187) AddField32(&m_nColourMode, 1);
  if (v >= 187) AddField8(&m_byTransR, 1);
  if (v >= 187) AddField8(&m_byTransG, 1);
  if (v >= 187) AddField8(&m_byTransB, 1);
  if (v >= 214) AddField32(&m_bFollowScroll, 1);
  // Only files from 221 to 259 carry this word.
  if (v >= 221 && v <= 259) AddField32(&m_nDroppedWord, 1);
  if (v >= 261) AddField32(&m_bScaleFromFoot, 1);
  if (v >= 272) AddField32(&m_bKeepDefeated, 1);
  if (v >= 287) AddField32(&m_bCharaColourChange, 1);
  if (v >= 515) AddField32(&m_nColourRampValue, 1);
  if (v >= 289) AddField32(&m_bPaletteCycle, 1);
  if (v >= 525) AddField32(&m_bRetrigger, 1);
  if (v >= 555) AddField32(&m_bShotOption, 1);
  if (v >= 637) AddField32(&m_bBlockKeepAlone, 1);
}

namespace {

// List readers: u32 n (bounded by the bytes left), the list made exactly n
// long, then each element. Elements already in the list keep what the file
// does not carry.
void ReadByteList(cDataFile& f, cVector<uint8_t>& v, const char* pszWhat) {
  // ReadCount bounds n by the bytes left at one byte each; on failure the list is left as it was
  // rather than resized.
  uint32_t n = f.ReadCount(1, pszWhat);
  if (f.Failed()) return;
  v.resize(n, 0);
  if (n) f.ReadBytes(v.data(), n);
}

void ReadU32List(cDataFile& f, cVector<uint32_t>& v, const char* pszWhat) {
  uint32_t n = f.ReadCount(4, pszWhat);
  if (f.Failed()) return;
  v.resize(n, 0);
  // The byte count is worked out in size_t, so a large n cannot wrap a 32-bit product.
  if (n) f.ReadBytes(v.data(), static_cast<size_t>(n) * 4);
}

void ReadStringList(cDataFile& f, cVector<std::string>& v, const char* pszWhat) {
  uint32_t n = f.ReadCount(4, pszWhat);
  if (f.Failed()) return;
  v.resize(n);
  // The loop stops at the first failed read; a string that fails leaves its element as it was
  // before the read.
  for (uint32_t i = 0; i < n && !f.Failed(); ++i) {
    std::string s;
    if (f.ReadString(s)) v[i] = std::move(s);
  }
}

// A list of records; one whose count lies past the end of a short file
// keeps what it held, as the members past the end do.
template <class T>
void ReadSystemRecordList(cDataFile& f, cVector<T>& v, const char* pszWhat) {
  const cDataFile::READMARK at = f.Mark();
  uint32_t n = 0;
  // A count past the end leaves the list untouched; otherwise the rewind lets ReadRecordList read
  // that same count itself.
  if (!f.ReadU32(n)) return;
  f.Rewind(at);
  ReadRecordList(f, v, pszWhat);
}

void WriteStringList(cDataFile& f, const cVector<std::string>& v) {
  f.WriteU32(static_cast<uint32_t>(v.size()));
  for (const std::string& s : v) f.WriteString(s);
}

// Size N: the list is made exactly N long.
template <class T>
void SizeList(cVector<T>& v, size_t n) {
  // Growing adds default elements (zero for bytes); shrinking cuts from the end.
  v.resize(n);
}

// Insert x at k: elements k to N-2 move up by one, the last one drops out,
// so the length stays N.
template <class T>
void InsertKeepLength(cVector<T>& v, int k, const T& x) {
  // An index outside the list changes nothing; CheckedAt only reports it.
  if (k < 0 || static_cast<size_t>(k) >= v.size()) {
    v.CheckedAt(k);  // reports the bad index
    return;
  }
  // Example: {a,b,c,d} with x at 1 becomes {a,x,b,c}, and d is dropped.
  for (size_t i = v.size() - 1; i > static_cast<size_t>(k); --i) v[i] = v[i - 1];
  v[k] = x;
}

cEdSystemText EnabledItem(const std::string& strLabel) {
  cEdSystemText t;
  t.m_bEnabled = 1;
  t.m_strLabel = strLabel;
  return t;
}

cEdSystemElemC NumberKey(const char* pszName, uint32_t nValue) {
  cEdSystemElemC k;
  SetIniKeyNumber(k, pszName, nValue);
  return k;
}

}  // namespace

// ---------------------------------------------------------------------------
// cEdSystem: reading and writing.

void cEdSystem::Read(cDataFile& f) {
  const int v = g_nFileDataVersion;
  cEdRecord::Read(f);
  // A short file reads as far as it goes; the conversions and the music
  // bounds then hold for what it left.
  ReadLists(f, v);
  // A file at the current version needs no conversion.
  if (v < DATA_VERSION_CURRENT) ConvertOlder(v);
  // Clamped after the conversions, so the list the file left and the converted one are both held
  // to the music database.
  ClampBgmIndices();
}

void cEdSystem::ReadLists(cDataFile& f, int v) {
  ReadByteList(f, m_vecCarryStatus, "carry status list");
  if (v >= 501) ReadByteList(f, m_vecResetSwitch, "reset switch list");
  ReadSystemRecordList(f, m_vecStatusItem, "status item list");
  ReadU32List(f, m_vecStartLives, "start lives list");
  if (v >= 191) ReadU32List(f, m_vecInfiniteLives, "infinite lives list");
  if (v >= 186) ReadSystemRecordList(f, m_vecRankingSwitch, "ranking switch list");
  ReadStringList(f, m_vecText, "text list");
  ReadStringList(f, m_vecSystemSoundFile, "system sound list");
  ReadU32List(f, m_vecScreenBgm, "screen music list");
  if (v >= 202) ReadByteList(f, m_vecScreenBgmLoop, "screen music loop list");
  ReadSystemRecordList(f, m_vecTitleMenu, "title menu");
  ReadSystemRecordList(f, m_vecSaveMenu, "save menu");
  ReadSystemRecordList(f, m_vecOptionMenu, "option menu");
  ReadSystemRecordList(f, m_vecIniKey, "System.ini key table");
}

void cEdSystem::Write(cDataFile& f) {
  // The file never receives an index past the music database's count.
  ClampBgmIndices();
  cEdRecord::Write(f);
  // The running program writes every list (its version is 667); the gates
  // let the fixture builders write the files that older versions wrote.
  const int v = g_nCurDataVersion;
  WriteValueList(f, m_vecCarryStatus);
  if (v >= 501) WriteValueList(f, m_vecResetSwitch);
  WriteRecordList(f, m_vecStatusItem);
  WriteValueList(f, m_vecStartLives);
  if (v >= 191) WriteValueList(f, m_vecInfiniteLives);
  if (v >= 186) WriteRecordList(f, m_vecRankingSwitch);
  WriteStringList(f, m_vecText);
  WriteStringList(f, m_vecSystemSoundFile);
  WriteValueList(f, m_vecScreenBgm);
  if (v >= 202) WriteValueList(f, m_vecScreenBgmLoop);
  WriteRecordList(f, m_vecTitleMenu);
  WriteRecordList(f, m_vecSaveMenu);
  WriteRecordList(f, m_vecOptionMenu);
  WriteRecordList(f, m_vecIniKey);
}

// The conversions run in the order of their thresholds: later ones work on
// the shapes the earlier ones made.
void cEdSystem::ConvertOlder(int v) {
  if (v < 113) m_bKeepMarkedFlows = 0;
  if (v < 157) m_bTitleMenuCentred = 0;
  if (v < 167) {
    m_bMapShowScore = 1;
    m_bSaveShowTotalScore = 1;
    m_bChallengeShowHighScore = 1;
    m_bChallengeShowTotalScore = 1;
  }
  if (v < 168) {
    // Example: the list is made 25 long and 1 goes in at 16; entries 16 to 23 move to 17 to 24,
    // and entry 24 drops out.
    SizeList(m_vecCarryStatus, 25);
    InsertKeepLength<uint8_t>(m_vecCarryStatus, 16, 1);
  }
  if (v < 169) {
    SizeList(m_vecSaveMenu, 4);
    // The new save-menu entry goes in at 1 and is enabled.
    InsertKeepLength(m_vecSaveMenu, 1, EnabledItem(Sjis("オートセーブ")));
    SizeList(m_vecText, 28);
    // All three go in at 12, so the last one inserted ends up first: the line-884 text at 12, the
    // line-883 text at 13, and the line-882 text at 14.
    InsertKeepLength(m_vecText, 12, Sjis("保存先が不明です！一度は「セーブ」して下さい！"));
    InsertKeepLength(m_vecText, 12, Sjis("オートセーブＯＦＦ"));
    InsertKeepLength(m_vecText, 12, Sjis("オートセーブＯＮ"));
  }
  if (v < 170) m_nFontSettingB = 0;
  if (v < 181) {
    for (int i = 0; i < 4; ++i) {
      // CheckedAt reports it if the list holds fewer than four switches.
      cVector<uint8_t>& flags = m_vecRankingSwitch.CheckedAt(i).Flags();
      SizeList(flags, 5);
      flags[3] = 0;
      flags[4] = 0;
    }
    SizeList(m_vecText, 28);
    // Inserted at 8 and then at 9, so the two texts sit in this order.
    InsertKeepLength(m_vecText, 8, Sjis("残りHP"));
    InsertKeepLength(m_vecText, 9, Sjis("残りSP"));
  }
  if (v < 184) m_bReplaySave = 1;
  if (v < 185) m_bExtendOn = 1;
  if (v < 187) {
    m_nColourMode = 0;
    m_byTransR = 0;
    m_byTransG = 177;
    m_byTransB = 0;
  }
  if (v < 188) {
    m_nResetStatusStory = 1;
    m_nResetStatusChallenge = 1;
    m_nResetStatusFree = 1;
  }
  if (v < 191) {
    // Four entries, with only the last one set.
    m_vecInfiniteLives = {0, 0, 0, 1};
    m_bStoryMissMenu = 0;
    m_bMapShowLives = 0;
  }
  if (v < 192) m_nResetStatusTest = 1;
  if (v < 193) {
    SizeList(m_vecText, 28);
    InsertKeepLength(m_vecText, 22, Sjis("リトライ"));
    InsertKeepLength(m_vecText, 23, Sjis("マップへ戻る"));
  }
  if (v < 201) {
    SizeList(m_vecCarryStatus, 25);
    InsertKeepLength<uint8_t>(m_vecCarryStatus, 14, 0);
  }
  // All four screen music entries loop.
  if (v < 202) m_vecScreenBgmLoop.assign(4, 1);
  if (v < 205) m_nFontFace = 60;
  if (v < 210) {
    SizeList(m_vecCarryStatus, 25);
    InsertKeepLength<uint8_t>(m_vecCarryStatus, 9, 0);
  }
  if (v < 214) m_bFollowScroll = 1;
  if (v < 224) {
    m_bPauseItemA = 0;
    m_bPauseItemB = 0;
  }
  if (v < 261) m_bScaleFromFoot = 1;
  if (v < 272) m_bKeepDefeated = 0;
  if (v < 286) {
    SizeList(m_vecIniKey, 9);
    // Direct3D goes in at 0 and moves every older key up one, so the key at 3 afterwards was at 2
    // before; its value is capped at 2.
    InsertKeepLength(m_vecIniKey, 0, NumberKey("Direct3D", 1));
    cEdSystemElemC& vsync = m_vecIniKey.CheckedAt(3);
    if (vsync.m_nValue >= 3) vsync.m_nValue = 2;
  }
  if (v < 287) m_bCharaColourChange = 0;
  // Palette cycling is on only when the colour mode is 0.
  if (v < 289) m_bPaletteCycle = m_nColourMode == 0 ? 1 : 0;
  if (v < 501) m_vecResetSwitch.assign(25, 0);
  if (v < 515) m_nColourRampValue = 16;
  if (v < 525) m_bRetrigger = 1;
  if (v < 555) m_bShotOption = 1;
  // This runs after the 286 step, so for a file before 286 the indices used here already count
  // Direct3D at 0.
  if (v < 568) ConvertIniKeys(v);
  if (v < 587) {
    // Status items 2 and 3 get a low mark of 33 with m_bLowMarkPercent set; the other items keep
    // what they had.
    SizeList(m_vecStatusItem, 5);
    for (int i = 2; i <= 3; ++i) {
      m_vecStatusItem[i].m_nLowMark = 33;
      m_vecStatusItem[i].m_bLowMarkPercent = 1;
    }
  }
  // Files up to 616 get 1, and files from 617 to 636 get 0.
  if (v < 637) m_bBlockKeepAlone = v <= 616 ? 1 : 0;
}

// The key table grew by index, not by name: files before 286 carry five
// keys (Direct3D comes first at 286), 286 to 566 six, 567 seven.
void cEdSystem::ConvertIniKeys(int v) {
  if (v < 567) {
    SizeList(m_vecIniKey, 9);
    // For a file before 567 this goes in at 4; the next step then pushes it to 6.
    InsertKeepLength(m_vecIniKey, 4, NumberKey("DD_VideoStretch", 0));
  }
  if (v < 568) {
    SizeList(m_vecIniKey, 9);
    // Example for a file at 300: D3D_FontCache ends at 4, DD_FontCache at 5 and DD_VideoStretch at
    // 6, and each insert drops the last of the nine keys.
    InsertKeepLength(m_vecIniKey, 4, NumberKey("D3D_FontCache", 0));
    InsertKeepLength(m_vecIniKey, 5, NumberKey("DD_FontCache", 1));
  }
}

void cEdSystem::ClampBgmIndices() { ClampBgmIndices(MusicDatabaseCount()); }

void cEdSystem::ClampBgmIndices(int nMusicCount) {
  for (uint32_t& n : m_vecScreenBgm) {
    // Example: with a count of 3, an index of 5 becomes 0 and 2 stays; with no music at all, every
    // index becomes 0.
    if (nMusicCount <= 0 || n >= static_cast<uint32_t>(nMusicCount)) n = 0;
  }
}

// ---------------------------------------------------------------------------
// The global and its loading.

const char* const SYSTEM_DAT_PATH = "data\\System.dat";

BOOL LoadSystem() {
  // Read over a copy of the settings held (the defaults at start-up): the
  // members past the end of a short file keep their values.
  cEdSystem sys = g_System;
  // On a failed load, g_System is left as it was.
  if (!sys.LoadFromFile(SYSTEM_DAT_PATH)) return 0;
  g_System = std::move(sys);
  return 1;
}

const std::string& SystemLoadFailedFormat() {
  // Built once, on the first call, so the reference returned stays valid.
  static const std::string s = Sjis("%s の読み込みに失敗…");
  return s;
}

/*
 * Tests System.dat in several ways. A new project's file is compared with a golden copy, and an
 * independent byte walker checks that copy's layout. The tests also cover round trips, list
 * counts, clamping of screen music, and missing, short, newer and damaged files. Allocation probes
 * bound what hostile counts and floods of elements can cost. Separate tests check the font and
 * colour label tables and the new-project defaults. The SystemFile fixture keeps g_System as it
 * stood after the base SetUp and puts it back in TearDown, so tests may load into the global
 * freely.
 */
#include "records/system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/messages.h"
#include "platform/text_cp932.h"
#include "base/report.h"
#include "tests/support/allocation_probe.h"
#include "tests/support/corruption.h"
#include "tests/support/system_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/record_test_fixture.h"

namespace {

// Setting T4_UPDATE_GOLDEN makes NewProjectFileMatchesTheGoldenFile rewrite this file with the
// current output.
const char* const kGoldenPath = T4_SOURCE_DIR "/tests/golden/records/System.dat";

// Reads a file by its native path, outside the temporary folder, as the golden file must be.
std::string ReadNative(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SystemFile : public cRecordFileTest {
 protected:
  void SetUp() override {
    cRecordFileTest::SetUp();
    // This copy is also the golden test's input: g_System as the process built it.
    m_Saved = g_System;
  }
  void TearDown() override {
    g_System = m_Saved;
    // Some tests change the CR setting, so it is put back to 0 for the next test.
    g_bStripCR = 0;
  }
  std::string ReportText() { return m_Tmp.ReadFile("Report_Game.txt"); }

  cEdSystem m_Saved;
};

// A reader of the file written independently of the record code: it walks
// the bytes field by field, as the file holds them, and checks the counts
// and values of a new project as it goes.
class cByteWalker {
 public:
  explicit cByteWalker(const std::string& b) : m_strBytes(b) {}
  // Reads 4 bytes in host order. Past the end it returns 0 and still advances, so a short file
  // shows as wrong values and fails AtEnd instead of stopping the walk.
  uint32_t U32() {
    uint32_t v = 0;
    if (m_nPos + 4 <= m_strBytes.size()) std::memcpy(&v, m_strBytes.data() + m_nPos, 4);
    m_nPos += 4;
    return v;
  }
  // Past the end it returns 0 and advances, as U32 does.
  uint8_t U8() { return m_nPos < m_strBytes.size() ? static_cast<uint8_t>(m_strBytes[m_nPos++]) : (m_nPos++, 0); }
  // The length word counts the terminating byte, so a length of 4 gives 3 characters and moves the
  // position 4. A length of 0 or 1 gives an empty string.
  std::string Str() {
    uint32_t len = U32();
    if (len <= 1) return std::string();
    std::string s = m_strBytes.substr(m_nPos, len - 1);
    m_nPos += len;
    return s;
  }
  size_t Pos() const { return m_nPos; }
  // Equality is required, so a walker that read past the end is not at its end.
  bool AtEnd() const { return m_nPos == m_strBytes.size(); }

 private:
  std::string m_strBytes;
  size_t m_nPos = 0;
};

}  // namespace

TEST_F(SystemFile, NewProjectFileMatchesTheGoldenFile) {
  ASSERT_TRUE(WriteDefaultSystemDat());
  std::string bytes = m_Tmp.ReadFile("data/System.dat");
  // When this variable is set, the golden file is rewritten before the comparison, which then
  // passes against the new bytes.
  if (std::getenv("T4_UPDATE_GOLDEN")) {
    std::ofstream(kGoldenPath, std::ios::binary) << bytes;
  }
  EXPECT_EQ(bytes, ReadNative(kGoldenPath));
}

// g_System is built before the entry, while the data version is still 0.
TEST_F(SystemFile, GlobalBuiltBeforeTheEntryHoldsTheDefaults) {
  // m_Saved is g_System as built at start-up, so its file must match the new-project golden file.
  ASSERT_TRUE(WriteSystemDat(m_Saved));
  EXPECT_EQ(m_Tmp.ReadFile("data/System.dat"), ReadNative(kGoldenPath));
}

TEST_F(SystemFile, GoldenFileHoldsTheLayoutOfANewProject) {
  cByteWalker w(ReadNative(kGoldenPath));
  EXPECT_EQ(w.U32(), 667u);
  // 37 is the field count: 25 words, 3 colour bytes and 9 more words.
  EXPECT_EQ(w.U32(), 37u);
  // Fields 1 to 25 are words; 26 to 28 the three bytes of the colour.
  const uint32_t kWords[25] = {0, 100, 1, 0, 60, 0, 0, 1, 1, 1, 1, 1, 40, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
  for (int i = 0; i < 25; ++i) EXPECT_EQ(w.U32(), kWords[i]) << "field " << i + 1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w.U8(), 0);
  // 29 to 37: follow scroll .. block keep alone; the ramp value is 33rd.
  const uint32_t kTail[9] = {0, 0, 0, 0, 16, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(w.U32(), kTail[i]) << "field " << i + 29;
  // An 8-byte header plus 34 words of 4 bytes and 3 single bytes: 136 + 3 = 139.
  EXPECT_EQ(w.Pos(), 8u + 139u);
  EXPECT_EQ(w.U32(), 1u);
  EXPECT_EQ(w.Str(), "");

  // Two flag lists follow, each a count word of 25 and then one byte per flag.
  EXPECT_EQ(w.U32(), 25u);
  std::string carry;
  for (int i = 0; i < 25; ++i) carry += static_cast<char>('0' + w.U8());
  EXPECT_EQ(carry, "1100000000000110110111000");
  EXPECT_EQ(w.U32(), 25u);
  std::string reset;
  for (int i = 0; i < 25; ++i) reset += static_cast<char>('0' + w.U8());
  EXPECT_EQ(reset, "0000000000011000000000000");

  // Five status items, each a field count of 6, six words, a string count of 1 and its label.
  EXPECT_EQ(w.U32(), 5u);
  const char* const kLabels[5] = {"スコア", "スコア", "HP", "SP", "人"};
  const uint32_t kDigits[5] = {4, 3, 0, 0, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w.U32(), 6u);
    EXPECT_EQ(w.U32(), 1u);  // shown
    EXPECT_EQ(w.U32(), 1u);  // icon
    EXPECT_EQ(w.U32(), kDigits[i]);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.U32(), 0u);  // show number, low mark, percent
    EXPECT_EQ(w.U32(), 1u);
    EXPECT_EQ(w.Str(), Sjis(kLabels[i]));
  }
  EXPECT_EQ(w.U32(), 4u);
  for (uint32_t n : {5u, 5u, 5u, 99u}) EXPECT_EQ(w.U32(), n);
  EXPECT_EQ(w.U32(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.U32(), 1u);
  // Four records, each with 1, an on word, 0, and five flag bytes equal to that word. The first
  // three are on and the last is off.
  EXPECT_EQ(w.U32(), 4u);
  for (int i = 0; i < 4; ++i) {
    const uint8_t on = i < 3 ? 1 : 0;
    EXPECT_EQ(w.U32(), 1u);
    EXPECT_EQ(w.U32(), on);
    EXPECT_EQ(w.U32(), 0u);
    EXPECT_EQ(w.U32(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(w.U8(), on);
  }
  EXPECT_EQ(w.U32(), 28u);
  const char* const kTexts[28] = {
      "ワールド", "ステージ", "スコア", "ハイスコア", "トータルスコア", "スコア", "残り時間", "クリア時間",
      "残りHP", "残りSP", "ステージに挑む", "やっぱりやめる", "セーブする", "やっぱりやめる",
      "オートセーブＯＮ", "オートセーブＯＦＦ", "保存先が不明です！一度は「セーブ」して下さい！",
      "タイトルへ戻る", "やっぱりやめる", "しゅうりょう", "つづける", "リトライ", "リトライ", "マップへ戻る",
      "Vキーでジャンルの切り替え", "スペースキーでタイトルへ戻る", "スペースキーで終了",
      "F3キーでランキングへ登録"};
  for (int i = 0; i < 28; ++i) EXPECT_EQ(w.Str(), Sjis(kTexts[i])) << "text " << i;
  // The 17 sound file names are all empty, so each one is just a length word of 1.
  EXPECT_EQ(w.U32(), 17u);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(w.U32(), 1u);  // empty names
  EXPECT_EQ(w.U32(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.U32(), 0u);
  EXPECT_EQ(w.U32(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.U8(), 1);

  struct MENU {
    int n;
    const char* labels[7];
  };
  // The three menus have 7, 4 and 6 entries. Each entry has three words of 1 and a label, and the
  // sixth option entry's label is empty.
  const MENU kMenus[3] = {
      {7, {"はじめから", "つづきから", "チャレンジ", "フリー", "リプレイ", "オプション", "しゅうりょう"}},
      {4, {"セーブ", "オートセーブ", "もどる", "タイトルへ"}},
      {6, {"BGM", "SE", "ランキング登録", "ランキング登録名", "もどる", ""}},
  };
  for (const MENU& m : kMenus) {
    EXPECT_EQ(w.U32(), static_cast<uint32_t>(m.n));
    for (int i = 0; i < m.n; ++i) {
      EXPECT_EQ(w.U32(), 1u);
      EXPECT_EQ(w.U32(), 1u);  // enabled
      EXPECT_EQ(w.U32(), 1u);
      EXPECT_EQ(w.Str(), Sjis(m.labels[i]));
    }
  }
  EXPECT_EQ(w.U32(), 9u);
  const struct {
    const char* name;
    uint32_t kind, value;
  } kKeys[9] = {{"Direct3D", 0, 2},      {"WindowMode", 0, 0},   {"Bpp", 0, 0},
                {"VSync", 0, 2},         {"D3D_FontCache", 0, 0}, {"DD_FontCache", 0, 1},
                {"DD_VideoStretch", 0, 0}, {"ShowFps", 0, 1},    {"FreeStage", 1, 0}};
  // Each key has two words, a kind and a value, then two strings: its name and an empty one. Only
  // FreeStage has kind 1.
  for (const auto& k : kKeys) {
    EXPECT_EQ(w.U32(), 2u);
    EXPECT_EQ(w.U32(), k.kind);
    EXPECT_EQ(w.U32(), k.value);
    EXPECT_EQ(w.U32(), 2u);
    EXPECT_EQ(w.Str(), k.name);
    EXPECT_EQ(w.Str(), "");
  }
  // Nothing may trail the last key.
  EXPECT_TRUE(w.AtEnd());
}

TEST_F(SystemFile, WriteReadWriteGivesTheSameBytes) {
  cEdSystem sys;
  sys.m_strTitle = Sjis("テストゲーム");
  sys.m_vecText.CheckedAt(3) = "line\r\nbreak";  // list texts keep their CRs
  sys.m_vecStatusItem.CheckedAt(2).m_nLowMark = -5;
  sys.m_vecScreenBgm = {0, 0, 0, 0, 0};
  // The CR in the text and the negative low mark must come back unchanged, and the second write
  // must match the first byte for byte.
  ASSERT_TRUE(WriteSystemDat(sys));
  std::string first = m_Tmp.ReadFile("data/System.dat");

  ASSERT_TRUE(LoadSystem());
  EXPECT_EQ(g_System.m_strTitle, Sjis("テストゲーム"));
  EXPECT_EQ(g_System.m_vecText.CheckedAt(3), "line\r\nbreak");
  EXPECT_EQ(g_System.m_vecStatusItem.CheckedAt(2).m_nLowMark, -5);
  EXPECT_EQ(g_System.m_vecScreenBgm.size(), 5u);
  ASSERT_TRUE(WriteSystemDat(g_System));
  EXPECT_EQ(m_Tmp.ReadFile("data/System.dat"), first);
}

// Counts read from the file replace the default sizes, for example 30 texts where a new project
// has 28.
TEST_F(SystemFile, ListsTakeTheFileCounts) {
  cEdSystem sys;
  sys.m_vecTitleMenu.resize(2);
  sys.m_vecText.resize(30, "x");
  sys.m_vecIniKey.resize(11);
  ASSERT_TRUE(WriteSystemDat(sys));
  ASSERT_TRUE(LoadSystem());
  EXPECT_EQ(g_System.m_vecTitleMenu.size(), 2u);
  EXPECT_EQ(g_System.m_vecText.size(), 30u);
  EXPECT_EQ(g_System.m_vecIniKey.size(), 11u);
}

TEST_F(SystemFile, ScreenMusicOutsideTheDatabaseBecomesZero) {
  cEdSystem sys;
  sys.m_vecScreenBgm = {12, 9, 10, 0};
  // With 10 entries, 12 and 10 are out of range and become 0, while 9 stays. With a count of 0,
  // every index becomes 0.
  sys.ClampBgmIndices(10);
  EXPECT_EQ(sys.m_vecScreenBgm, (cVector<uint32_t>{0, 9, 0, 0}));
  sys.m_vecScreenBgm = {3, 0};
  sys.ClampBgmIndices(0);
  EXPECT_EQ(sys.m_vecScreenBgm, (cVector<uint32_t>{0, 0}));
}

TEST_F(SystemFile, AMissingFileLeavesTheSettingsAndAShortOneReadsAsFarAsItGoes) {
  g_System.m_strTitle = "kept";
  // With no file, the load fails and g_System keeps its values.
  EXPECT_FALSE(LoadSystem());  // no file
  EXPECT_EQ(g_System.m_strTitle, "kept");
  EXPECT_EQ(Cp932ToUtf8(SystemLoadFailedFormat()), "%s の読み込みに失敗…");

  // Cut after its first lists (at the text list's count): the members and
  // lists before the cut are the file's, the lists after it keep what they
  // held, and the music bounds still hold.
  cEdSystem sys;
  sys.m_strTitle = "new";
  sys.m_vecStartLives.assign(6, 9);
  ASSERT_TRUE(WriteSystemDat(sys));
  const std::string whole = m_Tmp.ReadFile("data/System.dat");
  sys.m_vecText.push_back("x");
  ASSERT_TRUE(WriteSystemDat(sys));
  const std::string longer = m_Tmp.ReadFile("data/System.dat");
  size_t nTextList = 0;
  while (whole[nTextList] == longer[nTextList]) ++nTextList;
  m_Tmp.WriteFile("data/System.dat", whole.substr(0, nTextList));
  g_System = cEdSystem();
  g_System.m_vecText.assign(3, "held");
  // These values are set first so the test can show the lists past the cut keep them, and that 999
  // is brought inside the music bounds.
  g_System.m_vecScreenBgm.assign(4, 999);
  EXPECT_TRUE(LoadSystem());
  EXPECT_EQ(g_System.m_strTitle, "new");
  EXPECT_EQ(g_System.m_vecStartLives, cVector<uint32_t>(6, 9));
  EXPECT_EQ(g_System.m_vecText, cVector<std::string>(3, "held"));
  // The max with 1 covers an empty music database, where only index 0 passes.
  for (uint32_t n : g_System.m_vecScreenBgm) EXPECT_LT(n, static_cast<uint32_t>(std::max(MusicDatabaseCount(), 1)));
  const std::string r = ReportText();
  // The short read leaves exactly one report line, and that line names System.dat.
  EXPECT_EQ(std::count(r.begin(), r.end(), '\n'), 1) << r;
  EXPECT_NE(r.find("System.dat"), std::string::npos) << r;
  g_System = cEdSystem();
}

TEST_F(SystemFile, NewerFileIsReadWithTheCurrentLayoutUnconverted) {
  cEdSystem sys;
  sys.m_bBlockKeepAlone = 0;
  sys.m_vecResetSwitch.assign(25, 1);
  ASSERT_TRUE(WriteSystemDat(sys));
  std::string bytes = m_Tmp.ReadFile("data/System.dat");
  // A version past the current one is read with the current layout. Values that converting an old
  // file would change, such as block keep alone at 0 and the reset switches at 1, come back as
  // written.
  bytes[0] = static_cast<char>(0xE8);  // 1000
  bytes[1] = 0x03;
  m_Tmp.WriteFile("data/System.dat", bytes);
  ASSERT_TRUE(LoadSystem());
  EXPECT_EQ(g_System.m_bBlockKeepAlone, 0u);
  EXPECT_EQ(g_System.m_vecResetSwitch, cVector<uint8_t>(25, 1));
}

TEST_F(SystemFile, ReaderSurvivesDamagedFiles) {
  ASSERT_TRUE(WriteDefaultSystemDat());
  std::string good = m_Tmp.ReadFile("data/System.dat");
  CORRUPTIONPLAN plan;
  plan.nMutations = 1500;
  int n = RunCorruptionHarness(good, "data\\System.dat", [] { LoadSystem(); }, plan);
  // The harness must run more variants than the mutations asked for, which shows it was not cut
  // short.
  EXPECT_GT(n, 1500);
  // Old layouts take other paths through the reader.
  cEdSystem old = SystemAsWrittenBy(168);
  // A version-168 file takes the old-layout branches, so it gets its own, smaller run.
  ASSERT_TRUE(WriteSystemDat(old, 168));
  plan.nMutations = 500;
  RunCorruptionHarness(m_Tmp.ReadFile("data/System.dat"), "data\\System.dat", [] { LoadSystem(); }, plan);
}

TEST_F(SystemFile, CountsTheFileCannotHoldAllocateNothing) {
  if (!cAllocationProbe::Available()) GTEST_SKIP() << "no allocation probe in this build";
  ASSERT_TRUE(WriteDefaultSystemDat());
  const std::string good = m_Tmp.ReadFile("data/System.dat");
  HOSTILESIZEPLAN plan;
  plan.nMaxOffsets = 256;
  plan.nTailElementBytes = 8;  // a record's two count words
  HOSTILESIZERESULT r = RunHostileSizeHarness(good, "data\\System.dat", [] { LoadSystem(); }, plan);
  // Over 900 variants shows the sizes were tried at many offsets, not just a few.
  EXPECT_GT(r.nVariants, 900);
  // Sized to counts that only the bytes left bounded, the menu and key lists
  // took a megabyte here. A count the bytes left could hold at 8 bytes an
  // element takes its room at once, and elements that are not there are
  // found at the first: at most a record of 96 bytes (the largest in the
  // file) for 8 bytes of the file.
  EXPECT_LT(r.nWorstPeakBytes, 12 * (good.size() + plan.nTailBytes)) << r.strWorst;
}

TEST(SystemTables, FontFacesAndColourLabels) {
  // Index 122 is the last entry, and its name is empty.
  EXPECT_EQ(FontNameCount(), 123);
  const struct {
    int index;
    const char* name;
  } kCases[] = {{0, "System"},          {59, "ＭＳ ゴシック"},           {60, "ＭＳ Ｐゴシック"},
                {86, "HGｺﾞｼｯｸE"},       {100, "メイリオ"},               {119, "HGS創英ﾌﾟﾚｾﾞﾝｽEB"},
                {121, "Sydnie"},        {122, ""}};
  for (const auto& c : kCases) EXPECT_EQ(FontNameAt(c.index), Sjis(c.name)) << c.index;
  // Half-width katakana are single bytes in CP932.
  EXPECT_EQ(FontNameAt(86).size(), 8u);
  EXPECT_EQ(ColourDepthLabelAt(0), Sjis("256色(8bit) カラーパレットあり"));
  EXPECT_EQ(ColourDepthLabelAt(1), Sjis("1677万色(24bit) カラーパレットなし"));
  // Only two colour-depth labels exist, so index 2 gives an empty string.
  EXPECT_EQ(ColourDepthLabelAt(2), "");
}

TEST(SystemTables, NewProjectDefaults) {
  int32_t saved = g_nCurDataVersion;
  // The defaults depend on the current data version, so it is set for the construction alone and
  // then restored.
  g_nCurDataVersion = 667;
  cEdSystem sys;
  g_nCurDataVersion = saved;
  EXPECT_EQ(FontNameAt(static_cast<int>(sys.m_nFontFace)), Sjis("ＭＳ Ｐゴシック"));
  ASSERT_EQ(sys.m_vecOptionMenu.size(), 6u);
  EXPECT_EQ(sys.m_vecOptionMenu[5].m_strLabel, "");
  EXPECT_EQ(sys.m_vecOptionMenu[5].m_bEnabled, 1u);
  EXPECT_EQ(sys.m_vecSystemSoundFile.size(), 17u);
  // A default-made element leaves nothing unset.
  cEdSystemElemB item;
  EXPECT_EQ(item.m_bShowNumber + item.m_nDigits + item.m_bLowMarkPercent, 0u);
  EXPECT_EQ(item.m_nLowMark, 0);
  cEdSystemElemC key;
  EXPECT_EQ(key.m_nKind + key.m_nValue, 0u);
}

// Ranking switches that are really in the file: the list takes the file's
// count, each switch at a small multiple of its bytes.
TEST_F(SystemFile, AFloodOfSmallRankingSwitchesCostsAFewTimesItsBytes) {
  if (!cAllocationProbe::Available()) GTEST_SKIP() << "no allocation probe in this build";
  cEdSystem none;
  cEdSystem one = none;
  one.m_vecRankingSwitch.emplace_back();
  ASSERT_TRUE(WriteSystemDat(none));
  const std::string withNone = m_Tmp.ReadFile("data/System.dat");
  ASSERT_TRUE(WriteSystemDat(one));
  ELEMENTFLOOD flood;
  // The two writes differ at the ranking switch count, which marks where the flood of elements
  // goes.
  ASSERT_TRUE(SplitAtListCount(withNone, m_Tmp.ReadFile("data/System.dat"), flood));
  flood.strElement = std::string(12, '\0');  // no fields, no strings, no flags
  g_System = cEdSystem();
  ELEMENTFLOODRESULT r = RunElementFloodHarness(flood, "data\\System.dat", [] { ASSERT_TRUE(LoadSystem()); });
  ASSERT_GT(r.nElements, 100000u);
  // The list takes every flooded element plus those after them, so no count cap cut it short.
  EXPECT_EQ(g_System.m_vecRankingSwitch.size(), r.nElements + flood.nTailElements);
  // The peak stays under 24 times the file's size, as the test's name claims.
  EXPECT_LT(r.nPeakBytes, 24 * r.nFileBytes);
}

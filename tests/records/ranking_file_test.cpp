/*
 * Tests the ranking text helpers and the ranking files kept for each play kind under user_data.
 * FormatRankTime, NumberToText and CountDigits are checked against tables of inputs.
 * BuildUserDataPath maps a play kind and a stage prefix to a story, challenge or free path.
 * SaveUserDataRecord, LoadUserDataRecord and RegisterRankResults run in the fixture's temporary
 * folder, so each case reads back exactly the bytes it wrote. The write limit set by
 * SetDataFileWriteLimitForTests is global, so each test that lowers it sets it back to -1 before
 * checking the file.
 */
#include "records/ranking_file.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/text_cp932.h"
#include "tests/support/record_test_fixture.h"

namespace {

// Adds nothing to cRecordFileTest; the TEST_F cases use its m_Tmp folder to read and rewrite the
// saved files.
class RankingFileTest : public cRecordFileTest {};

}  // namespace

TEST(RankingText, FormatRankTime) {
  // A value splits into minutes, seconds and hundredths, and each part keeps the sign: 6234 is
  // 1*6000 + 2*100 + 34, so -6234 gives a minus sign on every part, while -5 signs only the
  // hundredths. At 600000 the minutes grow past two digits.
  const struct {
    int32_t nValue;
    const char* pszText;
  } kCases[] = {
      {6234, "01:02.34"},    {0, "00:00.00"},        {5, "00:00.05"},
      {5999, "00:59.99"},    {6000, "01:00.00"},     {599999, "99:59.99"},
      {600000, "100:00.00"}, {-6234, "-01:-02.-34"}, {-5, "00:00.-05"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nValue);
    std::string out = "old";
    // out starts as "old", so each exact match also shows that the text replaces the string rather
    // than being appended to it.
    FormatRankTime(out, c.nValue);
    EXPECT_EQ(out, c.pszText);
  }
  // The smallest value has no positive twin; its parts still come out whole.
  std::string out;
  FormatRankTime(out, INT_MIN);
  // -2147483648 / 6000 is -357913 with remainder -5648, which splits into -56 seconds and -48
  // hundredths.
  EXPECT_EQ(out, "-357913:-56.-48");
}

TEST(RankingText, NumberToTextAndCountDigits) {
  const struct {
    int32_t nValue;
    int nMin;
    BOOL bKeepZeros, bPlus;
    // nMin counts digits only and the sign comes before the padding, so -42 at width 4 gives
    // "-0042", or "-  42" with spaces. bPlus adds '+' for zero. A number wider than nMin is not
    // cut.
    const char* pszText;
  } kCases[] = {
      {42, 0, 1, 0, "42"},     {42, 5, 1, 0, "00042"},  {42, 5, 0, 0, "   42"}, {0, 3, 0, 0, "  0"},
      {0, 3, 1, 1, "+000"},    {-42, 4, 1, 0, "-0042"}, {-42, 4, 0, 1, "-  42"}, {12345, 3, 0, 0, "12345"},
      {INT_MIN, 0, 1, 0, "-2147483648"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszText);
    std::string out;
    NumberToText(out, c.nValue, c.nMin, c.bKeepZeros, c.bPlus);
    EXPECT_EQ(out, c.pszText);
  }
  const struct {
    int32_t n;
    int nDigits;
  } kDigits[] = {{0, 1}, {9, 1}, {10, 2}, {-10, 2}, {999999999, 9}, {INT_MAX, 10}, {INT_MIN, 10}};
  for (const auto& c : kDigits) EXPECT_EQ(CountDigits(c.n), c.nDigits) << c.n;
}

TEST_F(RankingFileTest, PathsPerPlayKind) {
  const struct {
    int nKind;
    std::string strStage;
    BOOL bBuilt;
    std::string strPath;
  } kCases[] = {
      {0, "data\\stg4\\Forest.", 1, "user_data\\story\\Forest.rkg"},
      {1, "data\\stg4\\c01.", 1, "user_data\\challenge\\c01.rkg"},
      {2, "Cave.", 1, "user_data\\free\\Cave.rkg"},
      // "ソ" ends in 0x5C: not a folder mark.
      {2, "data\\" + Sjis("ソ") + ".", 1, "user_data\\free\\" + Sjis("ソ") + ".rkg"},
      {3, "data\\stg4\\Forest.", 0, ""},
      {-1, "Forest.", 0, ""},
      {4, "Forest.", 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.strPath);
    std::string path = "old";
    EXPECT_EQ(BuildUserDataPath(path, c.nKind, c.strStage), c.bBuilt);
    // A rejected kind also empties path, so the "old" text never survives.
    EXPECT_EQ(path, c.strPath);
  }
}

TEST_F(RankingFileTest, SavedRankingLoadsBackPerPlayKind) {
  cEdRankingSet set;
  RankTableInsert(set.m_vecTable[0], "abc", 900);
  RankTableInsert(set.m_vecTable[2], "xyz", 6234);
  // The folders do not exist yet: the first save makes them.
  ASSERT_TRUE(SaveUserDataRecord(set, 1, "data\\stg4\\c01."));
  // Kind 3 has no folder, so the save fails.
  EXPECT_FALSE(SaveUserDataRecord(set, 3, "data\\stg4\\c01."));

  cEdRankingSet back;
  ASSERT_TRUE(LoadUserDataRecord(back, 1, "data\\stg4\\c01."));
  EXPECT_EQ(back.m_vecTable[0].m_vecEntry[0].m_strName, "abc");
  EXPECT_EQ(back.m_vecTable[2].m_vecEntry[0].m_nValue, 6234);

  // Another play kind keeps its own file: none yet, so the default ranking.
  EXPECT_FALSE(LoadUserDataRecord(back, 0, "data\\stg4\\c01."));
  // A failed load leaves the default set, not the rows loaded just before it.
  EXPECT_EQ(back.m_vecTable[0].m_vecEntry[0].m_bUsed, 0u);
  ASSERT_EQ(back.m_vecTable.size(), 5u);
  EXPECT_EQ(back.m_vecTable[2].m_bHigherFirst, 0u);
}

// A short file reads as far as it goes: the rows it holds stay, and the
// tables are whole.
TEST_F(RankingFileTest, AShortFileKeepsTheRowsItHolds) {
  cEdRankingSet set;
  RankTableInsert(set.m_vecTable[0], "abc", 900);
  ASSERT_TRUE(SaveUserDataRecord(set, 0, "Forest."));
  std::string bytes = m_Tmp.ReadFile("user_data/story/Forest.rkg");
  // Keeps only the first half of the saved bytes.
  m_Tmp.WriteFile("user_data/story/Forest.rkg", bytes.substr(0, bytes.size() / 2));

  cEdRankingSet back;
  // back already holds a row in table 1 before the short file is loaded over it.
  RankTableInsert(back.m_vecTable[1], "old", 5);
  EXPECT_TRUE(LoadUserDataRecord(back, 0, "Forest."));
  ASSERT_EQ(back.m_vecTable.size(), 5u);
  for (const cEdRankTable& t : back.m_vecTable) ASSERT_EQ(t.m_vecEntry.size(), 20u);
  EXPECT_EQ(back.m_vecTable[0].m_vecEntry[0].m_strName, "abc");
  EXPECT_EQ(back.m_vecTable[0].m_vecEntry[0].m_nValue, 900);
}

TEST_F(RankingFileTest, FailedSaveKeepsTheEarlierFile) {
  cEdRankingSet set;
  RankTableInsert(set.m_vecTable[0], "abc", 900);
  ASSERT_TRUE(SaveUserDataRecord(set, 2, "Forest."));
  const std::string before = m_Tmp.ReadFile("user_data/free/Forest.rkg");
  RankTableInsert(set.m_vecTable[0], "new", 1000);
  // With 100 bytes allowed, the second save cannot be written whole.
  SetDataFileWriteLimitForTests(100);
  EXPECT_FALSE(SaveUserDataRecord(set, 2, "Forest."));
  SetDataFileWriteLimitForTests(-1);
  EXPECT_EQ(m_Tmp.ReadFile("user_data/free/Forest.rkg"), before);
}

TEST_F(RankingFileTest, RegistrationEntersTheKindsWithARankAndSaves) {
  cEdRankingSet set;
  RankTableInsert(set.m_vecTable[0], "old", 500);
  RankTableInsert(set.m_vecTable[2], "old", 6000);
  const int32_t anValue[5] = {900, 30, 6234, 5, 7};
  int32_t anPos[5];
  // Each kind's position comes from its own table, and -1 tells RegisterRankResults to skip that
  // kind.
  for (int k = 0; k < 5; ++k) anPos[k] = FindRankPosition(set.m_vecTable[k], anValue[k]);
  anPos[3] = -1;  // a kind the stage does not rank
  ASSERT_TRUE(RegisterRankResults(set, anPos, anValue, "abc", 1, "data\\stg4\\c01."));

  cEdRankingSet back;
  ASSERT_TRUE(LoadUserDataRecord(back, 1, "data\\stg4\\c01."));
  // Score: higher first, so 900 before the old 500; clear time: lower first.
  EXPECT_EQ(back.m_vecTable[0].m_vecEntry[0].m_strName, "abc");
  EXPECT_EQ(back.m_vecTable[0].m_vecEntry[1].m_nValue, 500);
  EXPECT_EQ(back.m_vecTable[2].m_vecEntry[0].m_nValue, 6000);
  // Table 2 ranks lower first, so 6234 goes in after the old 6000.
  EXPECT_EQ(back.m_vecTable[2].m_vecEntry[1].m_nValue, 6234);
  EXPECT_EQ(back.m_vecTable[1].m_vecEntry[0].m_nValue, 30);
  // Kind 3 was skipped, so its table stays empty.
  EXPECT_EQ(back.m_vecTable[3].m_vecEntry[0].m_bUsed, 0u);
  EXPECT_EQ(back.m_vecTable[4].m_vecEntry[0].m_nValue, 7);
}

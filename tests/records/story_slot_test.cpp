/*
 * Tests the story save slots: how a slot index maps to a file name, how LoadSaveSlotList marks the
 * slots it finds, how LoadStorySlot fills g_Progress from files of each gated data version or from
 * cut files, how loading fits the lives to the system's settings, and how SaveStorySlot stamps and
 * marks a slot. Each test works in the temporary folder of cRecordFileTest. The fixture sets
 * g_WorldMap, g_System, g_Progress and g_SlotList before each test, and its scoped overrides hold
 * the three globals it changes.
 */
#include "records/story_slot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/text_cp932.h"
#include "records/system.h"
#include "records/world_map.h"
#include "tests/support/record_test_fixture.h"
#include "tests/support/scoped_override.h"

namespace {

// Gives each test a headless run, a 20 by 10 world map, four zeroed infinite-lives flags, a reset
// progress and an empty slot list.
class StorySlot : public cRecordFileTest {
 protected:
  void SetUp() override {
    cRecordFileTest::SetUp();
    ::setenv("TARVOLIN4_HEADLESS", "1", 1);
    g_WorldMap.m_nWidth = 20;
    g_WorldMap.m_nHeight = 10;
    // LoadingFitsTheLivesToTheStoryPlayKind replaces these four flags and the start lives for each
    // of its cases.
    g_System.m_vecInfiniteLives.assign(4, 0);
    ProgressReset(g_Progress);
    // Clearing the list means a used mark seen later can only come from LoadSaveSlotList or
    // SaveStorySlot in the same test.
    for (SLOTENTRY& e : g_SlotList) e = SLOTENTRY{};
  }
  // A progress with a value in each member that a data version gates.
  static void FillProgress(cEdProgress& p) {
    ProgressReset(p);
    p.m_nMapX = 5;
    p.m_nMapY = 3;
    p.m_nLives = 4;
    p.m_nStageBgmOption = 3;
    p.m_bAutoSave = 1;
    p.m_nRankValue3 = 8;
    p.m_bLeftStage = 1;
    p.m_nPrevMapX = 6;
    p.m_nFacing = 2;
    // The cases show 1 read back for this member from versions up to 500, so a 0 here tells a
    // value from the file apart from the conversion value.
    p.m_vCarry[4] = 0;
    p.m_vFlag[7] = 1;
    p.m_vVar[9] = -12;
    p.m_stSaved = SAVEDTIME{2026, 11, 0, 29, 8, 30, 0, 0};
  }

  // Being members, these overrides are built before SetUp runs, so they take the globals as they
  // stood before the fixture changed them.
  cScopedOverride<cEdWorldMap> m_Map{g_WorldMap};
  cScopedOverride<cEdSystem> m_System{g_System};
  cScopedOverride<cEdProgress> m_Progress{g_Progress};
};

}  // namespace

// Index 0 gives Story01 and index 98 gives Story99, so the 99 list entries cover every two-digit
// name; SaveStorySlot(99) is refused further down.
TEST_F(StorySlot, FileNamesCountFromOneInTwoDigits) {
  EXPECT_EQ(MakeStorySlotPath(0), "user_data\\story\\Story01.dat");
  EXPECT_EQ(MakeStorySlotPath(98), "user_data\\story\\Story99.dat");
  EXPECT_EQ(g_SlotList.size(), 99u);
}

// A slot written by each data version a member is gated on reads back with
// that version's values, the list shows it, and the version's gaps take the
// conversion values.
TEST_F(StorySlot, SlotsOfEveryGatedVersionListAndLoad) {
  // Expected values after a slot of nVersion is loaded: a member gated past that version takes its
  // conversion value. Version 165 gets 1 for the BGM option and zeros for the five later members,
  // while 166 already keeps the saved 3. Carry 4 reads 1 up to version 500 and keeps the saved 0
  // from 501 on.
  struct CASE {
    int nVersion;
    int32_t nBgmOption, bAutoSave, nRank3, bLeft, nPrevX, nFacing;
    uint32_t nCarry4;
  } cases[] = {
      {165, 1, 0, 0, 0, 0, 0, 1}, {166, 3, 0, 0, 0, 0, 0, 1}, {169, 3, 1, 0, 0, 0, 0, 1},
      {182, 3, 1, 8, 0, 0, 0, 1}, {190, 3, 1, 8, 1, 0, 0, 1}, {191, 3, 1, 8, 1, 6, 0, 1},
      {194, 3, 1, 8, 1, 6, 2, 1}, {500, 3, 1, 8, 1, 6, 2, 1}, {501, 3, 1, 8, 1, 6, 2, 0},
      {667, 3, 1, 8, 1, 6, 2, 0},
  };
  // Each case writes the next slot, so the slot after it is still unused when the list is read.
  int nSlot = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.nVersion);
    cEdProgress p;
    FillProgress(p);
    m_Tmp.WriteFile("user_data/story/.keep", "");
    // SaveAt writes p in the layout of c.nVersion rather than the current one.
    SaveAt(p, c.nVersion, MakeStorySlotPath(nSlot).c_str());

    LoadSaveSlotList(g_SlotList);
    EXPECT_EQ(g_SlotList[static_cast<size_t>(nSlot)].bUsed, 1);
    EXPECT_EQ(g_SlotList[static_cast<size_t>(nSlot)].stSaved.wDay, 29);
    EXPECT_EQ(g_SlotList[static_cast<size_t>(nSlot) + 1].bUsed, 0);

    // Reset first, so every value checked below must come from the file.
    ProgressReset(g_Progress);
    ASSERT_TRUE(LoadStorySlot(nSlot));
    const cEdProgress& g = g_Progress;
    EXPECT_EQ(g.m_nMapX, 5);
    EXPECT_EQ(g.m_nLives, 4);
    EXPECT_EQ(g.m_vFlag[7], 1u);
    EXPECT_EQ(g.m_vVar[9], -12);
    EXPECT_EQ(g.m_nStageBgmOption, c.nBgmOption);
    EXPECT_EQ(g.m_bAutoSave, c.bAutoSave);
    EXPECT_EQ(g.m_nRankValue3, c.nRank3);
    EXPECT_EQ(g.m_bLeftStage, c.bLeft);
    EXPECT_EQ(g.m_nPrevMapX, c.nPrevX);
    EXPECT_EQ(g.m_nFacing, c.nFacing);
    EXPECT_EQ(g.m_vCarry[4], c.nCarry4);
    ++nSlot;
  }
}

// A short slot lists and loads as far as it goes; the slots beside it load
// as written.
TEST_F(StorySlot, AShortSlotListsAndLoadsAsFarAsItGoes) {
  cEdProgress p;
  FillProgress(p);
  m_Tmp.WriteFile("user_data/story/.keep", "");
  // Slots 0 and 2 are written whole. Slot 1 (Story02.dat) is then written as Story01.dat's bytes
  // with the last 100 cut off.
  ASSERT_TRUE(p.SaveToFile(MakeStorySlotPath(0)));
  ASSERT_TRUE(p.SaveToFile(MakeStorySlotPath(2)));
  const std::string bytes = m_Tmp.ReadFile("user_data/story/Story01.dat");
  m_Tmp.WriteFile("user_data/story/Story02.dat", bytes.substr(0, bytes.size() - 100));

  // A slot cut short is still listed as used.
  LoadSaveSlotList(g_SlotList);
  EXPECT_EQ(g_SlotList[0].bUsed, 1);
  EXPECT_EQ(g_SlotList[1].bUsed, 1);
  EXPECT_EQ(g_SlotList[2].bUsed, 1);

  ProgressReset(g_Progress);
  // The cut slot still loads, and its map position, which is read before the cut, is the saved 5.
  EXPECT_TRUE(LoadStorySlot(1));
  EXPECT_EQ(g_Progress.m_nMapX, 5);
  ProgressReset(g_Progress);
  EXPECT_TRUE(LoadStorySlot(2));
  EXPECT_EQ(g_Progress.m_nMapX, 5);
  // Index 99 lies past the 99 slots, so the load fails.
  EXPECT_FALSE(LoadStorySlot(99));
}

TEST_F(StorySlot, LoadingFitsTheLivesToTheStoryPlayKind) {
  struct CASE {
    uint32_t bInfinite, nStartLives;
    // When the infinite flag is set, both lives values become kUnlimitedLives whatever was saved.
    // Otherwise a saved kUnlimitedLives becomes the start lives, 3, and a saved 2 stays 2. The
    // start value stays the saved 9 in both of those cases.
    int32_t nSavedLives, nLives, nLivesStart;
  } cases[] = {
      {1, 3, 2, kUnlimitedLives, kUnlimitedLives},
      {0, 3, kUnlimitedLives, 3, 9},
      {0, 3, 2, 2, 9},
  };
  m_Tmp.WriteFile("user_data/story/.keep", "");
  for (const CASE& c : cases) {
    // Every entry gets the same value, so the entry the story play uses does not matter.
    g_System.m_vecInfiniteLives.assign(4, c.bInfinite);
    g_System.m_vecStartLives.assign(4, c.nStartLives);
    cEdProgress p;
    FillProgress(p);
    p.m_nLives = c.nSavedLives;
    p.m_nLivesStart = 9;
    ASSERT_TRUE(p.SaveToFile(MakeStorySlotPath(4)));
    ASSERT_TRUE(LoadStorySlot(4));
    EXPECT_EQ(g_Progress.m_nLives, c.nLives);
    EXPECT_EQ(g_Progress.m_nLivesStart, c.nLivesStart);
  }
}

TEST_F(StorySlot, SavingStampsTheTimeAndMarksTheSlot) {
  m_Tmp.WriteFile("user_data/story/.keep", "");
  FillProgress(g_Progress);
  // The time is zeroed, so the later year check can only pass if the save stamped the current
  // time.
  g_Progress.m_stSaved = SAVEDTIME{};
  ASSERT_TRUE(SaveStorySlot(98));
  EXPECT_GE(g_Progress.m_stSaved.wYear, 2024);
  EXPECT_EQ(g_SlotList[98].bUsed, 1);
  EXPECT_EQ(g_SlotList[98].stSaved.wMinute, g_Progress.m_stSaved.wMinute);
  EXPECT_TRUE(m_Tmp.Exists("user_data/story/Story99.dat"));
  // Indices outside 0 to 98 are refused.
  EXPECT_FALSE(SaveStorySlot(99));
  EXPECT_FALSE(SaveStorySlot(-1));
}

// A save into a folder that cannot be written: a box, 0, and the old slot
// file byte for byte. Run in a child that drops root, since root writes
// anywhere.
TEST_F(StorySlot, ASaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
  // These old bytes must survive the failed save.
  m_Tmp.WriteFile("user_data/story/Story01.dat", "old slot bytes");
  ::chmod(m_Tmp.Path().c_str(), 0755);
  ::chmod((m_Tmp.Path() + "/user_data").c_str(), 0755);
  ::chmod((m_Tmp.Path() + "/user_data/story").c_str(), 0555);
  // The threadsafe style runs the child in a fresh process, so dropping root there leaves the test
  // process as it was.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits 3 when it cannot give up root. It exits 0 only if the save returned 0 and left
  // the slot unused. Its standard error must name Story01.dat, which is the box's text.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        g_SlotList[0] = SLOTENTRY{};
        const BOOL ok = SaveStorySlot(0);
        std::_Exit(ok == 0 && g_SlotList[0].bUsed == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "Story01\\.dat");
  ::chmod((m_Tmp.Path() + "/user_data/story").c_str(), 0755);
  // The folder is writable again before this read, and the file must still hold its old bytes.
  EXPECT_EQ(m_Tmp.ReadFile("user_data/story/Story01.dat"), "old slot bytes");
}

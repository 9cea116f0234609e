/*
 * Tests cEdBlock against the shared globals g_Database, g_CommonPalette and g_Stage, which the
 * fixture resets before each test, along with the block condition hook and g_bStripCR afterwards.
 * Cases cover copying marked groups from a common palette entry, an inheritance vector longer than
 * the groups, the resets applied on reading and by CheckItemRef, the picture shift for older file
 * versions, and the hit kind per side. Most cases write a block with WriteAndReadDefinition at a
 * chosen version and inspect the copy read back, so reading and the mending it does are tested
 * together.
 */
#include "records/block.h"

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "base/report.h"
#include "records/stage.h"
#include "tests/support/stage_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/record_test_fixture.h"

namespace {

class BlockRecords : public cRecordFileTest {
 protected:
  // The globals are replaced after the base SetUp so each test starts from default-constructed
  // database, palette and stage, whatever an earlier test left in them.
  void SetUp() override {
    cRecordFileTest::SetUp();
    g_Database = cEdDatabase();
    g_CommonPalette = cEdCommonPalette();
    g_Stage = cEdStage();
  }
  // Also clears the condition hook that HitKindPerSideWithPassSideAndConditions installs, so later
  // tests never see that lambda.
  void TearDown() override {
    g_CommonPalette = cEdCommonPalette();
    g_Stage = cEdStage();
    SetBlockConditionTest(nullptr);
    g_bStripCR = 0;
  }
};

// Builds a block with set values in text, picture, kind, sub, setting A, hit kind, pass side and
// setting C, so a test can tell which fields came from it; the picture argument tells entries
// apart.
cEdBlock Distinct(uint16_t nPicture) {
  cEdBlock b;
  b.m_strText = "src";
  b.m_nImageIndex = nPicture;
  b.m_nImageKind = IMAGE_ITEM;
  b.m_nImageSub = 4;
  b.m_nSettingA = 7;
  b.m_nHitKind = BLOCKHIT_DEADLY;
  b.m_nPassSide = 2;
  b.m_nSettingC = 9;
  return b;
}

}  // namespace

TEST_F(BlockRecords, InheritsTheMarkedGroupsFromAnEntryThatExists) {
  // Six entries make index 5 the last valid one, and that is the one the block names.
  g_CommonPalette.m_vecBlock.assign(6, cEdBlock());
  g_CommonPalette.m_vecBlock[5] = Distinct(40);

  cEdBlock b;
  b.m_nImageIndex = 3;
  b.m_nSettingA = 1;
  b.m_nInheritSource = PALETTE_COMMON;
  b.m_nInheritIndex = 5;
  b.m_vecInherit[2] = 1;  // picture
  b.m_vecInherit[6] = 1;  // hit kind
  // Group 2 brings picture index, kind and sub together and group 6 the hit kind; setting A keeps
  // 1 and the text stays empty because no marked group carries them.
  b.InheritFromPalette(*ReadingFile());
  EXPECT_EQ(b.m_nImageIndex, 40);
  EXPECT_EQ(b.m_nImageKind, IMAGE_ITEM);
  EXPECT_EQ(b.m_nImageSub, 4);
  EXPECT_EQ(b.m_nHitKind, BLOCKHIT_DEADLY);
  EXPECT_EQ(b.m_nSettingA, 1);  // group 3 not marked
  EXPECT_EQ(b.m_strText, "");

  // Index 0 never copies, whatever the source and the vector say.
  cEdBlock none;
  none.m_nInheritSource = PALETTE_COMMON;
  none.m_vecInherit.assign(BLOCK_INHERIT_GROUPS, 1);
  none.InheritFromPalette(*ReadingFile());
  EXPECT_EQ(none.m_nHitKind, BLOCKHIT_SOLID);

  // One past the list: the source goes, the block keeps its own values.
  g_CommonPalette.m_vecBlock.resize(5);
  // The copy keeps source PALETTE_COMMON and index 5, which after the resize lies one past the
  // end.
  cEdBlock past = b;
  past.m_nImageIndex = 3;
  past.InheritFromPalette(*ReadingFile());
  EXPECT_EQ(past.m_nInheritSource, PALETTE_NONE);
  EXPECT_EQ(past.m_nImageIndex, 3);
}

TEST_F(BlockRecords, AnOverlongInheritanceVectorReadsWholeAndActsOnItsGroupsOnly) {
  g_CommonPalette.m_vecBlock.assign(3, cEdBlock());
  g_CommonPalette.m_vecBlock[2] = Distinct(12);
  cEdBlock b;
  b.m_nImageIndex = 1;
  b.m_nInheritSource = PALETTE_COMMON;
  b.m_nInheritIndex = 2;
  b.m_vecInherit.assign(40, 1);  // 29 entries name no group
  cEdBlock back;
  // Reading at version 667 runs inheritance: picture 12 and setting C 9 come from entry 2, and all
  // 40 vector entries come back rather than being cut to the group count.
  ASSERT_TRUE(WriteAndReadDefinition(b, 667, back));
  EXPECT_EQ(back.m_vecInherit.size(), 40u);
  EXPECT_EQ(back.m_nImageIndex, 12);
  EXPECT_EQ(back.m_nSettingC, 9);
}

// Each case writes a block with hit kind deadly and setting C 9, reads it back and runs
// CheckItemRef. Picture 0 zeroes hit kind and setting C; an item index past the stage's three
// items or the common palette's one becomes PALETTE_NONE and 0; source 3 is not checked, so index
// 50 stays.
TEST_F(BlockRecords, RefreshStepsResetEmptyPicturesAndMissingItems) {
  // Three stage items make indices 0 to 2 valid, so index 3 in the third case is one past.
  g_Stage.m_vecPaletteItem.assign(3, cEdItem());
  struct {
    uint16_t nPicture;
    uint8_t nItemSource;
    uint16_t nItemIndex;
    uint8_t nHit, nSettingC, nItemSourceAfter;
    uint16_t nItemIndexAfter;
  } cases[] = {
      {0, PALETTE_STAGE, 1, 0, 0, PALETTE_STAGE, 1},   // empty block: no hit, no setting C
      {5, PALETTE_STAGE, 2, 2, 9, PALETTE_STAGE, 2},   // in range
      {5, PALETTE_STAGE, 3, 2, 9, PALETTE_NONE, 0},    // past the stage's items
      {5, PALETTE_COMMON, 1, 2, 9, PALETTE_NONE, 0},   // the common palette has one item
      {5, 3, 50, 2, 9, 3, 50},                          // another source is left alone
  };
  for (const auto& c : cases) {
    cEdBlock b;
    b.m_nImageIndex = c.nPicture;
    b.m_nHitKind = BLOCKHIT_DEADLY;
    b.m_nSettingC = 9;
    b.m_nItemSource = c.nItemSource;
    b.m_nItemIndex = c.nItemIndex;
    cEdBlock back;
    ASSERT_TRUE(WriteAndReadDefinition(b, 667, back));
    back.CheckItemRef();
    EXPECT_EQ(back.m_nHitKind, c.nHit) << c.nPicture;
    EXPECT_EQ(back.m_nSettingC, c.nSettingC);
    EXPECT_EQ(back.m_nItemSource, c.nItemSourceAfter) << c.nItemIndex;
    EXPECT_EQ(back.m_nItemIndex, c.nItemIndexAfter);
  }
}

// A shot picture in a version 218 file reads one higher, capped at 119, so 50 gives 51 while 118
// and 119 both give 119. Version 219, or a block picture, reads unchanged.
TEST_F(BlockRecords, ShotPicturesOfOldFilesMoveUpByOneToAtMost119) {
  struct {
    int nVersion;
    uint8_t nKind;
    uint16_t nIndex, nExpect;
  } cases[] = {
      {218, IMAGE_SHOT, 50, 51}, {218, IMAGE_SHOT, 119, 119}, {218, IMAGE_SHOT, 118, 119},
      {219, IMAGE_SHOT, 50, 50}, {218, IMAGE_BLOCK, 50, 50},
  };
  for (const auto& c : cases) {
    cEdBlock b;
    b.m_nImageKind = c.nKind;
    b.m_nImageIndex = c.nIndex;
    cEdBlock back;
    ASSERT_TRUE(WriteAndReadDefinition(b, c.nVersion, back));
    EXPECT_EQ(back.m_nImageIndex, c.nExpect) << c.nVersion << " " << c.nIndex;
  }
}

// GetHitKind returns the block's hit kind on all four sides, except BLOCKHIT_NONE on the side
// equal to m_nPassSide; once a condition exists, the hook decides, and false makes side 0 pass.
TEST_F(BlockRecords, HitKindPerSideWithPassSideAndConditions) {
  cEdBlock b;
  b.m_nImageIndex = 1;
  b.m_nHitKind = BLOCKHIT_DEADLY;
  for (int side = 0; side < 4; ++side) EXPECT_EQ(b.GetHitKind(side), BLOCKHIT_DEADLY) << side;
  b.m_nPassSide = 2;
  for (int side = 0; side < 4; ++side) EXPECT_EQ(b.GetHitKind(side), side == 2 ? BLOCKHIT_NONE : BLOCKHIT_DEADLY);

  // A single condition entry is enough for the hook to be consulted; the test hooks ignore its
  // contents.
  b.m_vecCondition.resize(1);
  SetBlockConditionTest([](const cEdBlock&) { return false; });
  EXPECT_EQ(b.GetHitKind(0), BLOCKHIT_NONE);
  SetBlockConditionTest([](const cEdBlock&) { return true; });
  EXPECT_EQ(b.GetHitKind(0), BLOCKHIT_DEADLY);
}

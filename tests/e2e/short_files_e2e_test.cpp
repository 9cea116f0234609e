// The real program on the builder's project with one of its files cut
// short, as a damaged download leaves it: each file reads as far as it goes,
// the report names it, and the title is shown; and a short Option.dat keeps
// what it holds through the option screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/database.h"
#include "records/system.h"
#include "tests/e2e/e2e_runner.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/project_builder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string NativePath(std::string gamePath) {
  for (char& c : gamePath)
    if (c == '\\') c = '/';
  return gamePath;
}

struct CUTFILE {
  std::string strName;   // what the case is
  std::string strPath;   // the file, relative to the project folder
  std::string strBytes;  // what it holds instead
};

// The first byte where two files differ.
size_t FirstDifference(const std::string& a, const std::string& b) {
  size_t d = 0;
  while (d < a.size() && d < b.size() && a[d] == b[d]) ++d;
  return d;
}

// Each file of the project cut as the cases say, from the builder's whole
// files: the common palette to its version and two zero words; the world
// map in half; System.dat after its first lists (at the count of its text
// list, the first byte that changes when that list grows); each database
// file in the middle of its last entry (the entry's size is what the file
// loses when its list does).
std::vector<CUTFILE> CutFiles(const cTempFolder& folder, cProjectBuilder& b) {
  std::vector<CUTFILE> cuts;
  cuts.push_back({"12-byte common palette", "data/CommonPalette.cplt4", Words({667, 0, 0})});
  const std::string map = folder.ReadFile("data/WorldMap.dat");
  cuts.push_back({"world map cut in half", "data/WorldMap.dat", map.substr(0, map.size() / 2)});

  const std::string sys = folder.ReadFile("data/System.dat");
  b.m_System.m_vecText.push_back("x");
  EXPECT_TRUE(b.WriteSystem());
  const size_t nTextList = FirstDifference(sys, folder.ReadFile("data/System.dat"));
  EXPECT_LT(nTextList, sys.size());
  cuts.push_back({"System.dat cut after its first lists", "data/System.dat", sys.substr(0, nTextList)});

  std::vector<std::string> whole;
  for (int i = 0; i < DATABASE_FILE_COUNT; ++i) whole.push_back(folder.ReadFile(NativePath(DatabaseFilePath(i))));
  cEdDatabase& db = b.m_Database;
  auto dropLast = [](auto& v) {
    if (!v.empty()) v.pop_back();
  };
  dropLast(db.m_vecAnimeSet), dropLast(db.m_vecAnime), dropLast(db.m_vecBmpCharaExc), dropLast(db.m_vecSwordType);
  dropLast(db.m_vecEffect), dropLast(db.m_vecCharaEffect), dropLast(db.m_vecScrEffect), dropLast(db.m_vecPicture);
  dropLast(db.m_vecSound), dropLast(db.m_vecBgm);
  EXPECT_TRUE(b.WriteDatabases());
  for (int i = 0; i < DATABASE_FILE_COUNT; ++i) {
    const std::string path = NativePath(DatabaseFilePath(i));
    const size_t nLast = whole[i].size() - folder.ReadFile(path).size();
    // A list the builder leaves empty has no last entry to cut.
    if (nLast < 2) continue;
    cuts.push_back({path + " cut in its last entry", path, whole[i].substr(0, whole[i].size() - nLast / 2)});
  }
  return cuts;
}

}  // namespace

// The cases are one test each, so that the runs can go side by side.
constexpr int kCutCases = 13;  // the palette, the map, System.dat, ten databases

class ShortFilesE2E : public ::testing::TestWithParam<int> {};

TEST_P(ShortFilesE2E, AProjectFileCutShortStillStartsTheTitle) {
  cTempFolder base;
  cProjectBuilder builder(base.Path());
  ASSERT_TRUE(builder.Build());
  // The cut files are made from a copy of the project, so the base stays
  // whole for the run.
  cTempFolder scratch;
  fs::copy(base.Path(), scratch.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  cProjectBuilder measure(scratch.Path());
  measure.m_Database = builder.m_Database;
  measure.m_System = builder.m_System;
  const std::vector<CUTFILE> cuts = CutFiles(scratch, measure);
  ASSERT_GE(cuts.size(), 4u);
  if (static_cast<size_t>(GetParam()) >= cuts.size()) GTEST_SKIP() << "the builder leaves that list empty";
  const CUTFILE& c = cuts[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(c.strName);

  base.WriteFile(c.strPath, c.strBytes);
  pid_t pid = StartGame(base.Path(),
                        {{"TARVOLIN4_ANSWERS", "d3d"},
                         {"TARVOLIN4_EXIT_AFTER", "30"},
                         {"TARVOLIN4_FAST", "1"},
                         {"TARVOLIN4_SCREENSHOT", base.Path() + "/shots"},
                         {"TARVOLIN4_SCREENSHOT_AT", "1"}},
                        base.Path() + "/stderr.txt");
  ASSERT_GT(pid, 0);
  const int nExit = WaitExit(pid, 120000);
  const std::string err = base.ReadFile("stderr.txt");
  const std::string report = base.ReadFile("Report_Game.txt");
  EXPECT_EQ(nExit, 0) << err << report;
  // The title scene started and drew its first frame.
  EXPECT_NE(err.find("[mode 0]"), std::string::npos) << err;
  EXPECT_TRUE(base.Exists("shots/frame-00001.png")) << err;
  // The report names the file, and no checked access failed.
  EXPECT_NE(report.find(fs::path(c.strPath).filename().string()), std::string::npos) << report;
  EXPECT_EQ(report.find("err "), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(EachFile, ShortFilesE2E, ::testing::Range(0, kCutCases));

// An Option.dat cut after the music switch (version, field count, colour
// set 3, music off): the option screen shows those, and leaving it saves
// them back with the defaults of the members the file did not hold.
TEST(ShortOptionFileE2E, AShortOptionFileKeepsItsMusicSwitchThroughTheOptionScreen) {
  cTempFolder folder;
  cProjectBuilder builder(folder.Path());
  builder.m_System.m_bTitleMenuCentred = 0;
  ASSERT_TRUE(builder.Build());
  folder.WriteFile("System.ini", "WindowMode=1\r\nBpp=32\r\nShowFps=0\r\nExit\r\n");
  folder.WriteFile("user_data/Option.dat", Words({667, 4, 3, 0}));
  // Title: five rows down to "オプション", Z; then X back to the title.
  folder.WriteFile("keys.txt",
                   "30 Down down\n31 Down up\n33 Down down\n34 Down up\n36 Down down\n37 Down up\n"
                   "39 Down down\n40 Down up\n42 Down down\n43 Down up\n45 Z down\n46 Z up\n"
                   "93 X down\n94 X up\n");
  pid_t pid = StartGame(folder.Path(),
                        {{"TARVOLIN4_ANSWERS", "d3d"},
                         {"TARVOLIN4_INPUT", folder.Path() + "/keys.txt"},
                         {"TARVOLIN4_EXIT_AFTER", "130"},
                         {"TARVOLIN4_FAST", "1"}},
                        folder.Path() + "/stderr.txt");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(WaitExit(pid, 60000), 0) << folder.ReadFile("stderr.txt");
  const std::string err = folder.ReadFile("stderr.txt");
  EXPECT_NE(err.find("[mode 5]"), std::string::npos) << err;
  EXPECT_EQ(folder.ReadFile("user_data/Option.dat"), Words({667, 4, 3, 0, 7, 0, 1, 4}) + std::string("aaa", 4))
      << err;
  EXPECT_NE(folder.ReadFile("Report_Game.txt").find("Option.dat"), std::string::npos);
}

// A stage whose player placement stands after more placed charas than play
// makes (10,001, placed outside the map, so that none of them is made): the
// charas past the bound are read past, the player's placement is kept, and
// the stage plays.
TEST(ShortFilesE2E_Placements, APlayerPlacedAfter10001CharasStartsTheStage) {
  cTempFolder folder;
  cProjectBuilder builder(folder.Path());
  const int nStart = builder.m_Stage1.FindPlayerPlacement();
  ASSERT_GE(nStart, 0);
  const cEdChara player = builder.m_Stage1.m_vecChara[static_cast<size_t>(nStart)];
  cEdChara other = player;
  other.m_nType = 1;
  other.m_nColumn = 65535;
  other.m_nRow = 65535;
  builder.m_Stage1.m_vecChara.assign(10001, other);
  builder.m_Stage1.m_vecChara.push_back(player);
  ASSERT_TRUE(builder.Build());
  folder.WriteFile("System.ini", "WindowMode=1\r\nBpp=32\r\nShowFps=0\r\nExit\r\n");
  pid_t pid = StartGame(folder.Path(),
                        {{"TARVOLIN4_ANSWERS", "d3d"}, {"TARVOLIN4_EXIT_AFTER", "30"}, {"TARVOLIN4_FAST", "1"}},
                        folder.Path() + "/stderr.txt", "data\\stg4\\Stage1.stg4");
  ASSERT_GT(pid, 0);
  const int nExit = WaitExit(pid, 120000);
  const std::string err = folder.ReadFile("stderr.txt");
  const std::string report = folder.ReadFile("Report_Game.txt");
  EXPECT_EQ(nExit, 0) << err << report;
  EXPECT_NE(err.find("[mode 4]"), std::string::npos) << err;
  EXPECT_EQ(err.find("主人公が配置されていない"), std::string::npos) << err;
  EXPECT_EQ(err.find("[エラー]"), std::string::npos) << err;
  EXPECT_NE(report.find("the stage keeps at most 10000 placed charas: 1 more are left out"), std::string::npos)
      << report;
}

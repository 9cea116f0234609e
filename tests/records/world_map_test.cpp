/*
 * Tests for reading and writing the world map file: cBytes, SmallMap and GridMap build files word
 * by word so the reader is checked against the layout and not against SaveToFile. The tests cover
 * defaults, SetSize and its power-of-two pitch, byte-exact round trips, and the conversion of
 * version-208 actions. They also cover how reading clamps the start cell, drops events and
 * rebuilds bad grids, and how damaged, truncated, corrupted or flooded files still leave an
 * indexable map. Tests that open a report or turn on the trace log rely on WorldMapFile::TearDown
 * to reset those globals.
 */
#include "records/world_map.h"

#include <gtest/gtest.h>

#include <sstream>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/text_cp932.h"
#include "base/report.h"
#include "tests/support/allocation_probe.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/corruption.h"
#include "tests/support/project_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/record_test_fixture.h"

namespace {

// Data-file bytes written by hand, so that the reader is held against the
// layout and not against our own writer.
class cBytes {
 public:
  // Writes little-endian whatever the host order: byte b takes bits 8b to 8b+7, so -1 becomes FF
  // FF FF FF and 667 becomes 9B 02 00 00.
  cBytes& I32(int32_t v) {
    for (int b = 0; b < 4; ++b) m_s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
    return *this;
  }
  // The length word counts the terminating zero, so "bg.bmp" is written as 7 followed by seven
  // bytes; an empty string writes only the count 1, with no byte after it.
  cBytes& Str(const std::string& t) {
    I32(static_cast<int32_t>(t.size() + 1));
    if (!t.empty()) m_s += t + '\0';
    return *this;
  }
  // A field block is its count word followed by that many words, which lets a test give a version
  // an extra or missing value by changing the list.
  cBytes& Fields(std::initializer_list<int32_t> v) {
    I32(static_cast<int32_t>(v.size()));
    for (int32_t x : v) I32(x);
    return *this;
  }
  // A string list is its count word followed by each string in the Str form above.
  cBytes& Strs(std::initializer_list<std::string> v) {
    I32(static_cast<int32_t>(v.size()));
    for (const std::string& t : v) Str(t);
    return *this;
  }
  const std::string& str() const { return m_s; }

 private:
  std::string m_s;
};

// A 3 × 2 map (pitch 4) with one kind, one event of one action at
// (eventX, eventY), and an empty second event list. The action holds the
// values 0, 1, 2... (11 of them from version 209 on, unless told otherwise).
std::string SmallMap(int32_t nVersion, int32_t startX, int32_t startY, int32_t eventX, int32_t eventY,
                     int nActionFields = 0) {
  // Actions carry 11 values from version 209 on and 10 before; the damaged-file test passes 12, or
  // 11 at version 208, to make an action that does not fit its version.
  if (nActionFields == 0) nActionFields = nVersion >= 209 ? 11 : 10;
  cBytes b;
  b.I32(nVersion);
  // Base fields: width 3, height 2, pitch 4, shift 2, the start cell, back colour 5 and back
  // picture on, then the name and picture strings.
  b.Fields({3, 2, 4, 2, startX, startY, 5, 1}).Strs({"W", "bg.bmp"});
  // One kind with the values 7, 1 and 4, which the reader maps to value, block and index, then its
  // name and pass text.
  b.I32(1).Fields({7, 1, 4}).Strs({"k", "pass"});
  // Eight grid words, pitch 4 times height 2, holding 100 to 107, so cell (x, y) holds 100 + (y <<
  // 2) + x.
  b.I32(8);
  for (int i = 0; i < 8; ++i) b.I32(100 + i);
  b.I32(1).Fields({eventX, eventY}).Strs({"e"});
  b.I32(1);
  b.I32(nActionFields);
  for (int i = 0; i < nActionFields; ++i) b.I32(i);
  // The action's stage and text, then a count of 0 for the second event list.
  b.Strs({"s.stg4", "t"});
  b.I32(0);
  return b.str();
}

// A map of the given size whose grid words are taken as given (cell i holds
// i + 1), with events of one empty action each at the given cells.
std::string GridMap(int32_t w, int32_t h, int32_t pitch, int32_t shift, int32_t nCells, int32_t startX = 0,
                    int32_t startY = 0, const std::vector<std::pair<int32_t, int32_t>>& events = {}) {
  cBytes b;
  // Current-version header with back colour 16 and no picture, followed by empty strings and no
  // kinds, so only the grid and events vary.
  b.I32(667).Fields({w, h, pitch, shift, startX, startY, 16, 0}).Strs({"", ""});
  b.I32(0);
  // The cell count is written as given, not derived from w and h, so a test can make a grid that
  // does not fit its size.
  b.I32(nCells);
  for (int i = 0; i < nCells; ++i) b.I32(i + 1);
  b.I32(static_cast<int32_t>(events.size()));
  for (auto [x, y] : events) {
    b.Fields({x, y}).Strs({""});
    // Each event gets one action of eleven zeros and two empty strings, the 667 layout.
    b.I32(1).Fields({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).Strs({"", ""});
  }
  b.I32(0);
  return b.str();
}

// The boxes shown while fn runs: headless, each writes "[caption] text" to
// standard error.
template <class F>
std::string BoxesDuring(F fn) {
  // Everything written to standard error while fn runs is returned, so a test can compare the
  // exact boxes shown.
  testing::internal::CaptureStderr();
  fn();
  return testing::internal::GetCapturedStderr();
}

class WorldMapFile : public cRecordFileTest {
 protected:
  // Tests turn on g_bLogEnable or g_bStripCR; resetting them here keeps later tests from seeing
  // boxes or stripped line ends.
  void TearDown() override {
    g_bStripCR = 0;
    g_bLogEnable = 0;
  }
  std::string ReportText() { return m_Tmp.ReadFile("Report_Game.txt"); }
  // Counts newline characters, so a final line without one is not counted.
  int ReportLines() {
    std::string r = ReportText();
    return static_cast<int>(std::count(r.begin(), r.end(), '\n'));
  }
  // Returns the saved bytes so tests can compare layouts directly or feed them to the harnesses.
  std::string Saved(cEdWorldMap& m, const char* path = "w.dat") {
    EXPECT_TRUE(m.SaveToFile(path));
    return m_Tmp.ReadFile(path);
  }
};

}  // namespace

TEST_F(WorldMapFile, DefaultsAndLabels) {
  cEdWorldMap m;
  EXPECT_EQ(m.m_nWidth, 20);
  EXPECT_EQ(m.m_nHeight, 15);
  EXPECT_EQ(m.m_nPitch, 32);
  EXPECT_EQ(m.m_nPitchShift, 5);
  EXPECT_EQ(m.m_nStartX, 9);
  EXPECT_EQ(m.m_nStartY, 7);
  EXPECT_EQ(m.m_nBackColor, 16);
  EXPECT_EQ(m.m_bBackPicture, 0);
  EXPECT_EQ(m.m_strName, Sjis("ワールド"));
  EXPECT_EQ(m.m_strBackPicture, "");
  EXPECT_EQ(m.m_vCell.size(), 480u);
  ASSERT_EQ(m.m_vWorld.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(m.m_vWorld[i].m_nIndex, i);
    EXPECT_EQ(m.m_vWorld[i].m_bBlock, i < 5 ? 1 : 0);
    EXPECT_EQ(m.m_vWorld[i].m_strPassText, Sjis(i < 5 ? "通行不可" : "通行可"));
  }
  EXPECT_TRUE(m.m_vEvent.empty());
  ASSERT_EQ(m.m_vEventB.size(), 1u);
  EXPECT_EQ(m.m_vEventB[0].m_strName, Sjis("デフォルト"));
  EXPECT_EQ(m.m_vEventB[0].m_vAction.size(), 1u);
  EXPECT_EQ(WorldKindNames(), (std::vector<std::string>{Sjis("ワールド"), Sjis("道"), Sjis("壁")}));
  EXPECT_EQ(WorldEndActionNames(),
            (std::vector<std::string>{Sjis("しない"), Sjis("2周目へ突入"), Sjis("タイトルへ戻る")}));

  // A new map writes its defaults in the current layout: 8 fields, 2 strings.
  std::string b = Saved(m);
  // The head of a saved default map: version 667 and the eight base fields in reading order.
  std::string head = cBytes().I32(667).Fields({20, 15, 32, 5, 9, 7, 16, 0}).str();
  EXPECT_EQ(b.substr(0, head.size()), head);
}

// The pitch is the smallest power of two not below the width: 33 gives 64 and shift 6, 1 gives 1
// and shift 0. Zero, negative and oversized requests return 0 and leave the 20 × 15 map, pitch 32
// and 480 cells, untouched.
TEST_F(WorldMapFile, SetSizeTable) {
  struct Case {
    int w, h;
    BOOL result;
    int pitch, shift;
  } cases[] = {
      {20, 15, 1, 32, 5},
      {32, 2, 1, 32, 5},
      {33, 1, 1, 64, 6},
      {1, 1, 1, 1, 0},
      {2, 3, 1, 2, 1},
      {0, 5, 0, 32, 5},
      {5, 0, 0, 32, 5},
      {-1, 3, 0, 32, 5},
      {3, -7, 0, 32, 5},
      {WORLDMAP_MAX_CELLS + 1, 1, 0, 32, 5},
      {1 << 11, 1 << 10, 0, 32, 5},
      {1 << 10, 1 << 10, 1, 1 << 10, 10},
  };
  for (const Case& c : cases) {
    cEdWorldMap m;
    EXPECT_EQ(m.SetSize(c.w, c.h), c.result) << c.w << "x" << c.h;
    EXPECT_EQ(m.m_nPitch, c.pitch) << c.w << "x" << c.h;
    EXPECT_EQ(m.m_nPitchShift, c.shift) << c.w << "x" << c.h;
    if (c.result) {
      EXPECT_EQ(m.m_nWidth, c.w);
      EXPECT_EQ(m.m_vCell.size(), static_cast<size_t>(c.pitch) * c.h);
    } else {
      EXPECT_EQ(m.m_nWidth, 20);
      EXPECT_EQ(m.m_vCell.size(), 480u);
    }
  }
  // The zero-size box shows only while the trace log is on.
  cEdWorldMap m;
  // The zero-size box only appears while g_bLogEnable is set; SetSize fails the same way in both
  // calls.
  EXPECT_EQ(BoxesDuring([&] { m.SetSize(0, 1); }), "");
  g_bLogEnable = 1;
  EXPECT_EQ(BoxesDuring([&] { m.SetSize(0, 1); }), "[エラー] SetSize()で 0 を指定しました！\n");
}

// Cell value y * 100 + x + 1 shows where each cell lands; growing from 20 to 40 wide moves the
// pitch from 32 to 64, and new cells read 0.
TEST_F(WorldMapFile, SetSizeKeepsCellsAtTheirColumnAndRow) {
  cEdWorldMap m;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) m.CellAt(x, y) = y * 100 + x + 1;
  ASSERT_TRUE(m.SetSize(40, 20));
  EXPECT_EQ(m.m_nPitch, 64);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      int expect = (x < 20 && y < 15) ? y * 100 + x + 1 : 0;
      ASSERT_EQ(m.CellAt(x, y), expect) << x << "," << y;
    }
  }
  // Shrinking to 7 × 3 gives pitch 8 and 24 cells, and the cut rows and columns are lost while the
  // rest keep their positions.
  ASSERT_TRUE(m.SetSize(7, 3));
  EXPECT_EQ(m.m_nPitch, 8);
  EXPECT_EQ(m.m_vCell.size(), 24u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(m.CellAt(x, y), y * 100 + x + 1);
  EXPECT_EQ(m.CellAt(7, 0), 0);  // the row's padding
  EXPECT_EQ(ReportText(), "");
}

// Reading hand-written bytes field by field, then saving them back unchanged, proves the writer
// emits exactly the layout the reader expects.
TEST_F(WorldMapFile, HandWrittenBytesReadFieldByFieldAndWriteBackTheSame) {
  const std::string file = SmallMap(667, 1, 1, 2, 1);
  m_Tmp.WriteFile("hand.dat", file);
  cEdWorldMap m;
  ASSERT_TRUE(m.LoadFromFile("hand.dat"));
  EXPECT_EQ(m.m_nWidth, 3);
  EXPECT_EQ(m.m_nHeight, 2);
  EXPECT_EQ(m.m_nPitch, 4);
  EXPECT_EQ(m.m_nPitchShift, 2);
  EXPECT_EQ(m.m_nStartX, 1);
  EXPECT_EQ(m.m_nStartY, 1);
  EXPECT_EQ(m.m_nBackColor, 5);
  EXPECT_EQ(m.m_bBackPicture, 1);
  EXPECT_EQ(m.m_strName, "W");
  EXPECT_EQ(m.m_strBackPicture, "bg.bmp");
  ASSERT_EQ(m.m_vWorld.size(), 1u);
  EXPECT_EQ(m.m_vWorld[0].m_nValue, 7);
  EXPECT_EQ(m.m_vWorld[0].m_bBlock, 1);
  EXPECT_EQ(m.m_vWorld[0].m_nIndex, 4);
  EXPECT_EQ(m.m_vWorld[0].m_strName, "k");
  EXPECT_EQ(m.m_vWorld[0].m_strPassText, "pass");
  ASSERT_EQ(m.m_vCell.size(), 8u);
  EXPECT_EQ(m.CellAt(0, 0), 100);
  // Index (1 << 2) + 2 = 6 selects the seventh grid word, 106.
  EXPECT_EQ(m.CellAt(2, 1), 106);  // (1 << 2) + 2
  ASSERT_EQ(m.m_vEvent.size(), 1u);
  cEdWorldEvent& e = m.m_vEvent[0];
  EXPECT_EQ(e.m_nX, 2);
  EXPECT_EQ(e.m_nY, 1);
  EXPECT_EQ(e.m_strName, "e");
  // A new event starts with one action, so an action count of 1 yielding one action shows the read
  // list replaces it rather than appending.
  ASSERT_EQ(e.m_vAction.size(), 1u);  // replaced, not added to the new event's one
  const cEdWorldAction& a = e.m_vAction[0];
  const int32_t got[11] = {a.m_nKind,    a.m_bPassed,       a.m_bReEnter,   a.m_nPassFlag, a.m_nNeedFlag, a.m_nVarNo,
                           a.m_nCompare, a.m_nCompareValue, a.m_nScoreNeed, a.m_nValue10,  a.m_nEndKind};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(got[i], i) << "action value " << i + 1;
  EXPECT_EQ(a.m_strStage, "s.stg4");
  EXPECT_EQ(a.m_strText, "t");
  EXPECT_TRUE(m.m_vEventB.empty());
  // FindEntry matches on the exact (x, y) pair, so the swapped position (1, 2) finds nothing.
  EXPECT_EQ(m.FindEntry(2, 1), &m.m_vEvent[0]);
  EXPECT_EQ(m.FindEntry(1, 2), nullptr);

  EXPECT_EQ(Saved(m), file);
  EXPECT_EQ(ReportText(), "");
}

TEST_F(WorldMapFile, RoundTripIsByteExact) {
  cEdWorldMap m = MakeDemoWorldMap();
  m.m_strBackPicture = "bmp\\WorldBack2.bmp";
  m.m_vWorld[3].m_nValue = -4;
  m.m_vEventB[0].m_vAction[0].m_strText = Sjis("既定の説明");
  const std::string first = Saved(m, "a.dat");
  cEdWorldMap back;
  ASSERT_TRUE(back.LoadFromFile("a.dat"));
  EXPECT_EQ(Saved(back, "b.dat"), first);
  ASSERT_EQ(back.m_vEvent.size(), m.m_vEvent.size());
  EXPECT_EQ(back.m_vEvent[1].m_vAction.size(), 2u);
  EXPECT_EQ(back.m_vEvent[2].m_vAction[0].m_strStage, DEMO_STAGE2);
  EXPECT_EQ(back.m_vCell, m.m_vCell);
  EXPECT_EQ(back.m_vWorld[3].m_nValue, -4);
  EXPECT_EQ(ReportText(), "");
}

// In a version-208 file the tenth value is the last, so m_nValue10 reads 9 and m_nEndKind keeps
// its default 0.
TEST_F(WorldMapFile, ActionsOfFilesBeforeVersion209HaveNoEndKind) {
  // A hand-written file of version 208: ten values an action.
  m_Tmp.WriteFile("old.dat", SmallMap(208, 0, 0, 0, 0));
  cEdWorldMap m;
  ASSERT_TRUE(m.LoadFromFile("old.dat"));
  ASSERT_EQ(m.m_vEvent.size(), 1u);
  EXPECT_EQ(m.m_vEvent[0].m_vAction[0].m_nValue10, 9);
  EXPECT_EQ(m.m_vEvent[0].m_vAction[0].m_nEndKind, 0);

  // The builder writes the same layout at 208; reading converts it, and
  // saving writes 667 with the eleventh value.
  cProjectBuilder builder(m_Tmp.Path());
  // The end kind 2 set here is not written at 208, so the loaded action has 0. g_nCurDataVersion
  // stays 667, while g_nFileDataVersion reports the file's 208.
  builder.SetDataVersion(208);
  builder.m_WorldMap.m_vEvent[2].m_vAction[0].m_nEndKind = 2;
  ASSERT_TRUE(builder.Build());
  EXPECT_EQ(g_nCurDataVersion, 667);
  cEdWorldMap built;
  ASSERT_TRUE(built.LoadFromFile("data\\WorldMap.dat"));
  EXPECT_EQ(g_nFileDataVersion, 208);
  EXPECT_EQ(built.m_vEvent[2].m_vAction[0].m_nEndKind, 0);
  EXPECT_EQ(built.m_vEvent[2].m_vAction[0].m_nPassFlag, 2);
  std::string now = Saved(built);
  EXPECT_EQ(now.substr(0, 4), cBytes().I32(667).str());
  // One more value in each of the five actions.
  EXPECT_EQ(now.size(), m_Tmp.ReadFile("data/WorldMap.dat").size() + 4 * 5);
}

// Events are dropped under the signed test only: one at a negative position
// stays (it is found by its position, never indexes the grid).
TEST_F(WorldMapFile, ReadingPullsTheStartCellInAndDropsEventsPastTheGrid) {
  // Start cells are clamped into the grid: (25, 3) on 3 × 2 becomes (2, 1), and (-3, -1) becomes
  // (0, 0). Events go only when x >= width or y >= height, so (3, 0) and (0, 2) are dropped while
  // (-1, 0) and (0, -1) stay.
  struct Case {
    int startX, startY, eventX, eventY;
    int wantX, wantY;
    bool keepsEvent;
  } cases[] = {
      {1, 1, 2, 1, 1, 1, true},     {25, 3, 3, 0, 2, 1, false}, {2, 9, 0, 2, 2, 1, false},
      {-3, -1, -1, 0, 0, 0, true}, {0, 0, 0, -1, 0, 0, true}, {0, 1, 2, 1, 0, 1, true},
  };
  for (const Case& c : cases) {
    m_Tmp.WriteFile("n.dat", SmallMap(667, c.startX, c.startY, c.eventX, c.eventY));
    cEdWorldMap m;
    ASSERT_TRUE(m.LoadFromFile("n.dat"));
    EXPECT_EQ(m.m_nStartX, c.wantX) << c.startX << "," << c.startY;
    EXPECT_EQ(m.m_nStartY, c.wantY) << c.startX << "," << c.startY;
    EXPECT_EQ(m.m_vEvent.size(), c.keepsEvent ? 1u : 0u) << c.eventX << "," << c.eventY;
  }

  // On a 20 × 15 map: (25, 3) becomes (19, 3); an event at (20, 0) goes, one
  // at (19, 14) stays, and the events after a dropped one keep their order.
  m_Tmp.WriteFile("w.dat", GridMap(20, 15, 32, 5, 480, 25, 3, {{20, 0}, {19, 14}, {3, 15}, {0, 0}}));
  cEdWorldMap back;
  ASSERT_TRUE(back.LoadFromFile("w.dat"));
  EXPECT_EQ(back.m_nStartX, 19);
  EXPECT_EQ(back.m_nStartY, 3);
  ASSERT_EQ(back.m_vEvent.size(), 2u);
  EXPECT_EQ(back.m_vEvent[0].m_nX, 19);
  EXPECT_EQ(back.m_vEvent[1].m_nX, 0);
  EXPECT_EQ(ReportText(), "");

  // Writing normalises first, so a file never holds what reading would drop.
  cEdWorldMap m;
  m.m_nStartY = 40;
  m.m_vEvent.resize(2);
  m.m_vEvent[0].m_nX = -1;
  std::string b = Saved(m);
  cEdWorldMap again;
  ASSERT_TRUE(again.LoadFromFile("w.dat"));
  EXPECT_EQ(again.m_nStartY, 14);
  EXPECT_EQ(again.m_vEvent.size(), 2u);
  EXPECT_EQ(again.m_vEvent[0].m_nX, -1);
  EXPECT_EQ(Saved(again), b);
}

// Each bad grid is rebuilt with one report line into pitch 1 << shift, not below the width. Cell
// (1, 0) comes from grid word 1, value 2, in every case, so the first row survives the rebuild.
TEST_F(WorldMapFile, GridThatDoesNotFitItsSizeIsRebuiltWithOneReportLine) {
  struct Case {
    const char* name;
    int32_t w, h, pitch, shift, cells;
    int32_t cell10;  // the cell (1, 0) after reading
  } cases[] = {
      {"too few cells", 3, 2, 4, 2, 5, 2},
      {"too many cells", 3, 2, 4, 2, 30, 2},
      {"pitch not the shift's power", 3, 2, 8, 2, 8, 2},
      {"pitch below the width", 5, 1, 4, 2, 4, 2},
      {"shift of 40", 3, 2, 4, 40, 8, 2},
      {"negative shift", 3, 2, 4, -1, 8, 2},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenReport("Report_Game.txt"));
    m_Tmp.WriteFile("g.dat", GridMap(c.w, c.h, c.pitch, c.shift, c.cells));
    cEdWorldMap m;
    ASSERT_TRUE(m.LoadFromFile("g.dat")) << c.name;
    EXPECT_EQ(ReportLines(), 1) << c.name << ": " << ReportText();
    EXPECT_EQ(m.m_nPitch, 1 << m.m_nPitchShift) << c.name;
    EXPECT_GE(m.m_nPitch, m.m_nWidth) << c.name;
    EXPECT_EQ(m.m_vCell.size(), static_cast<size_t>(m.m_nPitch) * m.m_nHeight) << c.name;
    EXPECT_EQ(m.CellAt(1, 0), c.cell10) << c.name;
  }
  // A pitch above the smallest power is still a grid the scene can index.
  ASSERT_TRUE(OpenReport("Report_Game.txt"));
  // Pitch 8 with shift 3 is larger than needed for width 3 but consistent, so it is kept silently;
  // cell (1, 1) is word 8 + 1, value 10.
  m_Tmp.WriteFile("g.dat", GridMap(3, 2, 8, 3, 16));
  cEdWorldMap m;
  ASSERT_TRUE(m.LoadFromFile("g.dat"));
  EXPECT_EQ(m.m_nPitch, 8);
  EXPECT_EQ(m.CellAt(1, 1), 10);
  EXPECT_EQ(ReportText(), "");
}

// Whatever a damaged file leaves, the grid is one the scene can index.
static void ExpectIndexableGrid(const cEdWorldMap& m) {
  ASSERT_GE(m.m_nWidth, 1);
  ASSERT_GE(m.m_nHeight, 1);
  ASSERT_EQ(m.m_nPitch, 1 << m.m_nPitchShift);
  ASSERT_GE(m.m_nPitch, m.m_nWidth);
  ASSERT_EQ(m.m_vCell.size(), static_cast<size_t>(m.m_nPitch) * m.m_nHeight);
  ASSERT_GE(m.m_nStartX, 0);
  ASSERT_LT(m.m_nStartX, m.m_nWidth);
  ASSERT_GE(m.m_nStartY, 0);
  ASSERT_LT(m.m_nStartY, m.m_nHeight);
  for (const cEdWorldEvent& e : m.m_vEvent) ASSERT_TRUE(e.m_nX < m.m_nWidth && e.m_nY < m.m_nHeight);
}

TEST_F(WorldMapFile, ShortOrDamagedFilesReadOnWithTheirReportLines) {
  cEdWorldMap good = MakeDemoWorldMap();
  const std::string g = Saved(good, "good.dat");
  const std::string afterBase = cBytes().I32(667).Fields({20, 15, 32, 5, 4, 7, 16, 0}).str();
  // The first word 10 after the base fields is taken as the demo map's kind count, the point where
  // the count is replaced below.
  const size_t nKindsAt = g.find(cBytes().I32(10).str(), afterBase.size());  // the kind count
  ASSERT_NE(nKindsAt, std::string::npos);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"version only", g.substr(0, 4)},
      {"cut in the base part", g.substr(0, 20)},
      {"cut in the grid", g.substr(0, g.size() / 2)},
      {"cut before the last list", g.substr(0, g.size() - 4)},
      {"huge kind count", g.substr(0, nKindsAt) + cBytes().I32(0x7FFFFFFF).str() + g.substr(nKindsAt + 4)},
      {"width 0", GridMap(0, 2, 1, 0, 0)},
      {"negative height", GridMap(3, -2, 4, 2, 0)},
      {"grid beyond the limit", GridMap(1 << 20, 4, 1 << 20, 20, 0)},
      {"action with 12 values", SmallMap(667, 0, 0, 0, 0, 12)},
      {"action of version 208 with 11 values", SmallMap(208, 0, 0, 0, 0, 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenReport("Report_Game.txt"));
    m_Tmp.WriteFile("bad.dat", c.bytes);
    cEdWorldMap m;
    // LoadFromFile returns 1 for every damaged input, including an empty file, and leaves an
    // indexable grid.
    EXPECT_EQ(m.LoadFromFile("bad.dat"), 1);
    ExpectIndexableGrid(m);
    // The file's line, and at most the grid's rebuilding, beside the
    // checked accesses of a record past its table.
    std::istringstream in(ReportText());
    int nLines = 0;
    // Lines starting with "err V" come from checked accesses and are left out; rfind at position 0
    // tests only the prefix.
    for (std::string line; std::getline(in, line);) nLines += line.rfind("err V", 0) != 0;
    EXPECT_GE(nLines, 1) << ReportText();
    EXPECT_LE(nLines, 2) << ReportText();
    EXPECT_NE(ReportText().find("bad.dat"), std::string::npos) << ReportText();
  }
  // Cut in half: what was read stays.
  m_Tmp.WriteFile("bad.dat", g.substr(0, g.size() / 2));
  cEdWorldMap m;
  ASSERT_TRUE(m.LoadFromFile("bad.dat"));
  EXPECT_EQ(m.m_nWidth, good.m_nWidth);
  EXPECT_EQ(m.m_nHeight, good.m_nHeight);
  EXPECT_EQ(m.m_vWorld.size(), good.m_vWorld.size());
  EXPECT_EQ(m.CellAt(0, 0), good.CellAt(0, 0));
}

TEST_F(WorldMapFile, SurvivesTheCorruptionHarness) {
  cEdWorldMap good = MakeDemoWorldMap();
  const std::string g = Saved(good, "h.dat");
  // The lambda runs once for each corrupted variant of g written to h.dat; the returned count
  // shows more than 2000 variants were tried.
  int n = RunCorruptionHarness(g, "h.dat", [] {
    cEdWorldMap m;
    ASSERT_TRUE(m.LoadFromFile("h.dat"));
    ExpectIndexableGrid(m);
  });
  EXPECT_GT(n, 2000);
}

// CellAt(0, 15) is index 15 << 5 = 480, one past the 480 cells; each of the four accesses reports
// its index and sizes and posts a WM_CLOSE to g_hWndMain.
TEST_F(WorldMapFile, CheckedAccessNamesTheOriginalSizes) {
  g_hWndMain = CreateMessageWindow(nullptr);
  cEdWorldMap m;
  WorldAt(m.m_vWorld, 10);
  WorldEventAt(m.m_vEventB, 1);
  WorldCellAt(m.m_vEventB[0].m_vAction, -1);
  m.CellAt(0, 15);
  std::string r = ReportText();
  EXPECT_NE(r.find("err V[10] ( 10 , 80 )"), std::string::npos) << r;
  EXPECT_NE(r.find("err V[1] ( 1 , 76 )"), std::string::npos) << r;
  EXPECT_NE(r.find("err V[-1] ( 1 , 112 )"), std::string::npos) << r;
  EXPECT_NE(r.find("err V[480] ( 480 , 4 )"), std::string::npos) << r;
  int closes = 0;
  MSG msg;
  while (PeekMessage(&msg, g_hWndMain, 0, 0, PM_REMOVE)) closes += msg.message == WM_CLOSE;
  EXPECT_EQ(closes, 4);
}

// A missing file shows the box, returns 0 and keeps start x 9; a built project loads with start x
// 4 and three events.
TEST_F(WorldMapFile, StartUpLoaderReadsAShortFileAsFarAsItGoes) {
  const std::string box = "[エラー] data\\WorldMap.dat のロードに失敗！\n";
  g_WorldMap = cEdWorldMap();
  // Missing: the box, 0, and the map keeps its defaults.
  BOOL result = 1;
  EXPECT_EQ(BoxesDuring([&] { result = LoadWorldMap(); }), box);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_WorldMap.m_nStartX, 9);

  cProjectBuilder builder(m_Tmp.Path());
  ASSERT_TRUE(builder.Build());
  EXPECT_EQ(BoxesDuring([&] { result = LoadWorldMap(); }), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_WorldMap.m_nStartX, 4);
  EXPECT_EQ(g_WorldMap.m_vEvent.size(), 3u);

  // Cut in its last list: no box, and what it held stays.
  std::string b = m_Tmp.ReadFile("data/WorldMap.dat");
  // Cutting 10 bytes falls inside the last list, so LoadWorldMap still returns 1 with no box and
  // keeps the events already read.
  m_Tmp.WriteFile("data/WorldMap.dat", b.substr(0, b.size() - 10));
  EXPECT_EQ(BoxesDuring([&] { result = LoadWorldMap(); }), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_WorldMap.m_vEvent.size(), 3u);
  EXPECT_EQ(g_WorldMap.m_vEventB.size(), 1u);
  g_WorldMap = cEdWorldMap();
}

TEST_F(WorldMapFile, BuilderLaysOutAGameFolder) {
  // The root folder name is not ASCII, so building and loading must handle such paths.
  const std::string root = m_Tmp.Path() + "/ゲーム";
  cProjectBuilder builder(root);
  ASSERT_TRUE(builder.Build());
  for (const char* folder : {"data/database", "data/stg4/old_ver", "data/work", "data/plt4", "bmp/plt", "bgm",
                             "user_data/story", "user_data/challenge", "user_data/free", "user_data/rpl4"}) {
    EXPECT_TRUE(std::filesystem::is_directory(root + "/" + folder)) << folder;
  }
  cEdWorldMap m;
  ASSERT_TRUE(m.LoadFromFile(builder.GamePath("data\\WorldMap.dat")));
  EXPECT_EQ(m.m_strName, Sjis("デモワールド"));
  // Every event stands on the road, and the road is passable.
  for (const cEdWorldEvent& e : m.m_vEvent) {
    // A cell's value indexes m_vWorld, so this looks up the kind under each event and requires it
    // to be passable.
    EXPECT_EQ(m.m_vWorld[m.CellAt(e.m_nX, e.m_nY)].m_bBlock, 0) << e.m_nX;
  }
  EXPECT_EQ(m.m_vWorld[m.CellAt(m.m_nStartX, m.m_nStartY)].m_bBlock, 0);
}

// The map's lists have no bound of their own: flooded with their smallest
// elements, each costs its record, its texts nothing while empty, and no
// room to grow (grown as read, with a std::string a text, an action of 8
// bytes took up to 49 times its bytes).
TEST_F(WorldMapFile, FloodsOfSmallElementsCostAFewTimesTheirBytes) {
  // Peak memory cannot be measured without the probe, so the test is skipped rather than passed.
  if (!cAllocationProbe::Available()) GTEST_SKIP() << "no allocation probe in this build";
  const struct {
    const char* pszList;
    std::string strElement;
    void (*pfnAddOne)(cEdWorldMap&);
  } cases[] = {
      {"cell kinds", Words({0, 0}), [](cEdWorldMap& m) { m.m_vWorld.emplace_back(); }},
      {"events", Words({0, 0, 0}), [](cEdWorldMap& m) { m.m_vEvent.push_back(m.m_vEvent.back()); }},
      {"actions", Words({0, 0}), [](cEdWorldMap& m) { m.m_vEvent[0].m_vAction.emplace_back(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszList);
    cEdWorldMap none = MakeDemoWorldMap();
    cEdWorldMap one = none;
    c.pfnAddOne(one);
    ELEMENTFLOOD flood;
    // Comparing saves with and without one extra element locates the list's count; the element
    // bytes are then replaced by the smallest element.
    ASSERT_TRUE(SplitAtListCount(Saved(none, "none.dat"), Saved(one, "one.dat"), flood));
    flood.strElement = c.strElement;
    cEdWorldMap back;
    ELEMENTFLOODRESULT r = RunElementFloodHarness(flood, "w.dat", [&back] { ASSERT_TRUE(back.LoadFromFile("w.dat")); });
    ASSERT_GT(r.nElements, 100000u);
    // The peak allocation while reading more than 100000 elements must stay under 12 times the
    // file's size.
    EXPECT_LT(r.nPeakBytes, 12 * r.nFileBytes);
  }
}

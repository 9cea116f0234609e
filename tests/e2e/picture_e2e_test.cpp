// The real program with pictures a game's art may hold that are not the
// usual kind: a stage background far longer than a texture side, and a
// full-colour palette picture on an 8-bit screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screenshot.h"
#include "tests/e2e/e2e_runner.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/project_builder.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWideW = 12000;
constexpr int kWideH = 480;
constexpr uint32_t kMarker = 0x5A;  // blue of every background pixel

// Column c of the background is coloured c & 0xFF, c >> 8, kMarker, so a
// screenshot tells which column of the picture each pixel shows.
std::string WideBackground() {
  std::vector<uint32_t> rgb(size_t{kWideW} * kWideH);
  for (int y = 0; y < kWideH; ++y)
    for (int x = 0; x < kWideW; ++x)
      rgb[size_t(y) * kWideW + x] = uint32_t(x & 0xFF) << 16 | uint32_t(x >> 8) << 8 | kMarker;
  return MakeBmpRgb(24, kWideW, kWideH, rgb);
}

// The picture column shown at the left edge of row 200 of a screenshot (below
// the status bar and the time, above the ground and the player), when
// the whole row shows the background's columns one after another (wrapping
// at its end); -1 otherwise.
int FirstColumnShown(const std::string& path) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (!ReadPng(path, px, w, h) || w != 640 || h != 480) return -1;
  const uint32_t* row = &px[size_t(200) * w];
  auto column = [](uint32_t p) { return (p & 0xFF) == kMarker ? int(p >> 16 & 0xFF) | int(p >> 8 & 0xFF) << 8 : -1; };
  const int first = column(row[0]);
  for (int x = 0; x < w; ++x)
    if (first < 0 || column(row[x]) != (first + x) % kWideW) return -1;
  return first;
}

}  // namespace

// A 12,000 x 480 background scrolling by itself, on both drawing paths: two
// frames of play show it 50 frames x 2 pixels apart, the picture's own
// columns past 8192 among them; Direct3D only warns that a card may not take
// so wide a texture.
TEST(PictureE2e, ALongBackgroundIsDrawnScrolled) {
  for (const char* pszPath : {"d3d", "ddraw"}) {
    SCOPED_TRACE(pszPath);
    cTempFolder folder;
    cProjectBuilder builder(folder.Path());
    cEdStage& st = builder.m_Stage1;
    st.m_vecChara.resize(1);  // the player alone, standing
    st.m_nTimeLimit = 900;
    cEdBackground back;
    back.m_strFile = "bmp\\Wide.bmp";
    back.m_bAutoX = 1;
    back.m_dRateX = 2.0;
    back.m_dOffsetX = 11000.0;
    st.m_vecBackground = {back};
    ASSERT_TRUE(builder.Build());
    folder.WriteFile("bmp/Wide.bmp", WideBackground());
    folder.WriteFile("System.ini", "WindowMode=1\r\nBpp=32\r\nShowFps=0\r\nExit\r\n");
    // Down three rows to free play once the title has faded in, then Z.
    folder.WriteFile("keys.txt",
                     "30 Down down\n31 Down up\n33 Down down\n34 Down up\n36 Down down\n37 Down up\n"
                     "40 Z down\n41 Z up\n");
    pid_t pid = StartGame(folder.Path(),
                          {{"TARVOLIN4_ANSWERS", std::string(pszPath) + ",file:data\\stg4\\Stage1.stg4_000"},
                           {"TARVOLIN4_INPUT", folder.Path() + "/keys.txt"},
                           {"TARVOLIN4_EXIT_AFTER", "405"},
                           {"TARVOLIN4_FAST", "1"},
                           {"TARVOLIN4_SCREENSHOT", folder.Path() + "/shots"},
                           {"TARVOLIN4_SCREENSHOT_AT", "350,400"}},
                          folder.Path() + "/stderr.txt");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitExit(pid, 120000), 0) << folder.ReadFile("stderr.txt");
    const int a = FirstColumnShown(folder.Path() + "/shots/frame-00350.png");
    const int b = FirstColumnShown(folder.Path() + "/shots/frame-00400.png");
    ASSERT_GE(a, 0) << folder.ReadFile("stderr.txt");
    ASSERT_GE(b, 0);
    EXPECT_EQ(a - b, 100);
    EXPECT_GT(b, 8192);
    const std::string report = folder.ReadFile("Report_Game.txt");
    EXPECT_EQ(report.find("このビデオカードでは横幅8192を超える画像はサポートされていません！") != std::string::npos,
              std::string(pszPath) == "d3d")
        << report;
    EXPECT_EQ(report.find("Wide.bmp : "), std::string::npos) << report;
  }
}

// An 8-bit DirectDraw screen takes its colours from the palette picture's
// colour table; a full-colour one has none, and start-up goes on to the
// title all the same.
TEST(PictureE2e, An8BitScreenStartsWithAFullColourPalettePicture) {
  cTempFolder folder;
  cProjectBuilder builder(folder.Path());
  ASSERT_TRUE(builder.Build());
  std::vector<uint32_t> rgb(16 * 24);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint32_t(i * 0x010203);
  folder.WriteFile("bmp/plt/Palette.bmp", MakeBmpRgb(24, 16, 24, rgb));
  folder.WriteFile("System.ini", "Direct3D=0\r\nWindowMode=0\r\nBpp=8\r\nShowFps=0\r\nExit\r\n");
  pid_t pid = StartGame(folder.Path(),
                        {{"TARVOLIN4_EXIT_AFTER", "125"},
                         {"TARVOLIN4_FAST", "1"},
                         {"TARVOLIN4_SCREENSHOT", folder.Path() + "/shots"},
                         {"TARVOLIN4_SCREENSHOT_AT", "120"}},
                        folder.Path() + "/stderr.txt");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(WaitExit(pid, 60000), 0) << folder.ReadFile("stderr.txt");
  const std::string report = folder.ReadFile("Report_Game.txt");
  EXPECT_NE(report.find("\nMode : Fullscreen\nBpp : 8\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("Palette.bmp"), std::string::npos) << report;
  EXPECT_TRUE(folder.Exists("shots/frame-00120.png")) << folder.ReadFile("stderr.txt");
}

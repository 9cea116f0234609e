// The real program with pictures a game's art may hold that are not the
// usual kind: a full-colour palette picture on an 8-bit screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_runner.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/project_builder.h"
#include "tests/support/temp_folder.h"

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

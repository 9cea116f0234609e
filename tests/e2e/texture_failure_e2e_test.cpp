// The real program, headless: a surface wider than a video card's textures
// may be is made all the same; Direct3D says in the report that a card may
// not draw it, DirectDraw has no textures and says nothing, and neither
// tells the player a texture could not be made.
#include <gtest/gtest.h>

#include <string>

#include "records/data_file.h"
#include "tests/e2e/e2e_runner.h"
#include "tests/support/project_builder.h"
#include "tests/support/temp_folder.h"

// A title-menu label as long as a data file holds makes a menu surface of
// 32 x 5,119 + 34 pixels: far past 8192, and still a surface.
TEST(TextureFailureE2e, AMenuWiderThanATextureIsMadeWithTheCardsWarning) {
  const std::string kMessage = "テクスチャの作成に失敗しました！";
  const std::string kWarning = "このビデオカードでは横幅8192を超える画像はサポートされていません！";
  const struct {
    const char* pszAnswer;
    bool bWarning;
  } kCases[] = {{"d3d", true}, {"ddraw", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszAnswer);
    cTempFolder folder;
    cProjectBuilder builder(folder.Path());
    builder.m_System.m_bTitleMenuCentred = 0;
    builder.m_System.m_vecTitleMenu[0].m_strLabel = std::string(DATA_STRING_MAX, 'A');
    ASSERT_TRUE(builder.Build());
    folder.WriteFile("System.ini", "WindowMode=1\r\nBpp=32\r\nShowFps=0\r\nExit\r\n");
    const std::string err =
        RunToExit(folder.Path(), {{"TARVOLIN4_ANSWERS", c.pszAnswer}, {"TARVOLIN4_EXIT_AFTER", "120"}});
    EXPECT_EQ(err.find(kMessage), std::string::npos) << err;
    const std::string report = folder.ReadFile("Report_Game.txt");
    EXPECT_EQ(report.find(kWarning) != std::string::npos, c.bWarning) << report;
    for (const char* psz : {"D3DXCreateTexture Err", "CreateSurface "}) EXPECT_EQ(report.find(psz), std::string::npos) << psz;
  }
}

// The palette picture: where the screen's colours come from, and the
// pictures that cannot give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "media/graphics/dd.h"
#include "base/report.h"
#include "tests/graphics/graphics_fixture.h"

using namespace t4gfx;

// An 8-bit screen takes its 256 colours from the picture's colour table; a
// full-colour picture has none, and there the palette stays as it was and
// the picture is taken all the same (start-up goes on). The other depths
// read the colours from the picture's pixels.
TEST(PalettePicture, An8BitScreenTakesColoursOnlyFromAColourTable) {
  struct CASE {
    const char* pszName;
    int nMode;
    int nBpp;
    bool bIndexed;
    bool bPaletteKept;
  } cases[] = {
      {"dd8 indexed", 0, 8, true, false},       {"dd8 full colour", 0, 8, false, true},
      {"dd16 full colour", 0, 16, false, false}, {"d3d32 full colour", 1, 32, false, false},
  };
  std::vector<uint32_t> rgb(16 * 24, 0x204060);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.pszName);
    cTempFolder folder;
    folder.WriteFile("bmp/plt/Palette.bmp", c.bIndexed ? PaletteBmp() : MakeBmpRgb(24, 16, 24, rgb));
    ASSERT_TRUE(OpenReport("Report_Game.txt"));
    DDSURFACEDATA sd[1];
    DDSURFACEINFO info[1];
    info[0].szFileName = "bmp\\plt\\Palette.bmp";
    ASSERT_TRUE(DDInit(c.nMode, nullptr, 64, 48, c.nBpp, 0, 0, 1, 60, 0, sd, info, 1));
    BYTE pal[1024];
    std::fill(std::begin(pal), std::end(pal), BYTE{0xAB});
    EXPECT_TRUE(DDLoadPaletteFromFile(pal, &info[0], 0));
    EXPECT_EQ(std::count(std::begin(pal), std::end(pal), BYTE{0xAB}) == 1024, c.bPaletteKept);
    EXPECT_EQ(folder.ReadFile("Report_Game.txt").find("Bitmap "), std::string::npos);
    if (c.bIndexed) {
      EXPECT_EQ(pal[16 * 4 + 2], 0x50);  // entry 16 of the table: 0x203050
    }
    DDUnInit();
  }
}

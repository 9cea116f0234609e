// The real program, headless: how a close ends the run. A close because
// something failed gives its box and ends the run with status 1; a close the
// player chose ends it with status 0.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_runner.h"
#include "tests/support/project_builder.h"
#include "tests/support/temp_folder.h"

namespace {

// Title: down to the row given, then Z.
std::string TitleKeys(int nRow) {
  std::string keys;
  for (int i = 0; i < nRow; ++i)
    keys += std::to_string(30 + 3 * i) + " Down down\n" + std::to_string(31 + 3 * i) + " Down up\n";
  return keys + "52 Z down\n53 Z up\n";
}

// New game, then on the map three steps right onto the first stage's cell,
// which asks whether to enter it.
std::string ToFirstStageKeys() {
  return TitleKeys(0) + "130 Right down\n131 Right up\n140 Right down\n141 Right up\n" +
         "150 Right down\n151 Right up\n";
}

enum class CHANGE { kNone, kStartOnMissingStage, kStageWithoutPlayer };

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace

TEST(CloseStatusE2e, AFaultCloseEndsWithOneAndThePlayersCloseWithZero) {
  struct CASE {
    const char* pszWhat;
    CHANGE change;
    std::string keys;
    int nExit;
    const char* pszBox;  // once on standard error; null: no box at all
  } cases[] = {
      {"the map starts on a stage that cannot be loaded", CHANGE::kStartOnMissingStage, TitleKeys(0), 1,
       "[エラー] ステージファイル data\\stg4\\Nothing.stg4 が読み込めません！"},
      {"the map's stage has no player", CHANGE::kStageWithoutPlayer, ToFirstStageKeys(), 1,
       "[エラー] 主人公が配置されていないのでプレイできません！"},
      {"the title's Quit", CHANGE::kNone, TitleKeys(6), 0, nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    cTempFolder folder;
    cProjectBuilder builder(folder.Path());
    builder.m_System.m_bTitleMenuCentred = 0;
    if (c.change == CHANGE::kStartOnMissingStage) {
      cEdWorldEvent& stage1 = builder.m_WorldMap.m_vEvent.CheckedAt(0);
      stage1.m_vAction.CheckedAt(0).m_strStage = "data\\stg4\\Nothing.stg4";
      builder.m_WorldMap.m_nStartX = stage1.m_nX;
      builder.m_WorldMap.m_nStartY = stage1.m_nY;
    } else if (c.change == CHANGE::kStageWithoutPlayer) {
      auto& charas = builder.m_Stage1.m_vecChara;
      for (int n = builder.m_Stage1.FindPlayerPlacement(); n >= 0; n = builder.m_Stage1.FindPlayerPlacement())
        charas.erase(charas.begin() + n);
    }
    ASSERT_TRUE(builder.Build());
    folder.WriteFile("System.ini", "WindowMode=1\r\nBpp=32\r\nShowFps=0\r\nExit\r\n");
    folder.WriteFile("keys.txt", c.keys);
    // No frame limit: each run has to end by its own close.
    pid_t pid = StartGame(folder.Path(),
                          {{"TARVOLIN4_ANSWERS", "d3d"},
                           {"TARVOLIN4_INPUT", folder.Path() + "/keys.txt"},
                           {"TARVOLIN4_FAST", "1"}},
                          folder.Path() + "/stderr.txt");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, 60000), c.nExit) << folder.ReadFile("stderr.txt");
    const std::string err = folder.ReadFile("stderr.txt");
    if (c.pszBox) {
      EXPECT_EQ(Count(err, c.pszBox), 1u) << err;
    } else {
      EXPECT_EQ(err.find("[エラー]"), std::string::npos) << err;
    }
    EXPECT_EQ(err.find("[mode 4]"), std::string::npos) << err;
  }
}

// Standard error a pipe that no one reads any more (a launcher that went
// away, or `| head` that has read its lines; the same write error comes from
// a display's connection written to after its server has gone): the lines
// written there are lost, the run is not. It goes on to the title's Quit and
// ends with 0, not killed by the broken pipe.
TEST(CloseStatusE2e, AStandardErrorNoOneReadsDoesNotEndTheRun) {
  cTempFolder folder;
  cProjectBuilder builder(folder.Path());
  builder.m_System.m_bTitleMenuCentred = 0;
  ASSERT_TRUE(builder.Build());
  folder.WriteFile("System.ini", "WindowMode=1\r\nBpp=32\r\nShowFps=0\r\nExit\r\n");
  folder.WriteFile("keys.txt", TitleKeys(6));
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  // The game opens the write end by its name; its read end closes with the
  // exec (close-on-exec) and here, so the game's first line meets no reader.
  const pid_t pid = StartGame(folder.Path(),
                              {{"TARVOLIN4_ANSWERS", "d3d"},
                               {"TARVOLIN4_INPUT", folder.Path() + "/keys.txt"},
                               {"TARVOLIN4_FAST", "1"}},
                              "/proc/self/fd/" + std::to_string(fds[1]));
  ::close(fds[0]);
  ::close(fds[1]);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid, 60000), 0);
}

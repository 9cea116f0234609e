// The real program, headless, closed by a fault: a stage or a replay chosen
// from the title that cannot be loaded gives its loader's box, never starts
// play, and the program closes; a picture that a flow cannot show gives its
// box once, naming the file, and the program closes. Each such close ends
// the program with status 1.
#include <gtest/gtest.h>

#include <string>

#include "records/flow_enums.h"
#include "tests/e2e/e2e_runner.h"
#include "tests/support/flow_fixtures.h"
#include "tests/support/project_builder.h"
#include "tests/support/temp_folder.h"

namespace {

// Title: down to the row given (3 free play, 4 replay), then Z.
std::string TitleKeys(int nRow) {
  std::string keys;
  for (int i = 0; i < nRow; ++i)
    keys += std::to_string(30 + 3 * i) + " Down down\n" + std::to_string(31 + 3 * i) + " Down up\n";
  return keys + "42 Z down\n43 Z up\n";
}

// Runs the program with the answers and keys given until it ends by itself
// (the frame limit is far beyond the fault); its exit status.
// The play log goes to play.log in the folder.
int RunToClose(const cTempFolder& folder, const std::string& answers, const std::string& keys) {
  folder.WriteFile("keys.txt", keys);
  pid_t pid = StartGame(folder.Path(),
                        {{"TARVOLIN4_ANSWERS", answers},
                         {"TARVOLIN4_INPUT", folder.Path() + "/keys.txt"},
                         {"TARVOLIN4_EXIT_AFTER", "3000"},
                         {"TARVOLIN4_PLAYLOG", folder.Path() + "/play.log"},
                         {"TARVOLIN4_FAST", "1"}},
                        folder.Path() + "/stderr.txt");
  EXPECT_GT(pid, 0);
  return WaitExit(pid, 120000);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace

TEST(FaultCloseE2e, AChosenFileThatCannotBeLoadedClosesTheProgram) {
  struct CASE {
    const char* pszWhat;
    int nRow;
    const char* pszFile;  // written into the project (the stage's end mark broken)
    const char* pszAnswer;
    const char* pszBox;
  } cases[] = {
      {"a stage refused by its end mark", 3, "data/stg4/Stage1.stg4_000", "file:data\\stg4\\Stage1.stg4_000",
       "[エラー] ステージファイル data\\stg4\\Stage1.stg4_000 が破損しています！"},
      {"a damaged replay", 4, "user_data/rpl4/bad.rpl4_667", "file:user_data\\rpl4\\bad.rpl4_667",
       "リプレイファイル user_data\\rpl4\\bad.rpl4_667 の読み込みに失敗しました！"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    cTempFolder folder;
    cProjectBuilder builder(folder.Path());
    builder.m_System.m_bTitleMenuCentred = 0;
    ASSERT_TRUE(builder.Build());
    folder.WriteFile("System.ini", "WindowMode=1\r\nBpp=32\r\nShowFps=0\r\nExit\r\n");
    if (c.nRow == 3) {
      std::string bytes = folder.ReadFile(c.pszFile);
      bytes[bytes.size() - 4] ^= 0x01;
      folder.WriteFile(c.pszFile, bytes);
    } else {
      // A version word and the start of a stage, then nothing.
      folder.WriteFile(c.pszFile, std::string("\x9b\x02\0\0\x05\0\0\0", 8));
    }
    EXPECT_EQ(RunToClose(folder, std::string("d3d,") + c.pszAnswer, TitleKeys(c.nRow)), 1)
        << folder.ReadFile("stderr.txt");
    const std::string err = folder.ReadFile("stderr.txt");
    EXPECT_EQ(Count(err, c.pszBox), 1u) << err;
    EXPECT_EQ(err.find("[mode 4]"), std::string::npos) << err;
  }
}

// Player 1's flow shows a picture whose file is not there, every frame
// until the close comes.
TEST(FaultCloseE2e, APictureThatCannotBeLoadedGivesOneBoxAndCloses) {
  cTempFolder folder;
  cProjectBuilder builder(folder.Path());
  cEdPicture missing;
  missing.strName = "なくした絵";
  missing.strFile = "bmp\\picture\\Missing.bmp";
  builder.m_Database.m_vecPicture.push_back(missing);
  const int nPicture = static_cast<int>(builder.m_Database.m_vecPicture.size()) - 1;
  const int nStart = builder.m_Stage1.FindPlayerPlacement();
  ASSERT_GE(nStart, 0);
  cEdCommand show = MakeFlowCommand(FlowCommandKind::ShowPicture);
  show.m_vParam[0] = nPicture;
  show.m_vParam[7] = 100;  // natural size
  show.m_vParam[8] = 1;    // until the stage ends
  cEdFlow flow;
  flow.m_byTrigger = FlowTrigger::Always;
  flow.m_vecCommand = {show};
  cEdChara player = builder.m_Stage1.m_vecChara[nStart];
  player.m_vecFlow = {flow};
  builder.m_Stage1.m_vecChara = {player};
  ASSERT_TRUE(builder.Build());
  folder.WriteFile("System.ini", "WindowMode=1\r\nBpp=32\r\nShowFps=0\r\nExit\r\n");

  EXPECT_EQ(RunToClose(folder, "d3d,file:data\\stg4\\Stage1.stg4_000", TitleKeys(3)), 1)
      << folder.ReadFile("stderr.txt");
  const std::string err = folder.ReadFile("stderr.txt");
  EXPECT_NE(err.find("[mode 4]"), std::string::npos) << err;
  EXPECT_EQ(Count(err, "読み込み失敗！"), 1u) << err;
  EXPECT_EQ(Count(err, "[エラー] bmp\\picture\\Missing.bmp 読み込み失敗！"), 1u) << err;
  // The log ends on the frame the picture failed in: no frame is made
  // while the close is on its way, so the log's end does not hang on how
  // soon the window takes it.
  const std::string log = folder.ReadFile("play.log");
  ASSERT_FALSE(log.empty());
  const size_t nLastStart = log.rfind('\n', log.size() - 2);
  const std::string last = log.substr(nLastStart == std::string::npos ? 0 : nLastStart + 1);
  EXPECT_EQ(Count(log, last), 1u) << log;
}

/*
 * Tests for the drawn dialog library: window placement clamped to a work area, edit limits counted
 * in characters or bytes and lines, the guard against a WM_COMMAND sent from inside a command, and
 * the modal loop DialogModal. The loop takes its events from a cDialogHost and hands it each
 * frame. The host supplies the background picture and is told when the loop ends. Loop tests make
 * a message window as g_hWndMain and check which of its queued messages the loop serves, drops or
 * leaves. They also check a box asked for from another thread while this thread pumps the queue.
 */
#include "shell/dlg_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include "platform/glyph_source.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/text_cp932.h"
#include "base/report.h"
#include "shell/dlg_message_box.h"

namespace {

// Events from a list; frames kept. The loop sees messages from the test's
// own queue.
class cScriptHost : public cDialogHost {
 public:
  // Begin returning true lets the loop start, and End is counted so a test can check the loop ends
  // the host once.
  bool Begin() override { return true; }
  void End() override { ++m_nEnded; }
  // Events come out in the order pushed, and false is returned once the list is used up.
  bool NextEvent(DLGEVENT& e) override {
    if (m_qEvents.empty()) return false;
    e = m_qEvents.front();
    m_qEvents.pop_front();
    return true;
  }
  // One colour across a 640 by 480 picture lets a test check that the last presented frame
  // restores the background.
  void Background(std::vector<uint32_t>& v) override { v.assign(640 * 480, 0x123456); }
  void Present(const std::vector<uint32_t>& v) override { m_vFrames.push_back(v); }
  std::deque<DLGEVENT> m_qEvents;
  std::vector<std::vector<uint32_t>> m_vFrames;
  int m_nEnded = 0;
};

// Only the key code is set; every other event field keeps its default.
DLGEVENT Key(int vk) {
  DLGEVENT e;
  e.nVk = vk;
  return e;
}

// A main window that handles nothing, so what the loop leaves stays in the queue to be counted.
LRESULT NullProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

class DialogLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageLayerForTests();
    m_hMain = CreateMessageWindow(&NullProc);
    g_hWndMain = m_hMain;
  }
  void TearDown() override {
    g_hWndMain = nullptr;
    ResetMessageLayerForTests();
  }
  // The messages left for the main window, in order.
  std::vector<UINT> MainMessages() {
    std::vector<UINT> v;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.hwnd == m_hMain || m.message == WM_QUIT) v.push_back(m.message);
    return v;
  }
  HWND m_hMain = nullptr;
};

}  // namespace

// Worked cases: x 600 plus width 100 passes 640, so x becomes 540; centred over the owner gives
// 100 + (400 - 100) / 2 = 250 and 50 + (300 - 80) / 2 = 160; centred over the work area gives (640
// - 100) / 2 = 270 and (480 - 80) / 2 = 200.
TEST(DlgPlacement, ClampsAndCentres) {
  const DLGRECT work{0, 0, 640, 480};
  const DLGRECT owner{100, 50, 400, 300};
  struct CASE {
    const char* what;
    PLACEMENT place;
    DLGRECT window;
    int x, y;
  } cases[] = {
      {"negative stored x becomes 0", {nullptr, nullptr, false, -5, 10}, {0, 0, 100, 80}, 0, 10},
      {"past the right edge ends at it", {nullptr, nullptr, false, 600, 10}, {0, 0, 100, 80}, 540, 10},
      {"past the bottom edge ends at it", {nullptr, nullptr, false, 10, 450}, {0, 0, 100, 80}, 10, 400},
      {"unset position stays", {}, {30, 40, 100, 80}, 30, 40},
      {"centred over the owner", {nullptr, &owner, true}, {0, 0, 100, 80}, 250, 160},
      {"at the owner's origin", {nullptr, &owner, false}, {0, 0, 100, 80}, 100, 50},
      {"reference wins over owner", {&work, &owner, true}, {0, 0, 100, 80}, 270, 200},
      {"larger than the work area starts at 0", {nullptr, nullptr, false, 20, 20}, {0, 0, 700, 500}, 0, 0},
  };
  for (const CASE& c : cases) {
    DLGRECT r = PlaceWindow(c.window, c.place, work);
    EXPECT_EQ(r.x, c.x) << c.what;
    EXPECT_EQ(r.y, c.y) << c.what;
    EXPECT_EQ(r.w, c.window.w) << c.what;
  }
}

// The limit fields are count per line, line count, and whether characters (true) or bytes (false)
// are counted. "aあbい" keeps three characters, though they take four bytes.
TEST(DlgEditLimit, KeepsThreeCharactersOfEitherWidth) {
  const EDITLIMIT name{3, 1, true};
  struct CASE {
    const char* typed;  // UTF-8; the caret at its end
    const char* kept;
  } cases[] = {
      {"abcd", "abc"}, {"あいうえ", "あいう"}, {"aあbい", "aあb"},
      {"ab", "ab"},    {"ｱｲｳｴ", "ｱｲｳ"},  // half-width kana are single bytes
      {"", ""},
  };
  for (const CASE& c : cases) {
    EDITTEXT typed{Sjis(c.typed), 0, 0};
    // The caret is put at the end of the typed text, so each case also checks that it moves to the
    // end of what was kept.
    typed.nSelStart = typed.nSelEnd = static_cast<int>(typed.strText.size());
    EDITTEXT kept = ApplyEditLimit(name, {}, typed, false, false);
    EXPECT_EQ(kept.strText, Sjis(c.kept)) << c.typed;
    EXPECT_EQ(kept.nSelEnd, static_cast<int>(kept.strText.size())) << c.typed << ": caret after the last kept";
  }
}

TEST(DlgEditLimit, LinesBytesAndSelection) {
  // Extra lines are refused while typing and cut at the first update.
  const EDITLIMIT two{10, 2, true};
  const EDITTEXT last{"ab\r\ncd", 6, 6};
  // Typing a third line with a previous text given brings back that text; with the fourth argument
  // true and no previous text, the extra line is cut instead.
  EXPECT_EQ(ApplyEditLimit(two, last, {"ab\r\ncd\r\nef", 10, 10}, false, false).strText, "ab\r\ncd");
  EXPECT_EQ(ApplyEditLimit(two, {}, {"ab\r\ncd\r\nef", 10, 10}, true, false).strText, "ab\r\ncd");
  // Byte counting: a double-byte character is two.
  const EDITLIMIT bytes{3, 1, false};
  EXPECT_EQ(ApplyEditLimit(bytes, {}, {"abcd", 4, 4}, false, false).strText, "abc");
  // A cut in the first line moves a caret in the second one back.
  const EDITLIMIT three{3, 2, true};
  // Cutting "d" from the first line shortens the text to 7 bytes, so the caret at 8 moves to 7.
  EDITTEXT k = ApplyEditLimit(three, {}, {"abcd\r\nxy", 8, 8}, false, false);
  EXPECT_EQ(k.strText, "abc\r\nxy");
  EXPECT_EQ(k.nSelEnd, 7);
  // No limit at all: anything goes.
  EXPECT_EQ(ApplyEditLimit({0, 0, true}, {}, {"abcdef", 0, 0}, false, false).strText, "abcdef");
}

// OnCommand sends itself another WM_COMMAND. The nested one must be dropped, so each Return counts
// one call and the recursion stops there.
TEST(DlgCommands, CommandSentFromInsideACommandIsIgnored) {
  static const DLGITEM kItems[] = {{10, CS_DEFPUSH, 0, 0, 40, 14, "OK"}};
  static const DLGLAYOUT kLayout = {"", 9, 100, 50, false, kItems, 1};
  struct cNesting : public cDlg {
    cNesting() : cDlg(kLayout) {}
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
      ++m_nCalls;
      SendMsg(WM_COMMAND, wParam, lParam);
      return 0;
    }
    int m_nCalls = 0;
  } dlg;
  // The dialog is initialised by hand before any event, as the loop would do.
  dlg.SendMsg(WM_INITDIALOG, 0, 0);
  dlg.HandleEvent(Key(VK_RETURN));
  EXPECT_EQ(dlg.m_nCalls, 1);
  dlg.HandleEvent(Key(VK_RETURN));
  EXPECT_EQ(dlg.m_nCalls, 2) << "the flag is cleared after the outer command";
}

// Return presses the default button, Yes for MB_YESNO. After the loop, the frame is back to the
// plain background and the main window has nothing queued.
TEST_F(DialogLoop, ButtonEndsTheDialogAndTheFrameIsDrawnOverTheBackground) {
  cScriptHost host;
  host.m_qEvents.push_back(Key(VK_RETURN));
  cMessageBoxDlg box(Sjis("本文"), Sjis("題"), MB_YESNO);
  EXPECT_EQ(DialogModal(box, 0, &host), IDYES);
  EXPECT_EQ(host.m_nEnded, 1);
  ASSERT_FALSE(host.m_vFrames.empty());
  // The last frame puts the picture back as it was.
  EXPECT_EQ(host.m_vFrames.back(), std::vector<uint32_t>(640 * 480, 0x123456));
  EXPECT_TRUE(MainMessages().empty());
}

// Each way out ends the box with IDNO. A close or quit aimed at the main window is posted again
// with its wParam for the main loop, while Esc and shut-down leave nothing.
TEST_F(DialogLoop, CloseQuitEscapeAndShutdownEndTheDialog) {
  struct CASE {
    const char* what;
    UINT post;  // posted before the loop runs (0: none)
    WPARAM wParam;
    bool bEscape;
    bool bShutdown;
    int result;
    std::vector<UINT> left;  // what the loop leaves for the main loop, with the same wParam
  } cases[] = {
      {"close box", WM_CLOSE, 0, false, false, IDNO, {WM_CLOSE}},
      {"a close on a fault stays one", WM_CLOSE, kCloseOnError, false, false, IDNO, {WM_CLOSE}},
      {"quit", WM_QUIT, 3, false, false, IDNO, {WM_QUIT}},
      {"Esc cancels the dialog alone, the game goes on", 0, 0, true, false, IDNO, {}},
      {"shut-down", 0, 0, false, true, IDNO, {}},
  };
  for (const CASE& c : cases) {
    // The message layer and main window are rebuilt for each case, so no message from the case
    // before is still queued.
    ResetMessageLayerForTests();
    m_hMain = CreateMessageWindow(&NullProc);
    g_hWndMain = m_hMain;
    cScriptHost host;
    if (c.post == WM_CLOSE) PostMessage(m_hMain, WM_CLOSE, c.wParam, 0);
    if (c.post == WM_QUIT) PostQuitMessage(static_cast<int>(c.wParam));
    if (c.bEscape) host.m_qEvents.push_back(Key(VK_ESCAPE));
    if (c.bShutdown) BeginShutdown();
    cMessageBoxDlg box(Sjis("本文"), Sjis("題"), MB_YESNO);
    EXPECT_EQ(DialogModal(box, 0, &host), c.result) << c.what;
    std::vector<UINT> left;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.hwnd != m_hMain && m.message != WM_QUIT) continue;
      left.push_back(m.message);
      EXPECT_EQ(m.wParam, c.wParam) << c.what;
    }
    EXPECT_EQ(left, c.left) << c.what;
  }
}

TEST_F(DialogLoop, KeyMessagesForTheMainWindowAreDroppedOthersServed) {
  static int s_nPaints = 0;
  static int s_nKeys = 0;
  s_nPaints = s_nKeys = 0;
  // A lambda without captures converts to a window procedure, which is why the counters are
  // static.
  HWND h = CreateMessageWindow([](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_PAINT) ++s_nPaints;
    if (m == WM_KEYDOWN) ++s_nKeys;
    return 0;
  });
  g_hWndMain = h;
  PostMessage(h, WM_KEYDOWN, VK_RETURN, 0);
  PostMessage(h, WM_PAINT, 0, 0);
  cScriptHost host;
  cMessageBoxDlg box(Sjis("本文"), Sjis("題"), MB_OK);
  // The box ends at the first round of events, after the queue was served.
  host.m_qEvents.push_back(Key(VK_RETURN));
  EXPECT_EQ(DialogModal(box, 0, &host), IDOK);
  EXPECT_EQ(s_nKeys, 0);
  EXPECT_EQ(s_nPaints, 1);
}

// A game thread asks for a box, and this thread plays the window thread that draws it. A third
// thread sends a request to the main window only while the box is open, so only the box's own loop
// can serve it. The five-second bound stops the test from hanging if it never does.
TEST_F(DialogLoop, ABoxFromTheGameThreadIsDrawnHereWhileRequestsAreStillServed) {
  static std::atomic<int> s_nRequests{0};
  s_nRequests = 0;
  HWND hMain = CreateMessageWindow([](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_USER + 5) ++s_nRequests;
    return 0;
  });
  g_hWndMain = hMain;
  // The player answers only once the other thread's request was served: had
  // the box stopped serving, it would never be answered.
  static std::atomic<bool> s_bOpen{false};
  s_bOpen = false;
  // No event comes until the request has been counted, then a single 'N' answers the box with
  // IDNO.
  struct cAfterRequestHost : public cScriptHost {
    bool Begin() override {
      s_bOpen = true;
      return true;
    }
    bool NextEvent(DLGEVENT& e) override {
      if (s_nRequests < 1 || m_bAnswered) return false;
      m_bAnswered = true;
      e = Key('N');
      return true;
    }
    bool m_bAnswered = false;
  } host;
  // The host is installed globally, since RunBoxOnWindowThread builds its dialog without taking a
  // host.
  SetDialogHostForTests(&host);
  CreateDialogHostWindow();
  std::atomic<int> nAnswer{-1};
  std::atomic<bool> bDone{false};
  std::thread game([&] {
    nAnswer = RunBoxOnWindowThread(Sjis("保存しますか？"), Sjis("確認"), MB_YESNO);
    bDone = true;
  });
  // Sent only while the box is open, so only the box's loop can serve it.
  std::thread other([&] {
    while (!s_bOpen) Sleep(1);
    SendMessage(hMain, WM_USER + 5, 0, 0);
  });
  // This thread is the window thread: it serves the box and the other send.
  const DWORD start = timeGetTime();
  // DWORD subtraction gives the elapsed time even when timeGetTime wraps.
  while (!bDone && timeGetTime() - start < 5000) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    Sleep(1);
  }
  game.join();
  other.join();
  // The global host is cleared before the checks, so no later test draws into this one.
  SetDialogHostForTests(nullptr);
  EXPECT_EQ(nAnswer, IDNO);
  EXPECT_EQ(s_nRequests, 1);
}

/*
 * Builds a message box as a dialog, laid out from its wrapped text and its button set, and decides
 * where each box is shown. Once InstallDrawnDialogs has made the host message window on the window
 * thread, boxes from other threads are sent there and run while the sender waits. Before the game
 * window exists, a box gets a window of its own. When neither works, the system's box is tried,
 * and after that the default answer. RemoveDrawnDialogs clears the host, so later boxes fall back
 * to the system's box.
 */
#include "shell/dlg_message_box.h"

#include <algorithm>
#include <cstdio>

#include "platform/dialog_input.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/test_seams.h"
#include "platform/text_cp932.h"
#include "platform/window.h"
#include "shell/dlg_render.h"

namespace {

const DLGLAYOUT kMessageBoxLayout = {"ＭＳ Ｐゴシック", 9, 0, 0, true, nullptr, 0};

// Pixels of the box's parts.
constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kMaxTextWidth = 560;

struct BOXBUTTON {
  int nId;
  const char* pszText;
};

// Points lp at a static table and returns its length. Any type outside the three matched ones,
// MB_OK included, gets the single OK button.
int Buttons(UINT uType, const BOXBUTTON*& lp) {
  static const BOXBUTTON kOk[] = {{IDOK, "OK"}};
  static const BOXBUTTON kOkCancel[] = {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}};
  static const BOXBUTTON kYesNo[] = {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}};
  static const BOXBUTTON kYesNoCancel[] = {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}, {IDCANCEL, "キャンセル"}};
  switch (uType & MB_TYPEMASK) {
    case MB_OKCANCEL:
      lp = kOkCancel;
      return 2;
    case MB_YESNO:
      lp = kYesNo;
      return 2;
    case MB_YESNOCANCEL:
      lp = kYesNoCancel;
      return 3;
    default:
      lp = kOk;
      return 1;
  }
}

// The text's lines, long ones broken between characters to fit the box.
std::vector<std::string> WrapLines(cDlgCanvas& cv, const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // Drops the carriage return of a CRLF pair so that it is neither measured nor drawn.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string cur;
    for (size_t i = 0; i < line.size();) {
      // Advances by the size CharBytesAt gives, so a break never splits those bytes.
      const size_t n = CharBytesAt(line, i);
      std::string next = cur + line.substr(i, n);
      // The check on cur keeps a lone character wider than the limit on its own line, instead of
      // pushing an empty line before it.
      if (!cur.empty() && cv.TextWidth(next) > kMaxTextWidth) {
        out.push_back(cur);
        next = line.substr(i, n);
      }
      cur = next;
      i += n;
    }
    // Empty lines are kept: "a\n\nb" gives three lines, and a trailing newline gives a trailing
    // empty line.
    out.push_back(cur);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// The box's window-thread half, for callers on other threads.
struct BOXREQUEST {
  std::string strText;
  std::string strCaption;
  UINT uType;
};
constexpr UINT kRunBoxMessage = WM_APP + 0x314;
// Read from any thread, and set and cleared on the window thread, so it is atomic.
std::atomic<HWND> s_hHost{nullptr};

int RunBoxHere(const std::string& text, const std::string& caption, UINT uType) {
  cMessageBoxDlg dlg(text, caption, uType);
  int r = DialogModal(dlg, 0);
  // A negative modal result counts as the box's default answer.
  return r < 0 ? DefaultBoxAnswer(uType) : r;
}

// A window of the box's own size, for the boxes shown before the game window
// exists (the single-instance prompt): the system's box may not be able to
// draw Japanese text.
class cOwnWindowHost : public cDialogHost {
 public:
  explicit cOwnWindowHost(const cDlg& dlg) : m_Dlg(dlg) {}
  bool Begin() override {
    const DLGRECT& rc = m_Dlg.m_rcWindow;
    return OpenDialogWindow(rc.w, rc.h, Cp932ToUtf8(m_Dlg.m_strCaption));
  }
  void End() override { CloseDialogWindow(); }
  bool NextEvent(DLGEVENT& e) override {
    if (!NextDialogWindowEvent(e)) return false;
    // The own window shows only the box's crop, so its events are moved back into the full-client
    // coordinates that the dialog uses.
    e.x += m_Dlg.m_rcWindow.x;
    e.y += m_Dlg.m_rcWindow.y;
    return true;
  }
  void Background(std::vector<uint32_t>& v) override {
    v.assign(static_cast<size_t>(kClientWidth) * kClientHeight, kDlgDesktop);
  }
  void Present(const std::vector<uint32_t>& v) override {
    const DLGRECT& rc = m_Dlg.m_rcWindow;
    m_vCrop.resize(static_cast<size_t>(rc.w) * rc.h);
    // Copies the box's rectangle out of the client-sized buffer; the constructor keeps that
    // rectangle inside the client.
    for (int y = 0; y < rc.h; ++y)
      for (int x = 0; x < rc.w; ++x)
        m_vCrop[static_cast<size_t>(y) * rc.w + x] = v[static_cast<size_t>(rc.y + y) * kClientWidth + rc.x + x];
    ShowDialogWindowFrame(m_vCrop.data(), rc.w, rc.h);
  }

 private:
  const cDlg& m_Dlg;
  std::vector<uint32_t> m_vCrop;
};

int RunBoxInOwnWindow(const std::string& text, const std::string& caption, UINT uType) {
  cMessageBoxDlg dlg(text, caption, uType);
  cOwnWindowHost host(dlg);
  // The raw modal result is returned, with no mapping; DrawnMessageBox treats 0 or less as not
  // shown.
  return DialogModal(dlg, 0, &host);
}

LRESULT HostProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  // Any other message answers 0, which the sender also reads as "not shown".
  if (msg != kRunBoxMessage || !wParam) return 0;
  // The request lives on the sending thread's stack, which stays in place while SendMessage waits
  // for this return.
  const BOXREQUEST* req = reinterpret_cast<const BOXREQUEST*>(wParam);
  return RunBoxHere(req->strText, req->strCaption, req->uType);
}

}  // namespace

int DefaultBoxAnswer(UINT uType) {
  switch (uType & MB_TYPEMASK) {
    case MB_YESNO:
      return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

cMessageBoxDlg::cMessageBoxDlg(const std::string& text, const std::string& caption, UINT uType)
    : cDlg(kMessageBoxLayout), m_uType(uType) {
  m_strCaption = caption;
  // Escape ends the box with the same answer as a box that cannot be shown.
  m_nEscapeResult = DefaultBoxAnswer(uType);
  std::vector<uint32_t> scratch;
  // A 1x1 canvas used only to measure text.
  cDlgCanvas cv(scratch, 1, 1);
  const std::vector<std::string> lines = WrapLines(cv, text);
  const int lh = cv.LineHeight() + 2;
  int tw = 0;
  for (const std::string& l : lines) tw = std::max(tw, cv.TextWidth(l));
  const BOXBUTTON* lpButtons = nullptr;
  const int nButtons = Buttons(uType, lpButtons);
  const int bw = nButtons * kButtonWidth + (nButtons - 1) * kButtonGap;
  // Example: OK / Cancel with one 100-pixel line gives bw = 2*80+8 = 168, so cw = max(132, 200,
  // 200) = 200.
  const int cw = std::max({tw + 2 * kMargin, bw + 2 * kMargin, 200});
  const int textH = static_cast<int>(lines.size()) * lh;
  // The 12 is room under the buttons; one line with a LineHeight of 12 gives lh 14 and ch =
  // 16+14+16+24+12 = 82.
  const int ch = kMargin + textH + kMargin + kButtonHeight + 12;
  for (size_t i = 0; i < lines.size(); ++i) {
    DLGCONTROL c;
    c.item = {-1, CS_TEXT, 0, 0, 0, 0, nullptr};
    c.rc = {kMargin, kMargin + static_cast<int>(i) * lh, tw, lh};
    c.strText = lines[i];
    m_vItems.push_back(std::move(c));
  }
  // Centres the row of buttons in the client width.
  int x = (cw - bw) / 2;
  for (int i = 0; i < nButtons; ++i) {
    DLGCONTROL c;
    // The first button of each set is the default push button.
    c.item = {lpButtons[i].nId, i == 0 ? CS_DEFPUSH : CS_PUSH, 0, 0, 0, 0, lpButtons[i].pszText};
    c.rc = {x, kMargin + textH + kMargin, kButtonWidth, kButtonHeight};
    c.strText = Sjis(lpButtons[i].pszText);
    m_vItems.push_back(std::move(c));
    x += kButtonWidth + kButtonGap;
  }
  // Clamped to the client area and then centred, so the origin is never negative.
  m_rcWindow.w = std::min(cw + 2 * kFrameWidth, kClientWidth);
  m_rcWindow.h = std::min(ch + 2 * kFrameWidth + kCaptionHeight, kClientHeight);
  m_rcWindow.x = (kClientWidth - m_rcWindow.w) / 2;
  m_rcWindow.y = (kClientHeight - m_rcWindow.h) / 2;
}

LRESULT cMessageBoxDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  cDlg::OnCommand(wParam, lParam);
  const int nId = static_cast<int>(wParam & 0xFFFF);
  // Only a click on an item that exists ends the box, with that item's id as the result.
  if (((wParam >> 16) & 0xFFFF) == BN_CLICKED && Item(nId)) EndDlg(nId);
  return 0;
}

bool cMessageBoxDlg::OnKey(const DLGEVENT& e) {
  const UINT t = m_uType & MB_TYPEMASK;
  // Y and N act only on boxes that offer Yes and No; returning false passes the key on.
  if (t != MB_YESNO && t != MB_YESNOCANCEL) return false;
  if (e.nVk == 'Y')
    EndDlg(IDYES);
  else if (e.nVk == 'N')
    EndDlg(IDNO);
  else
    return false;
  return true;
}

int DrawnMessageBox(HWND, std::string_view text, std::string_view caption, UINT uType) {
  if (!HasGameWindow()) {
    int r = RunBoxInOwnWindow(std::string(text), std::string(caption), uType);
    // The own-window box failed, so the system's box is tried next.
    if (r <= 0) r = SystemMessageBox(Cp932ToUtf8(text), Cp932ToUtf8(caption), uType);
    if (r > 0) return r;
    // With no box available at all, the text goes to standard error and the default answer is
    // returned.
    std::fprintf(stderr, "[%s] %s\n", Cp932ToUtf8(caption).c_str(), Cp932ToUtf8(text).c_str());
    return DefaultBoxAnswer(uType);
  }
  int r = RunBoxOnWindowThread(text, caption, uType);
  if (r > 0) return r;
  r = SystemMessageBox(Cp932ToUtf8(text), Cp932ToUtf8(caption), uType);
  return r > 0 ? r : DefaultBoxAnswer(uType);
}

int RunBoxOnWindowThread(std::string_view text, std::string_view caption, UINT uType) {
  HWND hHost = s_hHost.load();
  if (!hHost) return 0;
  // On the host's own thread the box runs inline.
  if (GetWindowThreadId(hHost) == GetCurrentThreadId())
    return RunBoxHere(std::string(text), std::string(caption), uType);
  BOXREQUEST req{std::string(text), std::string(caption), uType};
  // 0 when shut-down has started: the box is not shown.
  LRESULT r = SendMessage(hHost, kRunBoxMessage, reinterpret_cast<WPARAM>(&req), 0);
  // A reply of 0 becomes the default answer.
  return r ? static_cast<int>(r) : DefaultBoxAnswer(uType);
}

void CreateDialogHostWindow() {
  // Only the first call makes the window; later calls keep it.
  if (!s_hHost.load()) s_hHost = CreateMessageWindow(&HostProc);
}

void InstallDrawnMessageBoxes() {
  if (!IsHeadless()) SetMessageBoxDriver(&DrawnMessageBox);
}

void InstallDrawnDialogs() {
  InstallDrawnMessageBoxes();
  // Headless or windowless runs get no host, so RunBoxOnWindowThread returns 0.
  if (IsHeadless() || !HasGameWindow()) return;
  CreateDialogHostWindow();
}

void RemoveDrawnDialogs() {
  // The exchange clears the handle before destroying it, so a box that starts after this sees no
  // host.
  if (HWND h = s_hHost.exchange(nullptr)) DestroyMessageWindow(h);
}

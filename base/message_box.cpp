/*
 * Shows error boxes in the game window, with CP932 texts built once, and reads CP932 byte pairs
 * when counting a text's characters.
 */
#include "base/message_box.h"

#include <cstdarg>

#include "base/report.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/text_cp932.h"

int AppMessageBox(std::string_view text, std::string_view caption, UINT type) {
  // Our boxes are drawn in the game window in every display mode, so the
  // full-screen route of the original has nothing to add here.
  return MessageBoxA(g_hWndMain, text, caption, type);
}

int ErrorBox(std::string_view text) {
  // Converted on the first call only and kept for the rest of the run.
  static const std::string s_Caption = Sjis("エラー");
  return AppMessageBox(text, s_Caption, MB_OK);
}

int ErrorBoxf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = VFormat(fmt, ap);
  va_end(ap);
  return ErrorBox(s);
}

int ErrorBoxfIfLogging(const char* fmt, ...) {
  // With the log off no box is shown and 0 is returned.
  if (!g_bLogEnable) return 0;
  va_list ap;
  va_start(ap, fmt);
  std::string s = VFormat(fmt, ap);
  va_end(ap);
  return ErrorBox(s);
}

void ReportOutOfMemory() {
  static const std::string s_Text = Sjis("メモリが不足しています！");
  ErrorBox(s_Text);
  // The close carries the error mark, so the run ends with status 1 after the player dismisses the
  // box.
  PostCloseOnError(g_hWndMain);
}

BOOL IsDbcsPair(const char* p) {
  // p[1] is read only once p[0] is a lead byte, and a NUL there fails the trail test.
  if (!p || !p[0]) return FALSE;
  return IsSjisLeadByte(static_cast<uint8_t>(p[0])) && IsSjisTrailByte(static_cast<uint8_t>(p[1])) ? TRUE : FALSE;
}

// A lead byte followed by a trail byte counts once, a line feed counts nothing, and any other byte
// counts once. The count stops at a NUL or the view's end. Example: "a", "\n" and one pair give 2.
int CountMbcsChars(std::string_view text) {
  int n = 0;
  size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (IsSjisLeadByte(c) && i + 1 < text.size() && IsSjisTrailByte(static_cast<uint8_t>(text[i + 1]))) {
      ++n;
      i += 2;
    } else {
      if (c != '\n') ++n;
      ++i;
    }
  }
  return n;
}

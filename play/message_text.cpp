/*
 * Turns stage text settings into drawn text: tokens naming common or stage variables are replaced
 * with their values, the result is measured and drawn once onto its own surface, and each frame
 * the text is placed and copied to the screen. TextObjectSetup must run before TextObjectDraw; it
 * copies the settings, substitutes, measures and makes the surface. TextObjectDraw then counts the
 * text's life, redraws it when a refresh is due, places it through TextPlace and draws it. Charas
 * are found through the function set by SetTextCharaLookup, and ClearStageTexts releases every
 * text surface together.
 */
#include "play/message_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/message_box.h"
#include "flow/flow_host.h"
#include "media/graphics/font.h"
#include "platform/messages.h"
#include "platform/text_cp932.h"
#include "play/game_object.h"
#include "play/picture_cell.h"
#include "play/play_math.h"
#include "play/stage_context.h"
#include "play/stage_graphics.h"

// Text surfaces and their infos live in these lists; a text's lpSD points at an element of
// g_lstTextSD, and list elements stay put when others are added or removed.
std::list<DDSURFACEDATA> g_lstTextSD;
std::list<DDSURFACEINFO> g_lstTextInfo;
cList<TEXTOBJ> g_lstText;

namespace {

// Installed by the stage scene before the first text; read by the game
// thread.
TEXTCHARALOOKUP s_pfnFindChara = nullptr;

// A long run of digits such as "#S99999999" stops at this cap instead of overflowing, and the
// capped value is then rejected as above 255.
constexpr int VAR_NUMBER_CAP = 100000;  // digits past this only keep the number out of range
// The pop-in box grows by a tenth per frame, so frames 1 to 9 draw a box and frame 10 onward draws
// the text.
constexpr int POPIN_FRAMES = 10;

cFont& TextFont() { return g_Fonts[1]; }

// A variable of the token; a number the list does not reach reads 0 (the
// stage's list has 255 entries, so #S255 names one past it).
int32_t VariableValue(bool bCommon, int n) {
  cVector<int32_t>& v = bCommon ? CommonVars() : FlowStage().StageVars();
  return static_cast<size_t>(n) < v.size() ? v[static_cast<size_t>(n)] : 0;
}

// The absolute value is taken in 64 bits so that INT32_MIN does not overflow. For example, v =
// -42, width 5 and no zero flag give "00042", then "   42", then "-   42"; the last digit is never
// blanked, so 0 shows as "0".
std::string FormatNumber(int32_t v, int nWidth, bool bZero, bool bPlus) {
  const int64_t a = std::llabs(static_cast<int64_t>(v));
  std::string digits = std::to_string(a);
  if (static_cast<int>(digits.size()) < nWidth) digits.insert(0, nWidth - digits.size(), '0');
  if (!bZero)
    for (size_t i = 0; i + 1 < digits.size() && digits[i] == '0'; ++i) digits[i] = ' ';
  if (v < 0) return "-" + digits;
  if (bPlus) return "+" + digits;
  return digits;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A token is "#", then C or S and a number from 1 to 255, then optionally "_" with Z, P and a
// width digit, ended by "." which is swallowed. With stage variable 3 holding 7, "#S3_Z4." becomes
// "0007".
std::string LayoutTextTokens(const std::string& src) {
  std::string s = src;
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    // The byte after a lead byte is always its pair's, even a "#".
    if (IsSjisLeadByte(c)) {
      i += 2;
      continue;
    }
    if (c != '#') {
      ++i;
      continue;
    }
    bool bCommon = false, bStage = false, bZero = false, bPlus = false;
    int nNumber = 0, nWidth = 0;
    size_t j = i + 1;
    for (; j < s.size(); ++j) {
      const char t = s[j];
      if (t == 'C' || t == 'c') bCommon = true;
      else if (t == 'S' || t == 's') bStage = true;
      else if (IsDigit(t)) nNumber = std::min(nNumber * 10 + (t - '0'), VAR_NUMBER_CAP);
      else break;
    }
    if (j < s.size() && s[j] == '_') {
      for (++j; j < s.size(); ++j) {
        const char t = s[j];
        if (t == 'Z' || t == 'z') bZero = true;
        else if (t == 'P' || t == 'p') bPlus = true;
        else if (IsDigit(t)) nWidth = t - '0';
        else {
          if (t == '.') ++j;
          break;
        }
      }
    }
    // A token naming both C and S reads the common list, since VariableValue is given bCommon. A
    // rejected "#" is kept, and the scan moves one byte on.
    if (!(bCommon || bStage) || nNumber < 1 || nNumber > 255) {
      ++i;
      continue;
    }
    const std::string num = FormatNumber(VariableValue(bCommon, nNumber), nWidth, bZero, bPlus);
    s.replace(i, j - i, num);
    // The scan resumes after the inserted digits, so they are not read again as a token.
    i += num.size();
  }
  return s;
}

void SetTextCharaLookup(TEXTCHARALOOKUP pfn) { s_pfnFindChara = pfn; }

void ClearStageTexts() {
  DDReleaseSurfaceArray(g_lstTextSD);
  g_lstTextSD.clear();
  g_lstTextInfo.clear();
  g_lstText.clear();
}

void TEXTOBJ::TextObjectSetup(const TEXTSETUP& s, BOOL bSurfaceExists) {
  set = s;
  bPinned = 0;
  bDrawn = 0;
  dPopIn = 0.0;
  // Pop-in applies only to life mode 0 when it is not turned off.
  bPopIn = set.nLifeMode == 0 && !set.bNoPopIn;
  strWork = set.strText;
  if (set.bSubstitute) TextLayout();
  // Kinds other than text are drawn from cells at 16 x 16 and get no surface.
  if (set.nKind != TEXTKIND_TEXT) {
    nWidth = nHeight = 16;
    return;
  }
  TextRender(&nWidth, &nHeight, strWork);
  // A kept surface is used again only at the new text's size.
  if (!bSurfaceExists || !lpSD || lpSD->nWidth != nWidth || lpSD->nHeight != nHeight) TextCreateSurface();
  if (lpSD) TextDrawToSurface(lpSD);
}

void TEXTOBJ::TextLayout() { strWork = LayoutTextTokens(set.strText); }

void TEXTOBJ::TextRender(int* lpWidth, int* lpHeight, const std::string& text) const {
  int w = 0, h = 0;
  // Measured with the face on both paths: an unmeasured proportional text
  // would become an empty 2 x 2 surface.
  TextFont().MeasureText(text.c_str(), &w, &h);
  *lpWidth = w + 2;
  *lpHeight = h + 2;
}

void TEXTOBJ::TextCreateSurface() {
  RemoveSurface();
  DDAddSurfaceToList(g_lstTextSD, g_lstTextInfo, nWidth, nHeight, 1, 0, 0, nullptr);
  lpSD = &g_lstTextSD.back();
  // A surface that comes without pixels is taken back out of the lists, and the main window is
  // asked to close.
  if (!SurfaceHasPixels(lpSD)) {
    DDRemoveSurface(g_lstTextSD, g_lstTextInfo, lpSD);
    lpSD = nullptr;
    PostCloseOnError(g_hWndMain);
  }
}

void TEXTOBJ::TextDrawToSurface(DDSURFACEDATA* lpTarget) const {
  if (set.bRect) {
    TextFont().DrawTextRect(lpTarget, 1, 1, 0, 0, strWork.c_str(), 0);
  } else {
    // A reused surface may still hold the previous text, so it is cleared first.
    DDFillSurface(lpTarget, 0);
    TextFont().DrawText(lpTarget, 1, 1, strWork.c_str(), 0);
  }
}

void TEXTOBJ::RemoveSurface() {
  if (!lpSD) return;
  DDRemoveSurface(g_lstTextSD, g_lstTextInfo, lpSD);
  lpSD = nullptr;
}

namespace {

// A text's place comes from a command's values, whole 32-bit numbers: it is
// worked out wide and held within this far outside the screen, so that the
// pinning and keeping-inside sums below stay within an int.
constexpr int64_t kTextPlaceFar = int64_t{1} << 24;

int BoundTextPlace(int64_t v) { return static_cast<int>(std::clamp(v, -kTextPlaceFar, kTextPlaceFar)); }
int BoundTextPlace(double v) {
  // Only NaN fails v == v; it is placed at 0.
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(std::floor(v), -static_cast<double>(kTextPlaceFar),
                                     static_cast<double>(kTextPlaceFar)));
}

}  // namespace

// Returns FALSE when a chara-relative mode (1 to 6) finds no chara, and TextObjectDraw then
// removes the text. Modes 1 and 4 sit above the chara, 2 and 5 below it, and 3 and 6 centred on
// it; mode 7 uses screen cells, mode 8 stage cells offset by 10 and scrolled, and any other mode
// centres on a 640 x 480 screen. For mode 0 with w = 100, h = 20 and no offsets, the result is
// (270, 230).
BOOL TEXTOBJ::TextPlace(int& x, int& y) {
  const double sx = g_lpStageContext ? g_lpStageContext->m_aScroll[SCROLL_X].dPos : 0.0;
  const double sy = g_lpStageContext ? g_lpStageContext->m_aScroll[SCROLL_Y].dPos : 0.0;
  const int64_t w = nWidth, h = nHeight;
  x = y = 0;
  const int m = set.nPosMode;
  const int64_t ox = set.nOffsetX, oy = set.nOffsetY;
  if (m >= 1 && m <= 6) {
    cGameObj* c = s_pfnFindChara ? s_pfnFindChara(set.nCharaId) : nullptr;
    if (!c) return FALSE;
    const int64_t cx = TruncToInt(c->m_dX - sx), cy = TruncToInt(c->m_dY - sy);
    // The text is centred on the chara's image: cx = 100, m_nImgW = 32, m_nImgOffsetX = 0 and w =
    // 40 give x = 96.
    x = BoundTextPlace(cx + (c->m_nImgW >> 1) - c->m_nImgOffsetX - (w >> 1) + ox);
    if (m == 1 || m == 4) y = BoundTextPlace(cy - c->m_nImgOffsetY - h + oy);
    else if (m == 2 || m == 5) y = BoundTextPlace(cy - c->m_nImgOffsetY + c->m_nImgH + 1 + oy);
    else y = BoundTextPlace(cy + (c->m_nImgH >> 1) - c->m_nImgOffsetY - (h >> 1) + oy);
  } else if (m == 7) {
    x = BoundTextPlace(int64_t{set.nCellX} * 32 + ox);
    y = BoundTextPlace(int64_t{set.nCellY} * 32 + oy);
  } else if (m == 8) {
    x = BoundTextPlace((10.0 + set.nCellX) * 32 + set.nOffsetX - sx);
    y = BoundTextPlace((10.0 + set.nCellY) * 32 + set.nOffsetY - sy);
  } else {
    x = BoundTextPlace(320 + ox - (w >> 1));
    y = BoundTextPlace(240 + oy - (h >> 1));
  }
  // Pinning: modes 0 and 7 keep their place in the stage, the others
  // their place on the screen.
  if (set.bPin) {
    const bool bStagePin = m == 0 || m == 7;
    // The first placement is kept; a stage pin stores it with the scroll added, so subtracting the
    // scroll later holds the text at the same stage position.
    if (!bPinned) {
      bPinned = 1;
      nPinX = bStagePin ? x + static_cast<int>(sx) : x;
      nPinY = bStagePin ? y + static_cast<int>(sy) : y;
    }
    x = bStagePin ? nPinX - static_cast<int>(sx) : nPinX;
    y = bStagePin ? nPinY - static_cast<int>(sy) : nPinY;
  }
  // Keep inside.
  if (set.bKeepInside) {
    if (x < 0) x = 0;
    // A text past the right edge is moved so that it ends at x = 640.
    if (x + w > 638) x = static_cast<int>(640 - w);
  }
  return TRUE;
}

// Returns 1 when the text has ended and its surface has been freed, and 0 otherwise. Life 0 falls
// to -1 on the first frame, but bDrawn is still 0, so the text is drawn once and removed the next
// frame.
int TEXTOBJ::TextObjectDraw(DDSURFACEDATA* lpDst, BOOL bPaused, uint32_t nPlayFrame) {
  // 1. Life. A text of life 0 is still drawn once.
  if (set.nLifeMode == TEXTLIFE_TIMED && (set.bCountWhilePaused || !bPaused)) {
    --set.nLife;
    if (set.nLife < 0 && bDrawn) {
      RemoveSurface();
      return 1;
    }
  }
  // 2. Refresh.
  if (set.bRefresh && set.nInterval > 0 && nPlayFrame % static_cast<uint32_t>(set.nInterval) == 0 &&
      set.nKind == TEXTKIND_TEXT && set.bSubstitute) {
    std::string fresh = LayoutTextTokens(set.strText);
    if (fresh != strWork) {
      strWork = fresh;
      int w, h;
      TextRender(&w, &h, strWork);
      if (w != nWidth || h != nHeight || !lpSD) {
        nWidth = w;
        nHeight = h;
        TextCreateSurface();
      }
      if (lpSD) TextDrawToSurface(lpSD);
    }
  }
  int x, y;
  if (!TextPlace(x, y)) {
    RemoveSurface();
    return 1;
  }
  const int w = nWidth, h = nHeight;
  // 6. Drawing.
  bDrawn = 1;
  if (set.nKind == TEXTKIND_TEXT) {
    if (!lpSD) return 0;
    // A lost surface's pixels are drawn again from strWork.
    if (lpSD->bLost) {
      TextDrawToSurface(lpSD);
      lpSD->bLost = 0;
    }
    if (strWork.empty()) return 0;
    if (bPopIn) {
      dPopIn += 1.0;
      if (dPopIn < POPIN_FRAMES) {
        // On frame 5, s = 0.5, so a box half the text's size is drawn centred on it.
        const double s = dPopIn * 0.1;
        const int bw = static_cast<int>(w * s), bh = static_cast<int>(h * s);
        TextFont().DrawBox(lpDst, x + (w >> 1) - (bw >> 1), y + (h >> 1) - (bh >> 1), bw, bh);
        return 0;
      }
    }
    DDBltFast(lpDst, x, y, w, h, lpSD, 0, 0, 1);
    return 0;
  }
  // Cells and icons rise as their life runs down: life 30 draws at y, and life 10 at y - 5.
  const int dy = y - (30 - set.nLife) / 4;
  if (set.nKind == TEXTKIND_ITEMCELL) {
    DrawSmallCell(lpDst, x, dy, set.anCell[0], set.anCell[1], set.anCell[2]);
  } else if (set.nKind == TEXTKIND_ICON) {
    if (DDSURFACEDATA* acc = StageSurface(STAGESURFACE_ACCESSORY)) DDBltFast(lpDst, x, dy, 16, 16, acc, 48, 0, 1);
  }
  return 0;
}

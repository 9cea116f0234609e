/*
 * Runs the options menu: a list of the enabled option entries, where choosing one either edits its
 * value with up and down, opens ranking-name entry, or goes back to the title. The phases Begin,
 * OptionPhase and End run in that order through m_apfnPhase, and OptionPhase has sub-steps 0
 * (reset cursor), 1 (choose) and 2 (edit). Editing works on a g_Option member reached through a
 * pointer-to-member table, pushing a copy of the cursor state and popping it when done. HBT and SE
 * volume changes are applied at once through g_OptionLinks; music restarts and the options are
 * saved only when the scene ends.
 */
#include "shell/option_scene.h"

#include <algorithm>
#include <string>

#include "base/message_box.h"
#include "base/report.h"
#include "base/thread_wrapper.h"
#include "media/graphics/font.h"
#include "media/sound/sound_effects.h"
#include "platform/messages.h"
#include "platform/text_cp932.h"
#include "records/option.h"
#include "records/system.h"
#include "shell/main_window.h"
#include "shell/music_requests.h"
#include "shell/player_input.h"
#include "shell/scene_manager.h"
#include "shell/startup.h"
#include "shell/title_scene.h"

namespace {

// Indexes into m_apfnPhase, filled by the constructor.
enum : int32_t {
  PHASE_BEGIN = 0,
  PHASE_OPTION = 1,
  PHASE_END = 2,
};

// The option music of the per-screen music list.
constexpr WPARAM kOptionMusic = 3;
// Fonts: the second system font for rows, the third for the heading.
constexpr int kRowFont = 1;
constexpr int kHeadingFont = 2;
constexpr DWORD kTextDrawMode = 1;

// Each editable item: its option member and its range.
struct EDITRANGE {
  // Pointer to member, so ChooseItem can take the field's address in g_Option.
  int32_t cEdOption::*pnMember;
  int32_t nMin, nMax;
};
// Indexed by item number in ChooseItem, so these rows must follow the OPTIONITEM order of the four
// editable items.
constexpr EDITRANGE kEditRange[4] = {
    {&cEdOption::m_nHbt, 0, 23},
    {&cEdOption::m_bMusic, 0, 1},
    {&cEdOption::m_nSeVolume, 0, 10},
    {&cEdOption::m_nRankingMode, 0, 3},
};

void CloseOnFault() { PostCloseOnError(g_hWndMain); }

void ApplyHbt(int n) { LoadHbt(n); }
void ApplySeVolume(int nLevel) { SetSoundListVolume(SeVolumeForLevel(nLevel)); }

// Label of a menu entry, by its index in the option menu.
std::string OptionLabelOf(int nEntry) { return g_System.m_vecOptionMenu.CheckedAt(nEntry).m_strLabel.str(); }

// An item change applied at once; music waits for the scene's end.
void ApplyItem(int nItem) {
  // Goes through g_OptionLinks, so the apply functions can be replaced; the values used are the
  // in-use ones.
  if (nItem == OPTIONITEM_HBT) g_OptionLinks.pfnApplyHbt(g_Option.HbtInUse());
  if (nItem == OPTIONITEM_SEVOLUME) g_OptionLinks.pfnApplySeVolume(g_Option.SeVolumeInUse());
}

// Back and any other item have no value, so their row shows only the label.
std::string ValueText(int nItem) {
  switch (nItem) {
    case OPTIONITEM_HBT: return std::to_string(g_Option.HbtInUse());
    case OPTIONITEM_MUSIC: return g_Option.m_bMusic ? "ON" : "OFF";
    case OPTIONITEM_SEVOLUME: return std::to_string(g_Option.SeVolumeInUse());
    case OPTIONITEM_RANKINGMODE: return RankingModeLabel(g_Option.RankingModeInUse());
    case OPTIONITEM_NAME: return g_Option.RankingNameInUse();
    default: return std::string();
  }
}

}  // namespace

// Maps a menu entry index to its item; indexes out of range are clamped, so -1 gives MUSIC and 9
// gives HBT.
OPTIONITEM OptionItemAt(int nEntry) {
  static constexpr OPTIONITEM kListOrder[OPTIONITEM_COUNT] = {OPTIONITEM_MUSIC, OPTIONITEM_SEVOLUME,
                                                              OPTIONITEM_RANKINGMODE, OPTIONITEM_NAME,
                                                              OPTIONITEM_BACK, OPTIONITEM_HBT};
  return kListOrder[std::clamp(nEntry, 0, OPTIONITEM_COUNT - 1)];
}

// Modes outside 0..3 give an empty string.
std::string RankingModeLabel(int nMode) {
  static const char* const kLabel[4] = {"手動登録（登録名入力）", "手動登録（登録名固定）", "自動登録（登録名入力）",
                                        "自動登録（登録名固定）"};
  return nMode >= 0 && nMode < 4 ? Sjis(kLabel[nMode]) : std::string();
}

OPTIONLINKS DefaultOptionLinks() { return OPTIONLINKS{&ApplyHbt, &ApplySeVolume, &RestartMusic}; }
OPTIONLINKS g_OptionLinks = DefaultOptionLinks();

// Each of the three phase slots is filled; cMenuScene::Update skips an empty one.
cSceneOption::cSceneOption() {
  m_apfnPhase[PHASE_BEGIN] = static_cast<PHASEPROC>(&cSceneOption::Begin);
  m_apfnPhase[PHASE_OPTION] = static_cast<PHASEPROC>(&cSceneOption::OptionPhase);
  m_apfnPhase[PHASE_END] = static_cast<PHASEPROC>(&cSceneOption::End);
}

// Starts the option music, loads two stage surfaces (closing the window on failure), lists the
// enabled entries and builds the screen.
void cSceneOption::Init() {
  SendMessage(g_hWndMain, UM_PLAYBGM, kOptionMusic, 0);
  static const int s_anSurface[] = {TITLESURFACE_ACCESSORY, TITLESURFACE_WINDOW};
  if (!DDLoadSurfaceList(g_aStageSurface, s_anSurface, 2)) CloseOnFault();
  ResetMenuState();

  m_nItemCount = ListEnabledItems(g_System.m_vecOptionMenu, m_anItem);

  MakeScreen();
  m_nSubStep = 0;
}

void cSceneOption::DrawScreen() {
  DDSURFACEDATA* lpSD = Screen();
  if (!lpSD) return;
  DDFillSurface(lpSD, 0);
  DrawMenuWindow(lpSD, 0, 0, 640, 480);
  const std::string heading = g_System.m_vecTitleMenu.CheckedAt(TITLEITEM_OPTION).m_strLabel.str();
  // Centred assuming 32-pixel characters: a 4-character heading starts at x 320 - 64 = 256.
  g_Fonts[kHeadingFont].DrawText(lpSD, 320 - 32 * CountMbcsChars(heading) / 2, kOptionTitleY, heading.c_str(),
                                 kTextDrawMode);
  for (int k = 0; k < m_nItemCount; ++k) {
    const int y = kOptionRowsY + kOptionRowHeight * k;
    g_Fonts[kRowFont].DrawText(lpSD, kOptionLabelX, y, OptionLabelOf(m_anItem[k]).c_str(), kTextDrawMode);
    const std::string value = ValueText(OptionItemAt(m_anItem[k]));
    if (!value.empty()) g_Fonts[kRowFont].DrawText(lpSD, kOptionValueX, y, value.c_str(), kTextDrawMode);
  }
}

void cSceneOption::Begin() {
  // Stays in Begin until the fade-in reports it is done.
  if (FadeInScreen()) m_nPhase = PHASE_OPTION;
}

void cSceneOption::OptionPhase() {
  if (m_nSubStep == 0) {
    // The cursor starts at the first row each time the scene enters the list.
    CurrentMenuState() = MENUSTATE{0, 0, 0, 0};
    m_nSubStep = 1;
  }
  if (m_nSubStep == 1) {
    ChooseItem();
  } else {
    EditValue();
  }
}

void cSceneOption::ChooseItem() {
  uint16_t keys = MenuKeys();
  // One column with X step 0 keeps the cursor at kOptionCursorX; rows wrap.
  CursorMoveGrid(&keys, kOptionCursorX, kOptionRowsY, 0, kOptionRowHeight, 1, m_nItemCount);
  PlayCursorSE(&keys, CURSORSE_VERTICAL, SYSSE_CURSOR);
  MENUSTATE& cur = CurrentMenuState();
  const bool bDecide = MenuDecide();
  // Decide wins when both buttons are pressed in the same frame.
  const bool bCancel = !bDecide && MenuCancel();
  if (!bDecide && !bCancel) {
    ShowScreen();
    DDBltFast(&g_BackBufferSD, cur.nX, cur.nY, 16, 16, &g_aStageSurface[TITLESURFACE_ACCESSORY], 64, 0, 1);
    return;
  }
  RequestSystemSound(bDecide ? SYSSE_DECIDE : SYSSE_CANCEL);
  // Cancel acts as Back; the row is clamped to the listed entries.
  const int nItem = bDecide ? OptionItemAt(m_anItem[std::clamp(cur.nRow, 0, m_nItemCount - 1)]) : OPTIONITEM_BACK;
  // Items up to RANKINGMODE are numeric edits.
  if (nItem <= OPTIONITEM_RANKINGMODE) {
    m_nEditItem = nItem;
    m_lpnEdited = &(g_Option.*kEditRange[nItem].pnMember);
    m_nMin = kEditRange[nItem].nMin;
    m_nMax = kEditRange[nItem].nMax;
    // Kept so a cancel can restore it.
    m_nValueBefore = *m_lpnEdited;
    // A value read from the file outside the range is edited from the end
    // the screen shows.
    *m_lpnEdited = std::clamp(*m_lpnEdited, m_nMin, m_nMax);
    // The pushed copy lets the pop return the cursor to this row.
    StackPushCopy(1);
    m_nSubStep = 2;
  } else if (nItem == OPTIONITEM_NAME) {
    // The flag is cleared, the main window is asked for name entry, and this waits in 1 ms steps
    // until it is set. On shutdown or a stop request it returns before the name is cut. Without a
    // window the name is only cut.
    g_bNameEntered = 0;
    const HWND hWnd = g_hWndMain;
    if (hWnd && IsWindow(hWnd)) {
      SendMessage(hWnd, UM_NAMEENTRY, 0, 0);
      while (!g_bNameEntered) {
        if (IsShuttingDown() || IsThreadStopRequested()) return;
        Sleep(1);
      }
    }
    g_Option.m_szRankingName = CutRankingName(g_Option.m_szRankingName);
    DrawScreen();
  } else {
    // Back: the title comes next, after the fade-out in End.
    g_SceneMgr.m_nNextMode = GAMEMODE_TITLE;
    m_nSubStep = 0;
    m_nPhase = PHASE_END;
  }
}

// Up adds 1 and down subtracts 1, wrapping at the range ends: SE volume 10 plus up gives 11, which
// becomes 0. Both keys together step back to the same value but still count as a change.
void cSceneOption::EditValue() {
  uint16_t keys = MenuKeys();
  int32_t& value = *m_lpnEdited;
  bool bChanged = false;
  auto Step = [&](int32_t d) {
    value += d;
    if (value < m_nMin) value = m_nMax;
    if (value > m_nMax) value = m_nMin;
    bChanged = true;
  };
  if (keys & INPUT_UP) Step(1);
  if (keys & INPUT_DOWN) Step(-1);
  if (bChanged) {
    ApplyItem(m_nEditItem);
    DrawScreen();
  }
  PlayCursorSE(&keys, CURSORSE_VERTICAL, SYSSE_CURSOR);
  if (MenuDecide()) {
    RequestSystemSound(SYSSE_DECIDE);
    // Mode 1 keeps the cursor state saved before the edit.
    StackPop(1);
    m_nSubStep = 1;
    return;
  }
  if (MenuCancel()) {
    RequestSystemSound(SYSSE_CANCEL);
    // The earlier value is applied again, so an HBT or volume change takes effect as undone.
    value = m_nValueBefore;
    ApplyItem(m_nEditItem);
    StackPop(1);
    m_nSubStep = 1;
    DrawScreen();
    return;
  }
  const MENUSTATE& cur = CurrentMenuState();
  ShowScreen();
  // Two markers on the cursor row: one at the label column, one at the value column.
  DDBltFast(&g_BackBufferSD, kOptionCursorX, cur.nY, 16, 16, &g_aStageSurface[TITLESURFACE_ACCESSORY], 80, 0, 1);
  DDBltFast(&g_BackBufferSD, kOptionValueCursorX, cur.nY, 16, 16, &g_aStageSurface[TITLESURFACE_ACCESSORY], 64, 0,
            1);
}

void cSceneOption::End() {
  cSceneManager& m = g_SceneMgr;
  // Waits until the fade-out is done; the music restart and the save run only once.
  if (!MenuFadeOut(m.m_nFadeStep)) return;
  DDFillSurface(&g_BackBufferSD, kFadedColour);
  g_OptionLinks.pfnRestartMusic();
  // Written through a temporary file: a failed save keeps the earlier
  // options, and the report says so.
  if (!SaveOption()) ReportAndLogf(Sjis("%s を保存できませんでした").c_str(), OPTION_DAT_PATH);
  ResetMenuState();
  // Set before the switch so the next scene can see it came from the options.
  m.m_nPrevMode = GAMEMODE_OPTION;
  m.m_nMode = m.m_nNextMode;
}

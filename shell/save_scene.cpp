/*
 * Runs the save screen as a phase machine: the constructor fills m_apfnPhase, and the scene
 * manager runs the entry for m_nPhase each frame. A menu of the enabled save items leads to a slot
 * list with a save confirmation, an auto-save on/off choice, a return to the world map, or a
 * confirmed return to the title. Each sub-choice pushes a cursor record on entry and pops it on
 * leaving, and m_nSubStep tracks the steps inside a phase. Saving goes through g_SaveLinks, and
 * End hands control to the mode stored in m_nNextMode.
 */
#include "shell/save_scene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/message_box.h"
#include "base/report.h"
#include "media/graphics/font.h"
#include "platform/messages.h"
#include "records/progress.h"
#include "records/system.h"
#include "records/system_queries.h"
#include "shell/main_window.h"
#include "shell/player_input.h"
#include "shell/scene_manager.h"
#include "shell/startup.h"

namespace {

// Phase numbers index m_apfnPhase. Phases 2 to 5 must stay in save-menu item order, because
// MenuPhase reaches them as item number plus 2.
enum : int32_t {
  PHASE_BEGIN = 0,
  PHASE_MENU = 1,
  PHASE_SLOTS = 2,
  PHASE_AUTOSAVE = 3,
  PHASE_MAP = 4,
  PHASE_TITLE = 5,
  PHASE_END = 6,
};

constexpr int kTextFont = 1;  // the second system font
// Texts of g_System's text list.
constexpr int32_t kTextTotalScore = 4;
constexpr int32_t kTextSaveConfirm = 12;   // "セーブする", "やっぱりやめる"
constexpr int32_t kTextAutoSave = 14;      // "オートセーブＯＮ", "オートセーブＯＦＦ"
constexpr int32_t kTextNoSlot = 16;
constexpr int32_t kTextTitleConfirm = 17;  // "タイトルへ戻る", "やっぱりやめる"
constexpr int kSystemSoundSaved = 5;

void CloseOnFault() { PostCloseOnError(g_hWndMain); }

// Label of a save-menu item by item number, not by row on screen.
const cCompactString& LabelOf(int nItem) { return g_System.m_vecSaveMenu.CheckedAt(nItem).m_strLabel; }

void DrawCursor(int x, int y, int sx) {
  // sx picks a 16-pixel cell of the accessory strip. 64 is the usual cursor, and 80 marks the list
  // row while a confirmation has the focus.
  DDBltFast(&g_BackBufferSD, x, y, 16, 16, &g_aStageSurface[SAVESURFACE_ACCESSORY], sx, 0, 1);
}

// A two-row confirmation at y, centred on x 320, with the cursor on it.
void ConfirmMove(int32_t nFirstText, int32_t y) {
  const int32_t x = CalcCenteredTextX(kSaveCentreX, nFirstText, 2, 1);
  // Reads player 0's direction bits directly. The moves are a one-column, two-row grid 16 pixels
  // apart, so row 0 is the first text.
  uint16_t keys = g_vPlayerInput.CheckedAt(0).m_wDirection;
  CursorMoveGrid(&keys, x, y, 0, 16, 1, 2);
  PlayCursorSE(&keys, CURSORSE_VERTICAL, SYSSE_CURSOR);
}
void ConfirmDraw(int32_t nFirstText, int32_t y) {
  DrawSystemTexts(CalcCenteredTextX(kSaveCentreX, nFirstText, 2, 1), y, nFirstText, 2, 1);
  const MENUSTATE& cur = CurrentMenuState();
  DrawCursor(cur.nX, cur.nY, 64);
}

}  // namespace

// Saves go through this table, so the slot saver can be replaced without touching the scene.
SAVELINKS DefaultSaveLinks() { return SAVELINKS{&SaveStorySlot}; }
SAVELINKS g_SaveLinks = DefaultSaveLinks();

// Draws up to nRows slots starting at index nTop and stops early at the list's end. A line
// separates rows but is skipped under the last one. Slots are numbered from 1, so nTop 3 shows "4"
// on its first row. Only used slots show their saved date and time.
void DrawSlotList(DDSURFACEDATA* lpTarget, int x, int y, const cVector<SLOTENTRY>& list, int nTop, int nRows) {
  cFont& font = g_Fonts[kTextFont];
  font.DrawBox(lpTarget, x, y, kSlotListWidth, 16 * nRows);
  for (int k = 0; k < nRows; ++k) {
    const int i = nTop + k;
    if (i < 0 || static_cast<size_t>(i) >= list.size()) break;
    const int ry = y + 16 * k;
    if (k < nRows - 1) DDFillRect(lpTarget, x, ry + 15, kSlotListWidth, 1, kFrameColour);
    font.DrawTextf(lpTarget, x + 16, ry, "%d", i + 1);
    const SLOTENTRY& e = list[static_cast<size_t>(i)];
    if (e.bUsed) {
      const SAVEDTIME& t = e.stSaved;
      font.DrawTextf(lpTarget, x + 64, ry, "%04d/%02d/%02d %02d:%02d\n", t.wYear, t.wMonth, t.wDay, t.wHour,
                     t.wMinute);
    }
  }
}

cSceneSave::cSceneSave() {
  m_apfnPhase[PHASE_BEGIN] = static_cast<PHASEPROC>(&cSceneSave::Begin);
  m_apfnPhase[PHASE_MENU] = static_cast<PHASEPROC>(&cSceneSave::MenuPhase);
  m_apfnPhase[PHASE_SLOTS] = static_cast<PHASEPROC>(&cSceneSave::SlotPhase);
  m_apfnPhase[PHASE_AUTOSAVE] = static_cast<PHASEPROC>(&cSceneSave::AutoSavePhase);
  m_apfnPhase[PHASE_MAP] = static_cast<PHASEPROC>(&cSceneSave::MapPhase);
  m_apfnPhase[PHASE_TITLE] = static_cast<PHASEPROC>(&cSceneSave::TitlePhase);
  m_apfnPhase[PHASE_END] = static_cast<PHASEPROC>(&cSceneSave::End);
}

void cSceneSave::Init() {
  // Starts the save screen's music before any surface is loaded.
  SendMessage(g_hWndMain, UM_PLAYBGM, 1, 0);
  static const int s_anSurface[] = {SAVESURFACE_WINDOW, SAVESURFACE_SYMBOL, SAVESURFACE_ACCESSORY};
  // A failed load only posts the close request, and Init still goes on.
  if (!DDLoadSurfaceList(g_aStageSurface, s_anSurface, 3)) CloseOnFault();
  // m_anItem maps each visible row to its item number, and m_nItemCount is the number of rows.
  m_nItemCount = ListEnabledItems(g_System.m_vecSaveMenu, m_anItem);
  ResetMenuState();
  m_nSubStep = 0;
}

void cSceneSave::DrawSaveScreen() {
  DDFillSurface(&g_BackBufferSD, kFadedColour);
  int nChars = 0;
  // The widest label decides the window width. The extra cell holds the cursor column, since
  // labels start at x + 16.
  for (int k = 0; k < m_nItemCount; ++k) nChars = std::max(nChars, CountMbcsChars(LabelOf(m_anItem[k])));
  const int w = 16 * (nChars + 1), h = 16 * m_nItemCount;
  // The frame is drawn round the rows, outside them.
  DrawMenuWindow(&g_BackBufferSD, kSaveMenuX - 1, kSaveMenuY - 1, w + 2, h + 2);
  cFont& font = g_Fonts[kTextFont];
  for (int k = 0; k < m_nItemCount; ++k)
    font.DrawText(&g_BackBufferSD, kSaveMenuX + 16, kSaveMenuY + kSaveRowHeight * k, LabelOf(m_anItem[k]).c_str(),
                  1);
  const int32_t nTotal = g_Progress.m_nTotalScore;
  // Shown only when the setting is on and the score is at least 1. A text list too short for the
  // label gives an empty label.
  if (g_System.m_bSaveShowTotalScore && nTotal >= 1) {
    const cVector<std::string>& t = g_System.m_vecText;
    const std::string label = static_cast<size_t>(kTextTotalScore) < t.size() ? t[kTextTotalScore] : std::string();
    char sz[16];
    const int nDigits = std::snprintf(sz, sizeof sz, "%d", nTotal);
    // Box width covers the label, the digits and one spare cell. For example, a 3-character label
    // with a score of 1234 gives 16 × 8 = 128, centred at kSaveCentreX − 64.
    const int bw = 16 * (CountMbcsChars(label) + nDigits + 1);
    font.DrawTextBox(&g_BackBufferSD, kSaveCentreX - bw / 2, kSaveTotalY, bw, 16, "%s%d", label.c_str(), nTotal);
  }
  UpdateColourRamps();
}

void cSceneSave::Begin() {
  DrawSaveScreen();
  DrawCursor(kSaveMenuX, kSaveMenuY, 64);
  // Stays in this phase, redrawing with the cursor on the first row, until the fade-in reports
  // done.
  if (MenuFadeIn(g_SceneMgr.m_nFadeStep)) m_nPhase = PHASE_MENU;
}

void cSceneSave::MenuPhase() {
  uint16_t keys = MenuKeys();
  CursorMoveGrid(&keys, kSaveMenuX, kSaveMenuY, 0, kSaveRowHeight, 1, m_nItemCount);
  PlayCursorSE(&keys, CURSORSE_VERTICAL, SYSSE_CURSOR);
  const MENUSTATE& cur = CurrentMenuState();
  if (MenuDecide()) {
    RequestSystemSound(SYSSE_DECIDE);
    const int nRow = std::clamp(cur.nRow, 0, m_nItemCount - 1);
    // Keeps the menu cursor; the chosen phase pops the copy when it returns to the menu.
    StackPushCopy(1);
    m_nSubStep = 0;
    // Item 0 gives PHASE_SLOTS, 1 PHASE_AUTOSAVE, 2 PHASE_MAP and 3 PHASE_TITLE.
    m_nPhase = m_anItem[nRow] + 2;
    return;
  }
  if (MenuCancel()) {
    RequestSystemSound(SYSSE_CANCEL);
    // Cancel needs no pushed record, because End resets the whole cursor stack anyway.
    m_nPhase = PHASE_MAP;
    return;
  }
  DrawSaveScreen();
  DrawCursor(cur.nX, cur.nY, 64);
}

void cSceneSave::SlotPhase() {
  if (m_nSubStep == 0) {
    // On entry the cursor record is rebuilt from the last saved slot.
    CurrentMenuState() = MENUSTATE{0, g_Progress.m_nSaveSlot, 0, 0};
    LoadSaveSlotList(g_SlotList);
    m_nListRows = std::min(kProgressSlotCount, kSlotListMaxRows);
    // The window top starts at the saved slot, and −1 gives 0. It is then clamped so the window
    // fits: with 20 slots and 10 rows, slot 15 gives a top of 10.
    m_nListTop = std::max(0, g_Progress.m_nSaveSlot);
    m_nListTop = std::min(m_nListTop, kProgressSlotCount - m_nListRows);
    m_nSubStep = 1;
  }
  if (m_nSubStep == 1) {
    uint16_t keys = MenuKeys();
    // Moves the list cursor, which scrolls m_nListTop when it passes the window edge.
    CursorMoveList(&keys, TRUE, &m_nListTop, kSlotListY, kSaveRowHeight, kSlotListX, m_nListRows, kProgressSlotCount,
                   TRUE);
    PlayCursorSE(&keys, CURSORSE_ALL, SYSSE_CURSOR);
    if (MenuDecide()) {
      RequestSystemSound(SYSSE_DECIDE);
      StackPushCopy(1);
      // The confirmation's own record starts on its second row, so a stray decide does not save.
      CurrentMenuState().nRow = 1;
      m_nSubStep = 2;
      return;
    }
    if (MenuCancel()) {
      RequestSystemSound(SYSSE_CANCEL);
      StackPop(1);
      m_nPhase = PHASE_MENU;
      m_nSubStep = 0;
      return;
    }
    DDFillSurface(&g_BackBufferSD, kFadedColour);
    DrawSlotList(&g_BackBufferSD, kSlotListX, kSlotListY, g_SlotList, m_nListTop, m_nListRows);
    const MENUSTATE& cur = CurrentMenuState();
    DrawCursor(cur.nX, cur.nY, 64);
    return;
  }
  // Confirmation of the slot under the list cursor (the record below).
  ConfirmMove(kTextSaveConfirm, kSaveConfirmY);
  const MENUSTATE& cur = CurrentMenuState();
  if (MenuDecide()) {
    if (cur.nRow == 0) {
      // The slot is the row of the list's record below the confirmation, clamped into range.
      const int32_t nSlot = std::clamp(g_MenuState.lpPrevious ? g_MenuState.lpPrevious->nRow : 0, 0,
                                       kProgressSlotCount - 1);
      g_Progress.m_nSaveSlot = nSlot;
      // Plays the saved sound only if the saver reports success; otherwise the refuse sound.
      RequestSystemSound(g_SaveLinks.pfnSaveStorySlot(nSlot) ? kSystemSoundSaved : SYSSE_REFUSE);
    } else {
      RequestSystemSound(SYSSE_DECIDE);
    }
    // Both choices drop the confirmation record and go back to the list, whose record is then on
    // top again.
    StackPop(1);
    m_nSubStep = 1;
    return;
  }
  if (MenuCancel()) {
    RequestSystemSound(SYSSE_CANCEL);
    StackPop(1);
    m_nSubStep = 1;
    return;
  }
  DDFillSurface(&g_BackBufferSD, kFadedColour);
  DrawSlotList(&g_BackBufferSD, kSlotListX, kSlotListY, g_SlotList, m_nListTop, m_nListRows);
  if (g_MenuState.lpPrevious) DrawCursor(kSlotListX, g_MenuState.lpPrevious->nY, 80);
  ConfirmDraw(kTextSaveConfirm, kSaveConfirmY);
}

void cSceneSave::AutoSavePhase() {
  if (m_nSubStep == 0) {
    // Row 0 means on and row 1 means off, so the cursor starts on the current setting.
    CurrentMenuState() = MENUSTATE{0, g_Progress.m_bAutoSave ? 0 : 1, 0, 0};
    // When no slot has been saved yet (−1), step 2 shows only a message, and decide or cancel
    // dismisses it.
    m_nSubStep = g_Progress.m_nSaveSlot == -1 ? 2 : 1;
  }
  const bool bMessage = m_nSubStep == 2;
  if (!bMessage) ConfirmMove(kTextAutoSave, kAutoSaveY);
  const bool bDecide = MenuDecide();
  if (bDecide || MenuCancel()) {
    RequestSystemSound(bDecide ? SYSSE_DECIDE : SYSSE_CANCEL);
    if (bDecide && !bMessage) {
      if (CurrentMenuState().nRow == 0) {
        // Turning auto-save on saves at once to the current slot. The result is not checked.
        g_SaveLinks.pfnSaveStorySlot(g_Progress.m_nSaveSlot);
        g_Progress.m_bAutoSave = 1;
      } else {
        g_Progress.m_bAutoSave = 0;
      }
    }
    // Every way out pops the record pushed by MenuPhase.
    StackPop(1);
    m_nSubStep = 0;
    m_nPhase = PHASE_MENU;
    return;
  }
  DrawSaveScreen();
  if (bMessage) {
    DrawSystemTexts(CalcCenteredTextX(kSaveCentreX, kTextNoSlot, 1, 0), kNoSlotMessageY, kTextNoSlot, 1, 0);
  } else {
    ConfirmDraw(kTextAutoSave, kAutoSaveY);
  }
}

void cSceneSave::MapPhase() {
  m_nSubStep = 0;
  // Leaves at once; the cursor records are discarded by End.
  g_SceneMgr.m_nNextMode = GAMEMODE_WORLDMAP;
  m_nPhase = PHASE_END;
}

void cSceneSave::TitlePhase() {
  if (m_nSubStep == 0) {
    // The cursor starts on the second row, the one that stays on the save screen.
    CurrentMenuState().nRow = 1;
    m_nSubStep = 1;
  }
  ConfirmMove(kTextTitleConfirm, kTitleConfirmY);
  if (MenuDecide()) {
    RequestSystemSound(SYSSE_DECIDE);
    if (CurrentMenuState().nRow == 0) {
      // Leaves without popping, because End resets the cursor stack.
      g_SceneMgr.m_nNextMode = GAMEMODE_TITLE;
      m_nPhase = PHASE_END;
      return;
    }
    StackPop(1);
    m_nSubStep = 0;
    m_nPhase = PHASE_MENU;
    return;
  }
  if (MenuCancel()) {
    RequestSystemSound(SYSSE_CANCEL);
    StackPop(1);
    m_nSubStep = 0;
    m_nPhase = PHASE_MENU;
    return;
  }
  DrawSaveScreen();
  ConfirmDraw(kTextTitleConfirm, kTitleConfirmY);
}

void cSceneSave::End() {
  cSceneManager& m = g_SceneMgr;
  // Returns until the fade-out is done, so the mode switch happens only once the screen is faded.
  if (!MenuFadeOut(m.m_nFadeStep)) return;
  DDFillSurface(&g_BackBufferSD, kFadedColour);
  // The next scene starts from one cursor record, as after every other scene.
  ResetMenuState();
  // Marks the save screen as the previous mode before switching to the stored next mode.
  m.m_nPrevMode = GAMEMODE_SAVE;
  m.m_nMode = m.m_nNextMode;
}

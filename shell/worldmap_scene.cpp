/*
 * Runs the story world map as a phase machine: the constructor fills m_apfnPhase, Begin fades in
 * and may send the player straight into an uncleared stage, WalkPhase moves the player one cell
 * per frame and reacts to enter events, ConfirmPhase asks whether to challenge the stage, and End
 * fades out and switches the game mode to m_nNextMode. Map cells, kinds and events come from
 * g_WorldMap. Position, facing, flags, variables and scores live in g_Progress, which the phases
 * read and write so that leaving and returning resumes in place. FindMapEvent chooses the one live
 * action of a cell, and the phases reach it through m_pEvent. The map view and the ranking panel
 * are cached surfaces, redrawn when the view origin moves, the shown data changes or a surface is
 * lost.
 */
#include "shell/worldmap_scene.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/message_box.h"
#include "base/report.h"
#include "flow/value_ops.h"
#include "media/graphics/font.h"
#include "platform/messages.h"
#include "platform/text_cp932.h"
#include "records/progress.h"
#include "records/ranking.h"
#include "records/ranking_file.h"
#include "records/stage.h"
#include "records/stage_loading.h"
#include "records/story_slot.h"
#include "records/system.h"
#include "records/system_queries.h"
#include "records/world_map.h"
#include "shell/main_window.h"
#include "shell/player_input.h"
#include "shell/ranking_display.h"
#include "shell/scene_manager.h"
#include "shell/startup.h"

namespace {

// Phase numbers index m_apfnPhase; the constructor fills slots 0 to 3 only.
enum : int32_t {
  PHASE_BEGIN = 0,
  PHASE_WALK = 1,
  PHASE_CONFIRM = 2,
  PHASE_END = 3,
  // After a fault close: an empty slot, so nothing more runs (no second
  // box, no walk onto the same event) in the frames the game thread may
  // still make before the window takes the close.
  PHASE_CLOSING = 4,
};

// Directions of the facing, and the player's picture for each in
// "bmp\Accessory.bmp" (the second walking picture 32 pixels right).
enum : int32_t { FACING_DOWN = 0, FACING_UP = 1, FACING_LEFT = 2, FACING_RIGHT = 3 };
// Rows follow the FACING_ values, each the {x, y} of the first walking picture; DrawMapFrame
// clamps the facing to 0..3 before indexing.
constexpr int32_t kFacingPicture[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};

constexpr int kInfoFont = 1;  // the second system font
constexpr int32_t kStoryTextScore = 2;
constexpr int32_t kStoryTextConfirm = 10;  // "ステージに挑む", "やっぱりやめる"
constexpr int32_t kSystemSoundToggle = 6;
constexpr int32_t kSystemSoundLeave = 4;  // the map left for the save screen
constexpr int32_t kConfirmChallenge = 0;

// Posts the error close to the main window; the caller keeps running this frame, which is why
// Begin also moves to PHASE_CLOSING.
void CloseOnFault() { PostCloseOnError(g_hWndMain); }

// Default stage loader of g_WorldMapLinks, filling g_StageCopy from the named stage.
BOOL LoadStageCopy(const std::string& name) { return LoadStage(name, 1, &g_StageCopy); }

// A flag or variable number from the map file reads 0 outside the lists.
uint32_t FlagAt(int32_t n) {
  const cVector<uint32_t>& v = g_Progress.m_vFlag;
  return n >= 0 && static_cast<size_t>(n) < v.size() ? v[static_cast<size_t>(n)] : 0;
}
int32_t VarAt(int32_t n) {
  const cVector<int32_t>& v = g_Progress.m_vVar;
  return n >= 0 && static_cast<size_t>(n) < v.size() ? v[static_cast<size_t>(n)] : 0;
}

// The cell kind of (x, y); null outside the map or for a kind the table lacks.
const cEdWorld* CellKind(int x, int y) {
  cEdWorldMap& w = g_WorldMap;
  // Negative coordinates reach here from a view origin left of or above the map.
  if (x < 0 || y < 0 || x >= w.m_nWidth || y >= w.m_nHeight) return nullptr;
  // Reading the map makes its grid hold every row of the pitch.
  const int32_t n = w.CellAt(x, y);
  // A cell number outside the kind table yields null, so callers treat the cell as undrawn and
  // open.
  if (n < 0 || static_cast<size_t>(n) >= w.m_vWorld.size()) return nullptr;
  return &w.m_vWorld[static_cast<size_t>(n)];
}

// Null only when the switch list is empty; a non-empty list is read at PLAYKIND_STORY.
const cEdRankingSwitch* StoryRanking() {
  const cVector<cEdRankingSwitch>& v = g_System.m_vecRankingSwitch;
  return v.empty() ? nullptr : &v[PLAYKIND_STORY];
}
bool StoryRanks() {
  const cEdRankingSwitch* r = StoryRanking();
  return r && r->m_bOn;
}

// An empty per-kind list reads 0, so a missing setting counts as off or zero.
uint32_t StoryValue(const cVector<uint32_t>& v) { return v.empty() ? 0 : v[PLAYKIND_STORY]; }

void ShowStageLoadFailure(const std::string& name) {
  std::string text;
  FormatString(text, Sjis("ステージファイル %s が読み込めません！").c_str(), name.c_str());
  ErrorBox(text);
}

// snprintf returns the characters written, the sign included: 120 gives 3, -5 gives 2.
int DecimalDigits(int32_t n) {
  char sz[16];
  return std::snprintf(sz, sizeof sz, "%d", n);
}

}  // namespace

// Init, Begin and ConfirmPhase reach stage loading and slot saving only through g_WorldMapLinks,
// which starts from these defaults.
WORLDMAPLINKS DefaultWorldMapLinks() { return WORLDMAPLINKS{&LoadStageCopy, &SaveStorySlot}; }
WORLDMAPLINKS g_WorldMapLinks = DefaultWorldMapLinks();

// Returns the first action of the cell's entry whose conditions all hold, so list order sets
// priority, and a zero flag or variable number means that condition is absent. Example: actions
// [needs flag 5, unset] then [no conditions] yield the second; a cell with no entry yields null.
const cEdWorldAction* FindMapEvent(int x, int y) {
  cEdWorldEvent* pEntry = g_WorldMap.FindEntry(x, y);
  if (!pEntry) return nullptr;
  for (const cEdWorldAction& e : pEntry->m_vAction) {
    if (e.m_nNeedFlag != 0 && !FlagAt(e.m_nNeedFlag)) continue;
    // CompareByOp applies operator code m_nCompare to the variable's value and m_nCompareValue; an
    // out-of-range variable number compares as 0.
    if (e.m_nVarNo != 0 && !CompareByOp(VarAt(e.m_nVarNo), e.m_nCompareValue, e.m_nCompare)) continue;
    // The total comes from MapTotalScore, which Init stores before the first lookup.
    if (g_Progress.m_nTotalScore < e.m_nScoreNeed) continue;
    return &e;
  }
  return nullptr;
}

// Passed when the map data marks it so or when its pass flag is set in progress.
bool MapEventPassed(const cEdWorldAction& e) { return e.m_bPassed || FlagAt(e.m_nPassFlag); }

// A cell holding a live event is never blocked here; off-map cells and unknown kinds count as
// open, since CellKind gives null.
bool MapCellBlocked(int x, int y) {
  if (FindMapEvent(x, y)) return false;
  const cEdWorld* k = CellKind(x, y);
  return k && k->m_bBlock;
}

// Prepares g_Progress for the stage: name, clear flag, area 1 and the event's number. Without
// carried lives the story start value is used; with them, a nonzero story infinite setting gives
// kUnlimitedLives, otherwise current lives plus one, e.g. 3 left gives 4.
void EnterMapStage(const cEdWorldAction& e) {
  cEdProgress& p = g_Progress;
  SetProgressStageName(p, e.m_strStage.str());
  p.m_nClearFlag = e.m_nPassFlag;
  p.m_nArea = 1;
  p.m_nMapEvent = MapEventNumber(e);
  if (!g_System.m_bCarryLives) {
    p.m_nLivesStart = static_cast<int32_t>(StoryValue(g_System.m_vecStartLives));
  } else {
    p.m_nLivesStart = StoryValue(g_System.m_vecInfiniteLives) ? kUnlimitedLives : p.m_nLives + 1;
  }
}

int32_t MapTotalScore() {
  // Each stage counts once, however many events name it.
  std::vector<std::string> names;
  // A scratch progress gives each name the form SetProgressStageName stores, without touching
  // g_Progress's own stage name.
  cEdProgress tmp;
  for (const cEdWorldEvent& entry : g_WorldMap.m_vEvent)
    for (const cEdWorldAction& e : entry.m_vAction) {
      if (e.m_strStage.empty()) continue;
      SetProgressStageName(tmp, e.m_strStage.str());
      if (std::find(names.begin(), names.end(), tmp.m_strStage) == names.end()) names.push_back(tmp.m_strStage);
    }
  // Summed in 64 bits and capped at INT32_MAX, so many large stage scores cannot wrap the int32_t
  // total.
  int64_t nSum = 0;
  for (const cEdPlayRecEntryB& s : g_Progress.m_vStageScore)
    if (std::find(names.begin(), names.end(), s.m_strName) != names.end()) nSum += s.m_nValue;
  return static_cast<int32_t>(std::min<int64_t>(nSum, INT32_MAX));
}

// ---- cSceneWorldMap ------------------------------------------------------------

cSceneWorldMap::cSceneWorldMap() {
  m_apfnPhase[PHASE_BEGIN] = static_cast<PHASEPROC>(&cSceneWorldMap::Begin);
  m_apfnPhase[PHASE_WALK] = static_cast<PHASEPROC>(&cSceneWorldMap::WalkPhase);
  m_apfnPhase[PHASE_CONFIRM] = static_cast<PHASEPROC>(&cSceneWorldMap::ConfirmPhase);
  m_apfnPhase[PHASE_END] = static_cast<PHASEPROC>(&cSceneWorldMap::End);
}

// Frees the ranking panel surface that Init added to m_vSurface.
cSceneWorldMap::~cSceneWorldMap() { DDReleaseSurfaceVector(m_vSurface); }

// Only MAPEVENT_ENTER events show stage info and lead to a stage.
bool cSceneWorldMap::CurrentEventEnterable() const { return m_pEvent && m_pEvent->m_nKind == MAPEVENT_ENTER; }

// Order matters here: the back picture name is set before the surfaces load, the total score is
// computed before LookUpCell because FindMapEvent compares against it, and the panel surface
// exists before DrawRankingPanel, which does nothing without it.
void cSceneWorldMap::Init() {
  cSceneManager& m = g_SceneMgr;
  SendMessage(g_hWndMain, UM_PLAYBGM, 1, 0);

  DDDISPLAYSETTINGS& d = g_DDDisplay;
  // The map's own back picture replaces that entry's file name, only when the table has the entry
  // and the map names a picture.
  if (d.lpInfoTable && MAPSURFACE_BACK < d.nInfoCount && !g_WorldMap.m_strBackPicture.empty())
    d.lpInfoTable[MAPSURFACE_BACK].szFileName = g_WorldMap.m_strBackPicture;
  static const int s_anSurface[] = {MAPSURFACE_BACK, MAPSURFACE_CHIP, MAPSURFACE_EVENT,
                                    MAPSURFACE_ACCESSORY, MAPSURFACE_WINDOW, MAPSURFACE_VIEW};
  // A failed load posts the close, yet Init goes on with the rest of its setup this frame.
  if (!DDLoadSurfaceList(g_aStageSurface, s_anSurface, 6)) CloseOnFault();

  ResetMenuState();
  g_Progress.m_nTotalScore = MapTotalScore();

  MENUSTATE& cur = CurrentMenuState();
  cur.nCol = g_Progress.m_nMapX;
  cur.nRow = g_Progress.m_nMapY;
  cur.nX = kMapPlayerX;
  cur.nY = kMapPlayerY;
  LookUpCell();
  // ConfirmPhase returns the player to this state when a challenge of an unpassed event is turned
  // down.
  m_StartState = cur;
  m_nFacingAtInit = g_Progress.m_nFacing;
  // The view's top-left cell, chosen so the player's cell falls at kMapOriginCol, kMapOriginRow of
  // the view, on the fixed player spot.
  m_nOriginX = m_nCellX - kMapOriginCol;
  m_nOriginY = m_nCellY - kMapOriginRow;

  if (!DDAddSurface(m_vSurface, m_vSurfaceInfo, kMapRankingWidth, kMapRankingHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT,
                    nullptr))
    CloseOnFault();
  DrawRankingPanel();
  DrawMapView();

  if (CurrentEventEnterable()) {
    ShowMapEventInfo();
    // Remembered so WalkPhase does not redraw the info for the same cell.
    m_nShownX = m_nCellX;
    m_nShownY = m_nCellY;
  }
  // Autosaves only after coming back from a stage and only with a nonnegative save slot.
  if (g_Progress.m_bAutoSave && m.m_nPrevMode == GAMEMODE_STAGE && g_Progress.m_nSaveSlot >= 0)
    g_WorldMapLinks.pfnSaveStorySlot(g_Progress.m_nSaveSlot);
  m_nSubStep = 0;
}

void cSceneWorldMap::LookUpCell() {
  const MENUSTATE& cur = CurrentMenuState();
  m_nCellX = cur.nCol;
  m_nCellY = cur.nRow;
  // m_pEvent points into g_WorldMap's action lists and is null where no action's conditions hold.
  m_pEvent = FindMapEvent(m_nCellX, m_nCellY);
}

// Sets g_Progress's stage name to the event's stage, which FindStageScore and the ranking load
// then use; rankings reload only when the scene manager has them on.
void cSceneWorldMap::ShowMapEventInfo() {
  if (!m_pEvent) return;
  SetProgressStageName(g_Progress, m_pEvent->m_strStage.str());
  m_nHighScore = FindStageScore(g_Progress.m_strStage);
  if (g_SceneMgr.m_bRankingOn) {
    LoadUserDataRecord(g_RankingSet, g_SceneMgr.m_nPlayKind, g_Progress.m_strStage);
    NextRankingGenre(g_Progress, PLAYKIND_STORY, 0);
    DrawRankingPanel();
  }
}

// Repeats each frame until MenuFadeIn reports done, then decides where the player starts walking.
void cSceneWorldMap::Begin() {
  cSceneManager& m = g_SceneMgr;
  if (g_DDDisplay.nBpp == 8) DrawMapView();
  DrawMapFrame(true);
  if (!MenuFadeIn(m.m_nFadeStep)) return;
  m_nPhase = PHASE_WALK;
  if (!CurrentEventEnterable()) return;
  cEdProgress& p = g_Progress;
  // Arriving fresh on an uncleared enter event starts its stage at once without the confirm menu,
  // unless the map came from the save screen.
  if (!p.m_bLeftStage) {
    if (m.m_nPrevMode == GAMEMODE_SAVE || MapEventPassed(*m_pEvent)) return;
    if (!g_WorldMapLinks.pfnLoadStage(m_pEvent->m_strStage.str())) {
      ShowStageLoadFailure(m_pEvent->m_strStage.str());
      CloseOnFault();
      m_nPhase = PHASE_CLOSING;
      return;
    }
    p.m_nMapX = m_nCellX;
    p.m_nMapY = m_nCellY;
    EnterMapStage(*m_pEvent);
    // The previous cell is set to the event cell itself, which the return path below reads back
    // into the cursor.
    p.m_nPrevMapX = m_nCellX;
    p.m_nPrevMapY = m_nCellY;
    m.m_nNextMode = GAMEMODE_STAGE;
    m_nPhase = PHASE_END;
    return;
  }
  // Cleared here so the next arrival on the map is treated as fresh.
  p.m_bLeftStage = 0;
  if (MapEventPassed(*m_pEvent)) return;
  // Left without clearing: back onto the cell the player came from, which
  // a damaged file may place off the map.
  MENUSTATE& cur = CurrentMenuState();
  // std::max keeps the upper bound at least 0 for a zero-sized map, as std::clamp needs lo <= hi.
  cur.nCol = std::clamp(p.m_nPrevMapX, 0, std::max(0, g_WorldMap.m_nWidth - 1));
  cur.nRow = std::clamp(p.m_nPrevMapY, 0, std::max(0, g_WorldMap.m_nHeight - 1));
  p.m_nMapX = cur.nCol;
  p.m_nMapY = cur.nRow;
  LookUpCell();
  m_StartState = cur;
  m_nOriginX = m_nCellX - kMapOriginCol;
  m_nOriginY = m_nCellY - kMapOriginRow;
  DrawMapView();
}

// Takes one direction per frame, in the order left, right, up, down, and clamps to the map edge; a
// blocked target puts the cursor back and leaves the facing unchanged.
void cSceneWorldMap::WalkPhase() {
  cSceneManager& m = g_SceneMgr;
  cEdProgress& p = g_Progress;
  uint16_t keys = MenuKeys();
  MENUSTATE& cur = CurrentMenuState();
  if (keys & (INPUT_LEFT | INPUT_RIGHT | INPUT_UP | INPUT_DOWN)) {
    // Recorded before the move, even one that is refused.
    p.m_nPrevMapX = m_nCellX;
    p.m_nPrevMapY = m_nCellY;
    const MENUSTATE saved = cur;
    int32_t nFacing = p.m_nFacing;
    if (keys & INPUT_LEFT) {
      cur.nCol = std::max(0, cur.nCol - 1);
      nFacing = FACING_LEFT;
    } else if (keys & INPUT_RIGHT) {
      cur.nCol = std::min(g_WorldMap.m_nWidth - 1, cur.nCol + 1);
      nFacing = FACING_RIGHT;
    } else if (keys & INPUT_UP) {
      cur.nRow = std::max(0, cur.nRow - 1);
      nFacing = FACING_UP;
    } else {
      cur.nRow = std::min(g_WorldMap.m_nHeight - 1, cur.nRow + 1);
      nFacing = FACING_DOWN;
    }
    const cEdWorldAction* e = FindMapEvent(cur.nCol, cur.nRow);
    // An event of kind MAPEVENT_BLOCK stops the step; without an event the cell kind decides.
    if ((e && e->m_nKind == MAPEVENT_BLOCK) || (!e && MapCellBlocked(cur.nCol, cur.nRow))) {
      cur = saved;
    } else {
      p.m_nFacing = nFacing;
      // The view scrolls with every step to keep the player's cell on the fixed spot; at a clamped
      // edge the origin is unchanged and nothing is redrawn.
      const int32_t ox = cur.nCol - kMapOriginCol, oy = cur.nRow - kMapOriginRow;
      if (ox != m_nOriginX || oy != m_nOriginY) {
        m_nOriginX = ox;
        m_nOriginY = oy;
        DrawMapView();
      }
    }
  }
  // The cursor's pixel position is pinned to the player's spot every frame.
  cur.nX = kMapPlayerX;
  cur.nY = kMapPlayerY;
  PlayCursorSE(&keys, CURSORSE_ALL, SYSSE_CURSOR);

  LookUpCell();
  if (CurrentEventEnterable()) {
    // Info redraws only on reaching a different enter cell; ConfirmPhase sets the shown position
    // to -1 to force it.
    if (m_nCellX != m_nShownX || m_nCellY != m_nShownY) {
      ShowMapEventInfo();
      m_nShownX = m_nCellX;
      m_nShownY = m_nCellY;
    }
    const bool bPassed = MapEventPassed(*m_pEvent);
    // Closed means the pass flag is set and the event does not allow re-entry. An unpassed event
    // opens the confirm menu as soon as it is stood on, a passed one only on decide and only when
    // not closed; e.g. m_bPassed with the flag unset stays enterable.
    const bool bClosed = !m_pEvent->m_bReEnter && FlagAt(m_pEvent->m_nPassFlag);
    if (!bPassed || (MenuDecide() && !bClosed)) {
      p.m_nMapX = m_nCellX;
      p.m_nMapY = m_nCellY;
      // Pairs with StackPop(1) in ConfirmPhase.
      StackPushCopy(1);
      m_nSubStep = 0;
      m_nPhase = PHASE_CONFIRM;
      return;
    }
  }
  RankingButtons();
  // Cancel stores the cell and heads for the save screen through End.
  if (MenuCancel()) {
    RequestSystemSound(kSystemSoundLeave);
    p.m_nMapX = m_nCellX;
    p.m_nMapY = m_nCellY;
    m.m_nNextMode = GAMEMODE_SAVE;
    m_nPhase = PHASE_END;
    return;
  }
  DrawMapFrame(true);
}

void cSceneWorldMap::ConfirmPhase() {
  cSceneManager& m = g_SceneMgr;
  // Sub-step 0 runs once on entry: the stage loads before the question, so a failed load shows its
  // error at once and the challenge row then does nothing.
  if (m_nSubStep == 0) {
    RequestSystemSound(SYSSE_DECIDE);
    m_bStageLoaded = m_pEvent && g_WorldMapLinks.pfnLoadStage(m_pEvent->m_strStage.str());
    if (!m_bStageLoaded && m_pEvent) ShowStageLoadFailure(m_pEvent->m_strStage.str());
    // The cursor starts on row 1, away from kConfirmChallenge.
    CurrentMenuState().nRow = 1;
    m_nSubStep = 1;
  }
  const int32_t x = CalcCenteredTextX(kMapInfoCentreX, kStoryTextConfirm, 2, 1);
  uint16_t keys = MenuKeys();
  CursorMoveGrid(&keys, x, kMapConfirmY, 0, 16, 1, 2);
  PlayCursorSE(&keys, CURSORSE_VERTICAL, SYSSE_CURSOR);
  MENUSTATE& cur = CurrentMenuState();

  const bool bDecide = MenuDecide();
  // Challenge needs row kConfirmChallenge, a loaded stage and an event; any other decide falls
  // through to the return below.
  if (bDecide && cur.nRow == kConfirmChallenge && m_bStageLoaded && m_pEvent) {
    RequestSystemSound(SYSSE_DECIDE);
    // Facing goes back to the value Init read from progress before the stage starts.
    g_Progress.m_nFacing = m_nFacingAtInit;
    EnterMapStage(*m_pEvent);
    m_nSubStep = 0;
    m.m_nNextMode = GAMEMODE_STAGE;
    m_nPhase = PHASE_END;
    return;
  }
  if (bDecide || MenuCancel()) {
    RequestSystemSound(bDecide ? SYSSE_DECIDE : SYSSE_CANCEL);
    StackPop(1);
    // Only an unpassed event sends the player back; after a passed one the player stays on its
    // cell.
    if (m_pEvent && !MapEventPassed(*m_pEvent)) {
      // Back where the scene started, so the event does not ask again at once.
      CurrentMenuState() = m_StartState;
      g_Progress.m_nMapX = m_StartState.nCol;
      g_Progress.m_nMapY = m_StartState.nRow;
      LookUpCell();
      // No cell lies at -1, so WalkPhase redraws the info on the next enter cell.
      m_nShownX = m_nShownY = -1;
      const int32_t ox = m_nCellX - kMapOriginCol, oy = m_nCellY - kMapOriginRow;
      if (ox != m_nOriginX || oy != m_nOriginY) {
        m_nOriginX = ox;
        m_nOriginY = oy;
        DrawMapView();
      }
    }
    m_nSubStep = 0;
    m_nPhase = PHASE_WALK;
    return;
  }
  RankingButtons();
  DrawMapFrame(true);
  DrawSystemTexts(x, kMapConfirmY, kStoryTextConfirm, 2, 1);
  DDBltFast(&g_BackBufferSD, cur.nX, cur.nY, 16, 16, &g_aStageSurface[MAPSURFACE_ACCESSORY], 64, 0, 1);
}

// The ranking button toggles the panel only while story rankings are on and forces it off
// otherwise; the genre button cycles only with more than one story genre. The panel is redrawn
// once even when both are pressed.
void cSceneWorldMap::RankingButtons() {
  const uint16_t wPressed = RankingKeysPressed();
  bool bRedraw = false;
  if (wPressed & MENUBUTTON_RANKING) {
    if (StoryRanks()) {
      RequestSystemSound(kSystemSoundToggle);
      g_Progress.m_bMapRanking = !g_Progress.m_bMapRanking;
    } else {
      g_Progress.m_bMapRanking = 0;
    }
    bRedraw = true;
  }
  if ((wPressed & MENUBUTTON_GENRE) && StoryRanks() && CountSystemEntryFlags(PLAYKIND_STORY) > 1) {
    RequestSystemSound(kSystemSoundToggle);
    NextRankingGenre(g_Progress, PLAYKIND_STORY, 1);
    bRedraw = true;
  }
  if (bRedraw) DrawRankingPanel();
}

// Draws without the info each frame until MenuFadeOut reports done, then clears the back buffer
// and hands over to m_nNextMode, recording the map as the previous mode.
void cSceneWorldMap::End() {
  cSceneManager& m = g_SceneMgr;
  DrawMapFrame(false);
  if (!MenuFadeOut(m.m_nFadeStep)) return;
  DDFillSurface(&g_BackBufferSD, kFadedColour);
  ResetMenuState();
  m.m_nPrevMode = GAMEMODE_WORLDMAP;
  m.m_nMode = m.m_nNextMode;
}

void cSceneWorldMap::DrawRankingPanel() {
  // Nothing to draw into before Init adds the surface.
  if (m_vSurface.empty()) return;
  DDSURFACEDATA* lpSD = &m_vSurface.front();
  // The table's box and frame cover the whole panel.
  DDFillSurface(lpSD, 0);
  DrawRankingOf(g_RankingSet, lpSD, 0, 0, g_Progress.m_nRankGenre, -1);
  // Cleared so DrawMapFrame does not redraw a panel it sees as lost.
  lpSD->bLost = 0;
}

// Rebuilds the cached view from the origin cell: background colour, back picture, chips, then each
// entry's live event on top.
void cSceneWorldMap::DrawMapView() {
  DDSURFACEDATA* lpView = &g_aStageSurface[MAPSURFACE_VIEW];
  const cEdWorldMap& w = g_WorldMap;
  const int32_t ox = m_nOriginX, oy = m_nOriginY;
  DDFillSurface(lpView, static_cast<DWORD>(w.m_nBackColor));
  if (w.m_bBackPicture) {
    // A negative origin shifts where the picture lands instead of where it is read from, e.g. ox =
    // -2 puts it two cells right with sx = 0.
    const int32_t dx = ox < 0 ? -ox * kMapCell : 0, dy = oy < 0 ? -oy * kMapCell : 0;
    const int32_t sx = ox < 0 ? 0 : ox * kMapCell, sy = oy < 0 ? 0 : oy * kMapCell;
    DDBltFast(lpView, dx, dy, 640 - dx, 480 - dy, &g_aStageSurface[MAPSURFACE_BACK], sx, sy, 0);
  }
  DDSURFACEDATA* lpChip = &g_aStageSurface[MAPSURFACE_CHIP];
  for (int32_t r = 0; r < kMapViewRows; ++r)
    for (int32_t c = 0; c < kMapViewCols; ++c) {
      const cEdWorld* k = CellKind(ox + c, oy + r);
      if (!k || k->m_nIndex < 0) continue;
      const int32_t n = k->m_nIndex;
      // A chip number of the map file past the picture has nothing to draw,
      // and its pixel row would not fit an int.
      const int64_t sy = int64_t{n / 5} * kMapCell;
      if (sy >= lpChip->nHeight) continue;
      // Chips sit five per row in the chip picture: n = 7 reads column 2, row 1.
      DDBltFast(lpView, c * kMapCell, r * kMapCell, kMapCell, kMapCell, lpChip, (n % 5) * kMapCell,
                static_cast<int32_t>(sy), 1);
    }
  DDSURFACEDATA* lpEvent = &g_aStageSurface[MAPSURFACE_EVENT];
  for (const cEdWorldEvent& entry : w.m_vEvent) {
    // Each entry shows only the action FindMapEvent picks now; an entry with none draws nothing.
    const cEdWorldAction* e = FindMapEvent(entry.m_nX, entry.m_nY);
    if (!e || e->m_nKind < 0) continue;
    // Likewise an event kind past the event picture.
    const int64_t sy = int64_t{e->m_nKind} * kMapCell;
    if (sy >= lpEvent->nHeight) continue;
    // A set pass flag takes the picture one cell right, in the same row for its kind.
    const int32_t sx = FlagAt(e->m_nPassFlag) ? kMapCell : 0;
    // An event far left of or above the map (a negative position) is off
    // the view, and its pixel position would not fit an int.
    const int64_t dx = (int64_t{entry.m_nX} - ox) * kMapCell, dy = (int64_t{entry.m_nY} - oy) * kMapCell;
    // Skips an event wholly outside the view; one partly at the edge is still drawn.
    if (dx <= -kMapCell || dy <= -kMapCell || dx >= 640 || dy >= 480) continue;
    DDBltFast(lpView, static_cast<int32_t>(dx), static_cast<int32_t>(dy), kMapCell, kMapCell, lpEvent, sx,
              static_cast<int32_t>(sy), 1);
  }
  lpView->bLost = 0;
}

// Copies the cached view, then draws the walking player, the lives box and, with bInfo and an
// enter event, the ranking panel, stage text and high score.
void cSceneWorldMap::DrawMapFrame(bool bInfo) {
  DDSURFACEDATA* lpView = &g_aStageSurface[MAPSURFACE_VIEW];
  if (lpView->bLost) DrawMapView();
  DDBltFast(&g_BackBufferSD, 0, 0, 640, 480, lpView, 0, 0, 0);

  // Walk frames run 1 to kMapWalkCycle; the second half shows the second walking picture.
  if (++m_nWalkFrame > kMapWalkCycle) m_nWalkFrame = 1;
  // Clamped so a facing from saved progress outside 0..3 cannot index past kFacingPicture.
  const int32_t nFacing = std::clamp(g_Progress.m_nFacing, 0, 3);
  const int32_t nStep = m_nWalkFrame > kMapWalkCycle / 2 ? kMapCell : 0;
  DDBltFast(&g_BackBufferSD, kMapPlayerX, kMapPlayerY, kMapCell, kMapCell, &g_aStageSurface[MAPSURFACE_ACCESSORY],
            kFacingPicture[nFacing][0] + nStep, kFacingPicture[nFacing][1], 1);

  cFont& font = g_Fonts[kInfoFont];
  if (g_System.m_bMapShowLives) {
    const int32_t nLives = g_Progress.m_nLives;
    const bool bInfinite = nLives == kUnlimitedLives;
    // One 16-pixel column for the icon plus one per digit: 12 lives gives 48 wide at x = 573;
    // unlimited lives take one column for the symbol.
    const int32_t nWidth = 16 * ((bInfinite ? 1 : DecimalDigits(nLives)) + 1);
    const int32_t x = 621 - nWidth;
    font.DrawBox(&g_BackBufferSD, x, 17, nWidth, 20);
    DDBltFast(&g_BackBufferSD, x, 19, 16, 16, &g_aStageSurface[MAPSURFACE_ACCESSORY], 0, 48, 1);
    if (bInfinite)
      font.DrawText(&g_BackBufferSD, x + 16, 19, Sjis("∞").c_str(), 1);
    else
      font.DrawTextf(&g_BackBufferSD, x + 16, 19, "%d", nLives);
  }
  if (!bInfo || !CurrentEventEnterable()) return;

  if (StoryRanks() && g_Progress.m_bMapRanking && !m_vSurface.empty()) {
    DDSURFACEDATA* lpPanel = &m_vSurface.front();
    if (lpPanel->bLost) DrawRankingPanel();
    DDBltFast(&g_BackBufferSD, kMapRankingX, kMapRankingY, lpPanel->nWidth, lpPanel->nHeight, lpPanel, 0, 0, 0);
  }
  const bool bScore = g_System.m_bMapShowScore && m_nHighScore > 0;
  // The text moves 20 pixels up to leave room for the score line below it.
  const int32_t y = bScore ? 184 : 204;
  const std::string text = m_pEvent->m_strText.str();
  if (!text.empty()) {
    int w = 0, h = 0;
    font.MeasureText(text.c_str(), &w, &h);
    font.DrawTextRect(&g_BackBufferSD, kMapInfoCentreX - w / 2, y, 0, 0, text.c_str(), 0);
  }
  if (bScore) {
    const cVector<std::string>& t = g_System.m_vecText;
    // A missing system text gives an empty label, leaving only the number.
    const std::string label = static_cast<size_t>(kStoryTextScore) < t.size() ? t[kStoryTextScore] : std::string();
    char sz[16];
    std::snprintf(sz, sizeof sz, "%u", m_nHighScore);
    const std::string line = label + sz;
    int w = 0, h = 0;
    font.MeasureText(line.c_str(), &w, &h);
    font.DrawTextRect(&g_BackBufferSD, kMapInfoCentreX - w / 2, y + 20, 0, 0, line.c_str(), 0);
  }
}

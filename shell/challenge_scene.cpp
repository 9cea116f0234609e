/*
 * Runs the challenge menu as three phases held in m_apfnPhase and picked by m_nPhase: a fade-in,
 * the course list, and a fade-out that hands over the next mode. The file also loads the challenge
 * progress file and resets progress on a first visit. Init restores the row and list top kept in
 * g_SceneMgr, counts the courses and selects the row's course, so its name and ranking are in
 * g_Progress before the first draw. CoursePhase recounts on every frame and redraws only on a move
 * or a ranking button. On Decide it loads the course through g_ChallengeLinks, fills g_Progress
 * for the stage run and stores the row and top back in g_SceneMgr.
 */
#include "shell/challenge_scene.h"

#include <algorithm>
#include <cstdio>

#include "base/message_box.h"
#include "base/report.h"
#include "media/graphics/font.h"
#include "platform/messages.h"
#include "platform/text_cp932.h"
#include "records/progress.h"
#include "records/ranking.h"
#include "records/ranking_file.h"
#include "records/stage.h"
#include "records/stage_loading.h"
#include "records/system.h"
#include "records/system_queries.h"
#include "shell/main_window.h"
#include "shell/player_input.h"
#include "shell/ranking_display.h"
#include "shell/scene_manager.h"
#include "shell/startup.h"
#include "shell/title_scene.h"

namespace {

// Indices into m_apfnPhase; the constructor binds each one to its method.
enum : int32_t {
  PHASE_BEGIN = 0,
  PHASE_COURSES = 1,
  PHASE_END = 2,
};

constexpr WPARAM kChallengeMusic = 2;
constexpr int kRowFont = 1;
constexpr int kLabelFont = 2;
constexpr DWORD kTextDrawMode = 1;
constexpr int kRankingSound = 6;
const char* const kChallengePath = "user_data\\challenge\\Challenge.dat";

void CloseOnFault() { PostCloseOnError(g_hWndMain); }

// The path handed back is the one g_Stage records after the load, not the requested name, so the
// caller stores whatever file was actually loaded.
BOOL LoadCourseStage(const std::string& name, std::string& loadedPath) {
  if (!LoadStage(name, 1, &g_StageCopy)) return FALSE;
  loadedPath = g_Stage.m_strFilePath;
  return TRUE;
}

// By their use in DrawScreen, entries 0, 3 and 4 are the course label prefix, the high-score
// heading and the total-score prefix.
const std::string& SystemText(int n) { return g_System.m_vecText.CheckedAt(n); }

int32_t RankingFlag() {
  return static_cast<int32_t>(g_System.m_vecRankingSwitch.CheckedAt(PLAYKIND_CHALLENGE).m_bOn);
}

// With limited lives the current count starts one below the start count, so a start of 3 gives
// m_nLives 2.
void SetChallengeLives(cEdProgress& p) {
  if (g_System.m_vecInfiniteLives.CheckedAt(PLAYKIND_CHALLENGE)) {
    p.m_nLivesStart = p.m_nLives = kUnlimitedLives;
  } else {
    p.m_nLivesStart = static_cast<int32_t>(g_System.m_vecStartLives.CheckedAt(PLAYKIND_CHALLENGE));
    p.m_nLives = p.m_nLivesStart - 1;
  }
}

}  // namespace

CHALLENGELINKS DefaultChallengeLinks() { return CHALLENGELINKS{&LoadCourseStage}; }
CHALLENGELINKS g_ChallengeLinks = DefaultChallengeLinks();

// %02d only pads, it never truncates, so course 123 gives "data\stg4\c123-1.stg4".
std::string CourseFileName(int nCourse) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%02d-1.%s", "data\\stg4\\c", nCourse, "stg4");
  return buf;
}

int32_t ChallengeCourseCount() {
  // A count of 0 or less, such as no course opened yet, is raised to 1.
  const int32_t n = g_System.m_bChallengeLimitOn ? ChallengeCourseLimit() : g_Progress.m_nChallengeOpen;
  return std::max<int32_t>(n, 1);
}

void SelectCourse(int nCourse) {
  SetProgressStageName(g_Progress, CourseFileName(nCourse));
  if (g_SceneMgr.m_bRankingOn) LoadUserDataRecord(g_RankingSet, PLAYKIND_CHALLENGE, g_Progress.m_strStage);
}

BOOL LoadChallenge() {
  // The file is read into a copy, so a missing or damaged file leaves g_Progress as it was. With
  // infinite lives both counts become kUnlimitedLives. Otherwise a file whose current lives are
  // unlimited gets the play kind's start lives instead.
  cEdProgress p = g_Progress;
  if (!p.LoadFromFile(kChallengePath)) return 0;
  if (g_System.m_vecInfiniteLives.CheckedAt(PLAYKIND_CHALLENGE)) {
    p.m_nLivesStart = p.m_nLives = kUnlimitedLives;
  } else if (p.m_nLives == kUnlimitedLives) {
    p.m_nLives = static_cast<int32_t>(g_System.m_vecStartLives.CheckedAt(PLAYKIND_CHALLENGE));
  }
  g_Progress = p;
  return 1;
}

void StartChallenge() {
  if (LoadChallenge()) return;
  // A first visit: one fresh pair for each course of the project, so that
  // the first course cleared has its pair to mark.
  ProgressReset(g_Progress);
  g_Progress.m_vChallenge.resize(static_cast<size_t>(ChallengeCourseLimit()));
}

// ---- cSceneChallenge --------------------------------------------------------------

cSceneChallenge::cSceneChallenge() {
  m_apfnPhase[PHASE_BEGIN] = static_cast<PHASEPROC>(&cSceneChallenge::Begin);
  m_apfnPhase[PHASE_COURSES] = static_cast<PHASEPROC>(&cSceneChallenge::CoursePhase);
  m_apfnPhase[PHASE_END] = static_cast<PHASEPROC>(&cSceneChallenge::End);
}

// Worked example: 14 courses with a top of 6 give min(8, 10) = 8 rows; with a top of 0 the cap
// gives 10 rows.
void cSceneChallenge::CountCourses() {
  m_nCourseCount = ChallengeCourseCount();
  // A list left further down than the courses now open starts at the top.
  if (m_nListTop < 0 || m_nListTop >= m_nCourseCount) m_nListTop = 0;
  m_nListRows = std::min(m_nCourseCount - m_nListTop, kChallengeMaxRows);
}

void cSceneChallenge::Init() {
  SendMessage(g_hWndMain, UM_PLAYBGM, kChallengeMusic, 0);
  static const int s_anSurface[] = {TITLESURFACE_ACCESSORY, TITLESURFACE_WINDOW};
  // A failed surface load posts a close, but Init still goes on to set up the menu.
  if (!DDLoadSurfaceList(g_aStageSurface, s_anSurface, 2)) CloseOnFault();
  ResetMenuState();
  MENUSTATE& cur = CurrentMenuState();
  // The row and top saved when a course was last decided, so a return from the stage lands on that
  // course.
  cur.nRow = g_SceneMgr.m_nChallengeRow;
  m_nListTop = g_SceneMgr.m_nChallengeTop;
  CountCourses();
  if (cur.nRow < 0 || cur.nRow >= m_nCourseCount) cur.nRow = 0;
  SelectCourse(cur.nRow + 1);
  MakeScreen();
  m_nSubStep = 0;
}

void cSceneChallenge::DrawScreen() {
  DDSURFACEDATA* lpSD = Screen();
  if (!lpSD) return;
  DDFillSurface(lpSD, 0);
  DrawMenuWindow(lpSD, 0, 0, 640, 480);
  const std::string heading = g_System.m_vecTitleMenu.CheckedAt(TITLEITEM_CHALLENGE).m_strLabel.str();
  // Text is centred at 32 pixels per character, so a 5-character heading starts at x 320 - 80 =
  // 240.
  g_Fonts[kLabelFont].DrawText(lpSD, 320 - 32 * CountMbcsChars(heading) / 2, 32, heading.c_str(), kTextDrawMode);

  if (g_System.m_bChallengeShowTotalScore && g_Progress.m_nTotalScore > 0) {
    const std::string total = SystemText(4) + std::to_string(g_Progress.m_nTotalScore);
    // The box allows 16 pixels per character plus 16 of margin; the text then starts 8 pixels
    // inside it.
    const int w = 16 * CountMbcsChars(total) + 16;
    DrawMenuWindow(lpSD, 320 - w / 2, 84, w, 24);
    g_Fonts[kRowFont].DrawText(lpSD, 320 - (w - 16) / 2, 88, total.c_str(), kTextDrawMode);
  }
  const bool bHighScores = g_System.m_bChallengeShowHighScore != 0;
  // The score heading is hidden while the ranking panel is shown.
  if (!m_bRankingShown && bHighScores)
    g_Fonts[kLabelFont].DrawText(lpSD, 32, 128, ("         " + SystemText(3)).c_str(), kTextDrawMode);

  for (int k = 0; k < m_nListRows; ++k) {
    const int nCourse = m_nListTop + k + 1;
    const int y = kChallengeListY + kChallengeRowHeight * k;
    const std::string label = SystemText(0) + std::to_string(nCourse);
    g_Fonts[kLabelFont].DrawText(lpSD, kChallengeLabelX, y, label.c_str(), kTextDrawMode);
    // The mark follows the label plus four character widths: a 5-character label puts it at x 288
    // and the score at 352.
    const int xMark = 32 * (CountMbcsChars(label) + 4);
    const cVector<cEdValuePair>& v = g_Progress.m_vChallenge;
    // Courses beyond the stored pairs, when m_vChallenge is shorter than the list, get no mark and
    // a score of 0.
    const bool bKnown = static_cast<size_t>(nCourse - 1) < v.size();
    if (bKnown && v[static_cast<size_t>(nCourse - 1)].m_nFirst)
      DDBltFast(lpSD, xMark, y, 32, 32, &g_aStageSurface[TITLESURFACE_ACCESSORY], 96, 0, 1);
    if (bHighScores) {
      const uint32_t nScore = bKnown ? v[static_cast<size_t>(nCourse - 1)].m_nSecond : 0;
      g_Fonts[kLabelFont].DrawText(lpSD, xMark + 64, y, std::to_string(nScore).c_str(), kTextDrawMode);
    }
  }
  // Over the course labels it covers, never over a score.
  if (RankingFlag() && m_bRankingShown)
    DrawRankingOf(g_RankingSet, lpSD, kChallengeRankingX, kChallengeRankingY, g_Progress.m_nRankGenre, -1);
}

void cSceneChallenge::Begin() {
  // The phase stays at 0 until FadeInScreen reports that the fade is done.
  if (FadeInScreen()) m_nPhase = PHASE_COURSES;
}

void cSceneChallenge::CoursePhase() {
  cSceneManager& m = g_SceneMgr;
  CountCourses();
  uint16_t keys = MenuKeys();
  // Taken before CursorMoveList and PlayCursorSE can change the key bits, so any key press forces
  // a reselect and redraw.
  const bool bMoved = keys != 0;
  CursorMoveList(&keys, TRUE, &m_nListTop, kChallengeListY, kChallengeRowHeight, kChallengeListX, m_nListRows,
                 m_nCourseCount, TRUE);
  PlayCursorSE(&keys, CURSORSE_ALL, SYSSE_CURSOR);
  MENUSTATE& cur = CurrentMenuState();
  if (bMoved) {
    CountCourses();
    SelectCourse(cur.nRow + 1);
    DrawScreen();
  }

  if (MenuDecide()) {
    const std::string name = CourseFileName(cur.nRow + 1);
    std::string loaded;
    // On a failed load the phase stays on the list and nothing in g_Progress or g_SceneMgr
    // changes.
    if (!g_ChallengeLinks.pfnLoadCourse(name, loaded)) {
      RequestSystemSound(SYSSE_REFUSE);
      ErrorBoxf(Sjis("ステージファイル %s が読み込めません！").c_str(), name.c_str());
      return;
    }
    RequestSystemSound(SYSSE_DECIDE);
    cEdProgress& p = g_Progress;
    SetProgressStageName(p, loaded);
    p.m_nArea = 1;
    // The clear flag holds the course number, one more than the zero-based row.
    p.m_nClearFlag = cur.nRow + 1;
    SetChallengeLives(p);
    p.m_bNumbered = 1;
    // Kept for Init to restore when the scene returns.
    m.m_nChallengeRow = cur.nRow;
    m.m_nChallengeTop = m_nListTop;
    m.m_nNextMode = GAMEMODE_STAGE;
    m.m_nPrevMode = GAMEMODE_CHALLENGE;
    m_nPhase = PHASE_END;
    return;
  }
  if (MenuCancel()) {
    RequestSystemSound(SYSSE_CANCEL);
    m.m_nNextMode = GAMEMODE_TITLE;
    m.m_nPrevMode = GAMEMODE_CHALLENGE;
    m_nPhase = PHASE_END;
    return;
  }
  const uint16_t wButton = RankingKeysPressed();
  if (wButton & MENUBUTTON_RANKING) {
    if (RankingFlag()) {
      RequestSystemSound(kRankingSound);
      // The panel only toggles while ranking is on for the play kind; otherwise it is forced off.
      m_bRankingShown = !m_bRankingShown;
    } else {
      m_bRankingShown = 0;
    }
    DrawScreen();
  } else if (wButton & MENUBUTTON_GENRE) {
    // The genre only cycles when the play kind has more than one entry flag.
    if (RankingFlag() && CountSystemEntryFlags(PLAYKIND_CHALLENGE) > 1) {
      RequestSystemSound(kRankingSound);
      NextRankingGenre(g_Progress, PLAYKIND_CHALLENGE, 1);
    }
    DrawScreen();
  }
  ShowScreen();
  // The cursor is drawn on the back buffer after ShowScreen, from the accessory surface at source
  // (0, 0).
  DDBltFast(&g_BackBufferSD, cur.nX, cur.nY, 32, 32, &g_aStageSurface[TITLESURFACE_ACCESSORY], 0, 0, 1);
}

void cSceneChallenge::End() {
  cSceneManager& m = g_SceneMgr;
  // MenuFadeOut advances m_nFadeStep; the phase returns here on each frame until it reports that
  // the fade is done.
  if (!MenuFadeOut(m.m_nFadeStep)) return;
  DDFillSurface(&g_BackBufferSD, kFadedColour);
  ResetMenuState();
  m.m_nPrevMode = GAMEMODE_CHALLENGE;
  // The mode switch itself; the scene manager then starts the scene for the new mode.
  m.m_nMode = m.m_nNextMode;
}

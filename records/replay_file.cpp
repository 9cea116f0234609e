/*
 * Saves and loads replays, and keeps the two buffers that play records into. A replay file holds
 * the stage part, the key record, then the progress when the data version carries it. LoadReplay
 * reads all three aside and replaces the caller's objects only once the stage has a player
 * placement. Buffer 0 is the attempt being recorded or played back; ReplayBeginAttempt moves it
 * into buffer 1 first, so the previous attempt can still be saved.
 */
#include "records/replay_file.h"

#include <memory>

#include "base/message_box.h"
#include "base/report.h"
#include "platform/game_random.h"
#include "platform/text_cp932.h"
#include "records/data_file.h"
#include "records/stage_loading.h"

cKeyRecord g_ReplayKeys[REPLAY_BUFFER_COUNT];
cEdProgress g_ReplayProgress[REPLAY_BUFFER_COUNT];
std::string g_strReplayPath;

BOOL SaveReplay(cKeyRecord& rec, const std::string& path, cEdStage& stage, cEdStage& stageAsLoaded,
                cEdProgress& progress) {
  std::unique_ptr<cDataFile> f = OpenDataFileWrite(path);
  if (!f) return 0;
  stage.WriteForReplay(*f, stageAsLoaded);
  KeyRecordWrite(rec, *f);
  // Gated on the version being written, as LoadReplay gates on the file's version.
  if (g_nCurDataVersion >= REPLAY_PROGRESS_VERSION) progress.Write(*f);
  return CloseDataFile(f);
}

BOOL LoadReplay(cKeyRecord& rec, const std::string& path, cEdStage& stage, cEdStage& stageCopy,
                cEdProgress& progress) {
  std::unique_ptr<cDataFile> f = OpenDataFileRead(path);
  if (!f) return 0;
  // Read aside, into a fresh stage and record: a file that breaks off half
  // way is read as far as it goes, and what lies past its end keeps their
  // defaults, never what the live ones held. A stage without its player
  // cannot be played back.
  auto pStage = std::make_unique<cEdStage>();
  cKeyRecord keys;
  // The progress is read into a copy of the caller's progress, not into a default one.
  auto pProgress = std::make_unique<cEdProgress>(progress);
  pStage->Read(*f);
  KeyRecordRead(keys, *f);
  const bool bHasProgress = g_nFileDataVersion >= REPLAY_PROGRESS_VERSION;
  if (bHasProgress) pProgress->Read(*f);
  CloseDataFile(f);
  // On this return, nothing the caller passed has been changed.
  if (!pStage->HasPlayerPlacement()) {
    Reportf(Sjis("リプレイファイル %s のステージに主人公が配置されていません").c_str(), path.c_str());
    return 0;
  }

  pStage->m_strFilePath = path;
  pStage->m_bLoaded = 1;
  stage = *pStage;
  if (&stageCopy != &stage) CopyStageSettings(stageCopy, stage);
  KeyRecordAssign(rec, keys);
  // Every play position goes back to 0, so playback starts from the first recorded frame.
  for (uint32_t& n : rec.m_nPlayPos) n = 0;
  if (bHasProgress) progress = *pProgress;
  return 1;
}

void ReplayBeginAttempt(uint32_t dwSeed) {
  // Buffer 1 takes buffer 0's progress and keys before buffer 0 is overwritten.
  g_ReplayProgress[1] = g_ReplayProgress[0];
  g_ReplayProgress[0] = g_Progress;
  KeyRecordAssign(g_ReplayKeys[1], g_ReplayKeys[0]);
  g_ReplayKeys[0].Clear();
  // The seed is stored with the keys and passed to srand, so the attempt's random sequence starts
  // from it.
  g_ReplayKeys[0].m_nRandomSeed = dwSeed;
  srand(dwSeed);
}

void ReplayRecordFrame(uint16_t wDir, uint16_t wButton) { KeyRecordRecordFrame(g_ReplayKeys[0], wDir, wButton); }

int ReplayPlayFrame(uint16_t& wDir, uint16_t& wButton) { return KeyRecordPlayFrame(g_ReplayKeys[0], wDir, wButton); }

BOOL LoadReplayForRequest(const std::string& path) {
  if (!LoadReplay(g_ReplayKeys[0], path, g_Stage, g_StageCopy, g_Progress)) {
    ErrorBoxf(Sjis("リプレイファイル %s の読み込みに失敗しました！").c_str(), path.c_str());
    return 0;
  }
  g_strReplayPath = path;
  return 1;
}

BOOL SaveReplayForRequest(int nBuffer, const std::string& path) {
  // Any buffer number other than 0 saves buffer 1, the previous attempt.
  const int n = nBuffer == 0 ? 0 : 1;
  if (!SaveReplay(g_ReplayKeys[n], path, g_Stage, g_StageCopy, g_ReplayProgress[n])) {
    ErrorBoxf(Sjis("リプレイファイル %s の保存に失敗しました！").c_str(), path.c_str());
    return 0;
  }
  return 1;
}

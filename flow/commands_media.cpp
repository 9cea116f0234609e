// Executors of the item, graphic, animation and effect commands and of the
// picture, screen colour, background, sound, music and code commands.
#include <algorithm>
#include <climits>

#include "base/message_box.h"
#include "flow/command_executors.h"
#include "flow/expression.h"
#include "flow/flow_host.h"
#include "flow/flow_runner.h"
#include "flow/value_ops.h"
#include "platform/messages.h"
#include "platform/text_cp932.h"
#include "records/database.h"

namespace {

// Halves n rounding toward negative infinity, so odd negatives go one lower than plain division: 7
// gives 3, -3 gives -2, -4 gives -2. The 64-bit negation keeps INT32_MIN from overflowing.
int32_t HalfDown(int32_t n) { return n >= 0 ? n / 2 : -((-static_cast<int64_t>(n) + 1) / 2); }

}  // namespace

// Writes the top-left corner of a w×h picture, by mode: 0 centres it in the 640×480 view at the
// scroll position, 1 and 2 centre it on this chara's or the first player's screen box, 3 puts it
// at a 32-pixel cell counted from the scroll position, 4 at a cell counted from the stage's first
// cell. nDX and nDY are added in every mode. An unknown mode, or mode 1 or 2 with no anchor,
// leaves dX and dY as the caller set them.
void PlacePicture(double& dX, double& dY, int32_t nWidth, int32_t nHeight, cFlowChara& chara, int32_t nMode,
                  int32_t nColumn, int32_t nRow, int32_t nDX, int32_t nDY) {
  cFlowStage& stage = FlowStage();
  const double dSX = stage.ScrollPos(0), dSY = stage.ScrollPos(1);
  cFlowChara* pAnchor = nMode == 1 ? &chara : (nMode == 2 ? stage.FirstPlayer() : nullptr);
  switch (nMode) {
    case 0:
      // Example: width 101, nDX 0: HalfDown gives 50, so dX = scroll + 270.
      dX = dSX + 320 - HalfDown(nWidth) + nDX;
      dY = dSY + 240 - HalfDown(nHeight) + nDY;
      break;
    case 1:
    case 2: {
      if (!pAnchor) break;
      RECT box = pAnchor->ScreenBox();
      // The box is inclusive at both ends, hence the +1: left 10, right 19 is 10 pixels wide.
      const int32_t nBoxW = box.right - box.left + 1, nBoxH = box.bottom - box.top + 1;
      dX = (box.left + HalfDown(nBoxW)) + dSX - HalfDown(nWidth) + nDX;
      dY = (box.top + HalfDown(nBoxH)) + dSY - HalfDown(nHeight) + nDY;
      break;
    }
    case 3:
      dX = nColumn * 32.0 + dSX + nDX;
      dY = nRow * 32.0 + dSY + nDY;
      break;
    case 4:
      dX = (static_cast<double>(stage.FirstCell(0)) + nColumn) * 32 + nDX;
      dY = (static_cast<double>(stage.FirstCell(1)) + nRow) * 32 + nDY;
      break;
    default: break;
  }
}

void ExecGetItem(cFlowChara&, cCommandRun&, const FLOWPARAMS& p) {
  // Only palette kinds 0 and 1 are run; any other value leaves the stage-clear request untouched.
  if (p[0] != 0 && p[0] != 1) return;
  cFlowStage& stage = FlowStage();
  // Every result becomes the request, 0 included: an item that ends nothing
  // withdraws a stage end asked for earlier in the same step.
  stage.StageClearRequest() = stage.RunPaletteItem(p[0], p[1]);
}

void ExecChangeGraphic(cFlowChara& chara, cCommandRun&, const FLOWPARAMS& p) { chara.SetGraphic(p[0], p[1], p[2]); }

void ExecChangeBaseAnimeSet(cFlowChara& chara, cCommandRun&, const FLOWPARAMS& p) {
  chara.SetBaseAnimeSet(AtWidth(p[0], 2));
}

void ExecRunAnime(cFlowChara& chara, cCommandRun&, const FLOWPARAMS& p) {
  if (!CheckedEntry(g_Database.m_vecAnime, p[0])) return;
  const cFlowRun* pFlow = g_FlowContext.m_lpCurFlow;
  // The anime takes the current flow's effect tag, or 0 when no flow is current.
  chara.AddFlowAnime(p[0], pFlow ? pFlow->m_nEffectTag : 0);
}

void ExecRunEffect(cFlowChara& chara, cCommandRun&, const FLOWPARAMS& p) {
  cFlowStage& stage = FlowStage();
  if (stage.MessageSkip()) return;
  const int32_t nEffect = AtWidth(p[0], 2);
  // Effect number 0 removes every effect instead of adding one.
  if (nEffect == 0) {
    stage.ClearEffects();
    return;
  }
  cEdEffect* pEffect = CheckedEntry(g_Database.m_vecEffect, nEffect);
  if (!pEffect) return;
  // p[6] is a percentage scale applied to the effect's cell size.
  const int32_t nWidth = PercentOf(pEffect->nCellWidth, p[6]), nHeight = PercentOf(pEffect->nCellHeight, p[6]);
  if (nWidth <= 0 || nHeight <= 0) return;  // a scale of 0 or less shows nothing
  double dX = 0, dY = 0;
  PlacePicture(dX, dY, nWidth, nHeight, chara, p[1], p[2], p[3], p[4], p[5]);
  stage.AddEffect(nEffect, dX, dY, nWidth, nHeight, p[7]);
  if (!p[7]) return;
  // With p[7] set, the wait lasts the whole effect: frame times are tenths of a second, summed in
  // 64 bits and turned into frames at 6 per tenth, so frames of 5 and 10 tenths give 90 frames.
  int64_t nTenths = 0;
  for (const cEdEffectFrame& f : pEffect->m_vecFrame) nTenths += f.nTime;
  stage.ArmKeyWait(2, FALSE, FramesOfTenths(nTenths), FALSE);
  stage.RunPauseThread();
}

void ExecRunCharaEffect(cFlowChara& chara, cCommandRun&, const FLOWPARAMS& p) {
  chara.StartCharaEffect(AtWidth(p[0], 2), p[1], p[2]);
}

void ExecRunScreenEffect(cFlowChara&, cCommandRun&, const FLOWPARAMS& p) {
  FlowStage().StartScreenEffect(AtWidth(p[0], 2), p[1], p[2]);
}

void ExecShowPicture(cFlowChara& chara, cCommandRun&, const FLOWPARAMS& p) {
  cFlowStage& stage = FlowStage();
  if (stage.MessageSkip()) return;
  const int32_t nPicture = AtWidth(p[0], 2);
  // Picture 0 clears all pictures unless the numbered flag p[12] is set, in which case it only
  // takes down the picture carrying number p[13].
  if (nPicture == 0 && !p[12]) {
    stage.ClearPictures();
    return;
  }
  int nAt = -1;
  // A numbered picture replaces the one already shown with its number and reuses its slot; nAt
  // stays -1 when none is shown.
  if (p[12]) {
    int nShown = stage.FindNumberedPicture(p[13]);
    if (nShown >= 0) {
      stage.TakeDownPicture(nShown);
      nAt = nShown;
    }
    if (nPicture == 0) return;
  }
  cEdPicture* pRecord = CheckedEntry(g_Database.m_vecPicture, nPicture);
  if (!pRecord) return;
  if (p[7] <= 0) return;  // a scale of 0 or less would make a picture of no size
  int32_t nNaturalW = 0, nNaturalH = 0;
  // The second argument asks for a scaled load whenever p[7] is not 100 percent; the natural size
  // comes back for the scaling below.
  if (!stage.LoadPicture(pRecord->strFile.str(), p[7] != 100, nNaturalW, nNaturalH)) {
    // The close comes a few frames later, and other charas may run the
    // command meanwhile: the first failure alone shows its box.
    if (!stage.StopPlayForFault()) return;
    std::string strFail;
    FormatString(strFail, "%s%s", pRecord->strFile.c_str(), Sjis(" 読み込み失敗！").c_str());
    ErrorBoxf("%s", strFail.c_str());
    LogfAndClose(g_hWndMain, "%s", strFail.c_str());
    return;
  }
  FLOWPICTURE pic;
  pic.nPicture = nPicture;
  pic.nWidth = PercentOf(nNaturalW, p[7]);
  pic.nHeight = PercentOf(nNaturalH, p[7]);
  PlacePicture(pic.dX, pic.dY, pic.nWidth, pic.nHeight, chara, p[1], p[2], p[3], p[4], p[5]);
  // p[9] is a time in tenths of a second, stored as frames.
  pic.nFrames = FramesOfTenths(p[9]);
  pic.nAlpha = p[6];
  pic.nMode = p[8];
  pic.bStopGame = p[10];
  pic.bFixedToScreen = p[11];
  pic.bNumbered = p[12];
  pic.nNumber = p[13];
  // ShowPicture returns the slot used, or a negative value when nothing was shown, so there is
  // then nothing to take down after the pause.
  int nShownAt = stage.ShowPicture(nAt, pic);
  if (!p[10]) return;
  // Until the stage ends arms nothing, as for a message.
  if (p[8] == UNTIL_ADVANCE_KEY)
    stage.ArmKeyWait(3, TRUE, pic.nFrames, FALSE);
  else if (p[8] == FOR_TIME)
    stage.ArmKeyWait(3, FALSE, pic.nFrames, FALSE);
  stage.RunPauseThread();
  // A game-stopping picture stays only for the pause and is taken down once it returns.
  if (nShownAt >= 0) stage.TakeDownPicture(nShownAt);
}

void ExecChangeScreenColor(cFlowChara&, cCommandRun&, const FLOWPARAMS& p) { FlowStage().SetScreenColor(p); }

void ExecChangeBackground(cFlowChara&, cCommandRun&, const FLOWPARAMS& p) {
  cFlowStage& stage = FlowStage();
  // p[0] is a 1-based layer number: 1 names layer 0, and 0 or anything past the layer count does
  // nothing.
  if (p[0] < 1 || p[0] - 1 >= stage.BackgroundLayerCount()) return;
  BOOL& bVisible = stage.BackgroundVisible(p[0] - 1);
  // p[1]: 0 shows the layer, 1 hides it, 2 toggles it; other values leave it as it is.
  switch (p[1]) {
    case 0: bVisible = TRUE; break;
    case 1: bVisible = FALSE; break;
    case 2: bVisible = !bVisible; break;
    default: break;
  }
}

void ExecPlaySe(cFlowChara& chara, cCommandRun& run, const FLOWPARAMS& p) {
  // A sound flagged on-screen-only is dropped while the chara is off screen.
  if (run.m_lpCommand && run.m_lpCommand->m_byOnScreenOnly && !chara.IsOnScreen()) return;
  RequestProjectSound(AtWidth(p[0], 2));
}

void ExecPlayBgm(cFlowChara&, cCommandRun&, const FLOWPARAMS& p) { FlowStage().RequestBgm(p[0], p[1]); }

// RunCode is not one of the kinds that read the parameter list, so its parameters come in empty;
// the code text is read from the command itself.
void ExecRunCode(cFlowChara& chara, cCommandRun& run, const FLOWPARAMS&) {
  if (run.m_lpCommand) RunCode(run.m_lpCommand->m_strText, chara);
}

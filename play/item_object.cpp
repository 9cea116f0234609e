/*
 * Items lying in a running stage are set up from an item definition, placed on a stage cell and
 * drawn each frame, and their command lists run when a player takes them. GiveItemToPlayer checks
 * that the item can be taken, shows its cell over the player, plays its sound and passes the list
 * to RunItemCommandList. That runs a copy of the list, command by command, through ExecItemCommand
 * and the kind table g_ItemCommandExec, stopping on a nonzero kind result or when the player's HP
 * drops below 1. The scene's message flag is cleared as each list starts and set by a message
 * command.
 */
#include "play/item_object.h"

#include <algorithm>

#include "flow/command_run.h"
#include "play/live_chara.h"
#include "play/live_lists.h"
#include "play/play_state.h"
#include "play/player.h"
#include "play/stage_context.h"
#include "records/flow_enums.h"
#include "records/stage.h"

namespace {

int ExecNone(cChara&, cEdCommand&) { return 0; }

// Not direct: for player 1 while its own flow is running, the change is queued on the player
// instead of applied now.
int ExecChangeFlow(cChara& chara, cEdCommand& cmd) {
  ItemChangeFlow(chara, cmd, 0);
  return 0;
}

// Kinds 2 to 21 run the flow command they share with the flow list; only a
// stage clear stops the list.
int ExecShared(cChara& chara, cEdCommand& cmd) {
  ExecListCommand(chara, cmd);
  return 0;
}

// Its 1 stops RunItemCommandList and becomes that list's result.
int ExecStageClear(cChara& chara, cEdCommand& cmd) {
  ExecListCommand(chara, cmd);
  return 1;
}

int ExecMessage(cChara& chara, cEdCommand& cmd) {
  ExecListCommand(chara, cmd);
  g_CharaScene.m_bMessageShown = 1;
  return 0;
}

}  // namespace

// Entries follow the kind numbers in order; the static_assert keeps the table's length equal to
// the kind count that ExecItemCommand bounds the kind by.
const ITEMCOMMANDEXEC g_ItemCommandExec[] = {
    ExecNone,        // None
    ExecChangeFlow,  // ChangeFlow
    ExecStageClear,  // StageClear
    ExecShared,      // GameWait
    ExecMessage,     // Message
    ExecShared,      // Warp
    ExecShared,      // SetTarget
    ExecShared,      // StatusOp
    ExecShared,      // StatusOp2
    ExecShared,      // GetItem
    ExecShared,      // ChangeGraphic
    ExecShared,      // ChangeBaseAnimeSet
    ExecShared,      // RunAnime
    ExecShared,      // RunEffect
    ExecShared,      // RunCharaEffect
    ExecShared,      // RunScreenEffect
    ExecShared,      // ShowPicture
    ExecShared,      // ChangeScreenColor
    ExecShared,      // ChangeBackground
    ExecShared,      // PlaySe
    ExecShared,      // PlayBgm
    ExecShared,      // RunCode
};
static_assert(sizeof(g_ItemCommandExec) / sizeof(g_ItemCommandExec[0]) == ITEM_COMMAND_KIND_COUNT);

int ExecItemCommand(cChara& chara, cEdCommand& cmd) {
  // A kind from the file beyond the table, or a flow command that strayed
  // into an item list, does nothing.
  if (cmd.m_byList == 0 || cmd.m_byKind >= ITEM_COMMAND_KIND_COUNT) return 0;
  return g_ItemCommandExec[cmd.m_byKind](chara, cmd);
}

cItemObj::cItemObj() {
  m_Def.m_nImageIndex = 0;
  m_Def.m_nImageKind = 2;
  m_Def.m_nScale = 1;
}

// Raises the item by its base box height plus picture offset for each step of scale, so its foot
// stays put: a 24-high box with offset 8 going from scale 1 to 3 moves up 64.
void cItemObj::KeepFootOnScale(int nNew, int nOld) {
  if (nNew == nOld) return;
  m_dY -= static_cast<double>(m_nBoxH0 + m_nImgOffsetY0) * (nNew - nOld);
  ClampY(2);
}

void cItemObj::ItemObjInit(int nId, const cEdItem& def, int bPreset) {
  m_Def = def;
  // Both marks are rebuilt from the copied definition, so they must come after m_Def is assigned.
  m_DefinitionBytes.Set(m_Def.HeldListBytes());
  m_ConditionsMark.Set(!m_Def.m_vecCondition.empty());
  if (m_Def.m_nScale == 0) m_Def.m_nScale = 1;
  // The stage's item hit size is capped at 32 and centred in the 32 × 32 picture: a width of 20
  // starts at 16 − 10 = 6.
  const int w = static_cast<int>(std::min<uint32_t>(g_Stage.m_nItemHitW, 32));
  const int h = static_cast<int>(std::min<uint32_t>(g_Stage.m_nItemHitH, 32));
  Setup(nId, 0, 0, 0, m_Def.m_nImageIndex, 16 - (w >> 1), 16 - (h >> 1), w, h, 32, 32, 0, 1, 0);
  m_nFollowScroll = 0;
  m_bPreset = bPreset;
  m_Anime = PAIRANIME{};
  if (bPreset) {
    m_bEnabled = 1;
    return;
  }
  SetScale(m_Def.m_nScale, 1);
}

void cItemObj::ItemObjWarpToCell(int cx, int cy) {
  // The scroll's cell origin divided by 32 is added to the cell; with no stage context it counts
  // as 0.
  const int ox = g_lpStageContext ? g_lpStageContext->m_aScroll[SCROLL_X].nCellOrigin / 32 : 0;
  const int oy = g_lpStageContext ? g_lpStageContext->m_aScroll[SCROLL_Y].nCellOrigin / 32 : 0;
  m_dX = static_cast<double>((ox + cx) * 32 + m_nImgOffsetX0) + 0.5;
  m_dY = static_cast<double>(m_nImgOffsetY0 + ((oy + cy) << 5));
  // As the scale moves it: centred across the cell, its foot on the cell's
  // bottom.
  const int nScale = m_bPreset ? 1 : std::max<int>(m_Def.m_nScale, 1);
  // Moves left by half the base box width for each step of scale above 1: width 20 at scale 3
  // moves 20 to the left.
  m_dX -= static_cast<double>(static_cast<uint32_t>(m_nBoxW0) >> 1) * (nScale - 1);
  ClampX(2);
  KeepFootOnScale(nScale, 1);
  ClampY(2);
}

void cItemObj::CopyItem(const cItemObj& other) {
  cGameObj::CopyFrom(other);
  m_Def = other.m_Def;
  m_DefinitionBytes.Set(m_Def.HeldListBytes());
  m_ConditionsMark.Set(!m_Def.m_vecCondition.empty());
  m_bPreset = other.m_bPreset;
  m_bRemoved = other.m_bRemoved;
  m_Anime = other.m_Anime;
}

ITEMDRAW ItemObjDraw(cItemObj& item, bool bFrozen) {
  ITEMDRAW d;
  if (item.m_Def.m_bHidden) return d;
  d.bVisible = true;
  d.nPattern = item.m_Anime.Advance(bFrozen);
  d.src = GetImageSourceRect(IMAGEUSE_ITEM, item.m_Def.m_nImageKind, item.m_nSetupValue, item.m_Def.m_nImageSub,
                             item.m_nDir, d.nPattern);
  d.rcDest = RECT{item.m_rcScreen.left, item.m_rcScreen.top, item.m_rcScreen.left + item.m_nImgW,
                  item.m_rcScreen.top + item.m_nImgH};
  const int nScale = item.m_Def.m_nScale;
  // Stretched unless the source cell already has the item's scale; a source without its own cell
  // scale matches only scale 1 or below.
  const bool bSame = d.src.bOwnCell ? d.src.nCellScale == nScale : nScale <= 1;
  d.bStretch = !bSame;
  const int nCell = d.src.bOwnCell ? d.src.nCellScale : 1;
  d.nSrcW = item.m_nImgW0 * nCell;
  d.nSrcH = item.m_nImgH0 * nCell;
  if (item.m_Def.m_bShowIcon == 1) {
    d.bIcon = true;
    // The icon sheet runs 15 icons down each 32-pixel column: icon 17 sits at (32, 64).
    d.nIconX = (item.m_Def.m_nIconIndex / 15) * 32;
    d.nIconY = (item.m_Def.m_nIconIndex % 15) * 32;
    d.bIconStretch = nScale > 1;
  }
  return d;
}

int RunItemCommandList(cPlayer& player, const cVector<cEdCommand>& list) {
  g_CharaScene.m_bMessageShown = 0;
  // Run from a copy: a command may defeat the chara that carried the item,
  // or change the flows whose lists hold these commands.
  cVector<cEdCommand> vCmd = list;
  for (cEdCommand& cmd : vCmd) {
    const int r = ExecItemCommand(player, cmd);
    // HP is checked before the command's result, so a defeat reports 2 even when the command also
    // stopped the list.
    if (player.m_nHp < 1) return 2;
    if (r != 0) return r;
  }
  return player.m_nHp < 1 ? 2 : 0;
}

void ItemChangeFlow(cChara& chara, const cEdCommand& cmd, int bDirect) {
  cPlayer* p1 = FirstPlayer();
  if (!bDirect && p1 && &chara == p1 && g_FlowContext.m_lpCurChara == static_cast<cFlowChara*>(p1)) {
    p1->m_vDeferredItemCommands.push_back(cmd);
    return;
  }
  // Mode 1 removes the group's flows and rebuilds the command's flows at the position they held;
  // mode 2 only removes them; mode 0 adds at position −1; any other mode does nothing.
  const int nMode = CommandParam(cmd, 0);
  const int nId = CommandParam(cmd, 1);
  int nPos = -1;
  if (nMode == 1 || nMode == 2) nPos = chara.CharaRemoveFlowsOfGroup(nId);
  if (nMode == 0 || nMode == 1) chara.CharaBuildFlowRuns(&cmd.m_vecFlow, chara.m_nDir, 1, nPos);
}

int GiveItemToPlayer(cPlayer& player, cItemObj& item) {
  // An image index of 0 counts as no picture.
  if (item.m_Def.m_nImageIndex == 0 || item.m_Def.m_nPickup == ITEMPICKUP_NEVER || !item.m_bEnabled) return 0;
  const cEdItem& d = item.m_Def;
  if (d.m_bShowOnTake) player.PlayerShowItemCell(d.m_nImageKind, d.m_nImageIndex, d.m_nImageSub);
  RequestUserSound(item.m_Def.m_nSound);
  return RunItemCommandList(player, item.m_Def.m_vecCommand);
}

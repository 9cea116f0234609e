#include "play/stage_block.h"

#include <new>

#include "play/live_limits.h"

namespace {

cStageBlock MakeEmptyCell() {
  // A fresh block with no picture that meets nothing.
  cStageBlock fill;
  fill.m_nImageIndex = 0;
  fill.m_nHitKind = BLOCKHIT_NONE;
  fill.m_byRunFlag = 0;
  return fill;
}

}  // namespace

const cStageBlock& cBlockMap::EmptyCell() {
  static const cStageBlock s_Empty = MakeEmptyCell();
  return s_Empty;
}

bool cBlockMap::Reset(size_t nCells) {
  clear();
  m_lpEmpty = &EmptyCell();
  try {
    m_vCell.assign(nCells, 0);
  } catch (const std::bad_alloc&) {
    clear();
    return false;
  }
  return true;
}

void cBlockMap::clear() {
  ++s_nChanges;
  cVector<uint32_t>().swap(m_vCell);
  std::deque<cStageBlock>().swap(m_dqBlock);
  std::vector<cStageBlock*>().swap(m_vBlockAt);
}

cStageBlock* cBlockMap::Edit(size_t i) {
  ++s_nChanges;
  uint32_t& w = m_vCell[i];
  if ((w & kIndexMask) == 0) {
    if (!RoomForLive(LIVE_BLOCK, m_dqBlock.size())) return nullptr;
    // Room first, so that a failed allocation leaves both lists as they were.
    if (m_vBlockAt.size() == m_vBlockAt.capacity()) m_vBlockAt.reserve(m_vBlockAt.size() * 2 + 16);
    m_dqBlock.push_back(EmptyCell());
    m_vBlockAt.push_back(&m_dqBlock.back());
    w = static_cast<uint32_t>(m_dqBlock.size());
  }
  w = (w & kIndexMask) | kKindAsk << kKindShift;
  return m_vBlockAt[(w & kIndexMask) - 1];
}

cStageBlock* cBlockMap::Put(size_t i, const cEdBlock& b) {
  if (!RoomForLiveDefinition(b.HeldListBytes())) return nullptr;
  cStageBlock* lpCell = Edit(i);
  if (!lpCell) return nullptr;
  lpCell->SetBlock(b);
  // A block without conditions answers every probe alike; one with them,
  // or of a kind past the three, is asked at each probe.
  uint32_t& w = m_vCell[i];
  if (b.m_vecCondition.empty() && b.m_nHitKind < kKindAsk)
    w = (w & kIndexMask) | uint32_t{b.m_nHitKind} << kKindShift | uint32_t{b.m_nPassSide} << kPassShift;
  return lpCell;
}

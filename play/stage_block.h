// The block map of the stage in play: one small word per cell, and a block
// record only for the cells that hold a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/checked_containers.h"
#include "play/live_limits.h"
#include "records/block.h"

// One cell's block: a block record and the run-time byte beside it.
class cStageBlock : public cEdBlock {
 public:
  // The record part from b, keeping the run-time byte.
  void SetBlock(const cEdBlock& b) {
    static_cast<cEdBlock&>(*this) = b;
    m_DefinitionBytes.Set(HeldListBytes());
  }

  uint8_t m_byRunFlag = 0;
  cLiveDefinition m_DefinitionBytes;  // its lists among the live definitions
};

template <>
struct ReportedSize<cStageBlock> {
  static constexpr int value = 128;
};

// Row by row with a row stride of 2^(row shift) cells. An empty cell (image
// 0, no hit) costs one word: most of a stage's map is empty, and a block
// record is larger than a hundred such words. A cell that holds a block owns
// a record of its own, which stays where it is while the map lives, so a
// chara may keep pointing at the block under its feet.
//
// The word also keeps what a block probe asks of the block: its hit kind and
// the side it lets through. Every moving object probes the cells under its
// box's edges several times a sub-step, and the word answers those probes
// without reading the block, unless the block's own answer may change (its
// conditions decide) or its kind is none of the three the word holds.
class cBlockMap {
 public:
  // The answer of KindAt when the block must be asked itself.
  static constexpr int KIND_ASK_BLOCK = -1000;

  cBlockMap() = default;
  // A copy's block addresses would point into the original's blocks.
  cBlockMap(const cBlockMap&) = delete;
  cBlockMap& operator=(const cBlockMap&) = delete;
  // nCells empty cells in place of the map; false, with the map left empty,
  // when there is no memory for them.
  bool Reset(size_t nCells);
  void clear();
  size_t size() const { return m_vCell.size(); }
  bool HoldsBlock(size_t i) const { return (m_vCell[i] & kIndexMask) != 0; }
  // The cell's block; the one shared empty block for a cell without one.
  const cStageBlock& operator[](size_t i) const {
    const uint32_t n = m_vCell[i] & kIndexMask;
    return n ? *m_vBlockAt[n - 1] : *m_lpEmpty;
  }
  // The hit kind cell i shows side nSide, as the block's GetHitKind gives it
  // (0 for an empty cell), or KIND_ASK_BLOCK when only the block can tell.
  int KindAt(size_t i, int nSide) const {
    const uint32_t w = m_vCell[i];
    const uint32_t nKind = (w >> kKindShift) & kKindMask;
    if (nKind == kKindAsk) return KIND_ASK_BLOCK;
    return (w >> kPassShift) == static_cast<uint32_t>(nSide) ? 0 : static_cast<int>(nKind);
  }
  // Whether cell i shows no kind to any side, with no block to ask (an
  // empty cell, or a block that hits nothing).
  bool ShowsNoKind(size_t i) const { return ((m_vCell[i] >> kKindShift) & kKindMask) == 0; }
  // The cell's own block to change, made empty for a cell without one; null
  // when the map already holds as many blocks as a stage may keep
  // (LIVE_MAX[LIVE_BLOCK]: every cell of the largest map could hold one,
  // but a map that full would take gigabytes). The block handed out may be
  // changed in any way: from then on its probes ask it.
  cStageBlock* Edit(size_t i);
  // The cell's own block set to b; null, with the cell as it was, past the
  // bound of blocks or past that of the live definitions (b's lists are a
  // copy).
  cStageBlock* Put(size_t i, const cEdBlock& b);
  // The block every empty cell shows.
  static const cStageBlock& EmptyCell();
  // Grows with every change of the map (Reset, clear, Edit, Put), over
  // every map: a probe's answer kept with it holds while it stays.
  static uint64_t Changes() { return s_nChanges; }

 private:
  // A cell's word: bits 0 to 20 the block's number (0: empty, else 1 +
  // index into m_dqBlock), bits 21 and 22 its hit kind (kKindAsk: ask the
  // block), bits 23 to 30 the side it lets through.
  static constexpr int kKindShift = 21;
  static constexpr int kPassShift = 23;
  static constexpr uint32_t kIndexMask = (uint32_t{1} << kKindShift) - 1;
  static constexpr uint32_t kKindMask = 3;
  static constexpr uint32_t kKindAsk = 3;
  static_assert(LIVE_MAX[LIVE_BLOCK] < kIndexMask, "every block's number fits below the kind bits");
  static_assert(kPassShift + 8 < 32, "the pass side's byte fits in the word");

  // From 1: a kept answer of 0 changes (never written) matches nothing.
  static inline uint64_t s_nChanges = 1;  // game thread only, as the changes are
  cVector<uint32_t> m_vCell;
  // EmptyCell(), looked up once by Reset: the block probes of every chara
  // read it many times a sub-step. (Any index read lies in a map Reset made.)
  const cStageBlock* m_lpEmpty = nullptr;
  std::deque<cStageBlock> m_dqBlock;  // deque: addresses stay as it grows
  // The address of each block of m_dqBlock: a probe reads one pointer
  // rather than working out the deque's place.
  std::vector<cStageBlock*> m_vBlockAt;
};

// Written by stage set-up and by block summons on the game thread; read by
// the game thread and by the frozen-frame drawing while the game thread
// waits for it.
extern cBlockMap g_vBlockMap;

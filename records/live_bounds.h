// The most a stage keeps alive at once. A real game keeps tens to a few
// hundred charas, items and shots on a stage; a damaged or hostile one can
// ask for millions (an Always flow whose Shot command fires ten shots
// doubles them every frame, a placement of 127 copies of a chara that
// summons more, a file that claims millions of placements), and every frame
// then walks them. Play makes no object past its kind's bound (see
// play/live_limits.h); the stage file keeps no more placements of a kind
// than play could make.
#pragma once

#include <cstddef>

enum LIVEKIND : int {
  LIVE_CHARA = 0,  // stage charas, players not counted
  LIVE_ITEM = 1,
  LIVE_SHOT = 2,   // shots and swords
  LIVE_BLOCK = 3,  // cells of the block map holding a block of their own
  LIVE_KIND_COUNT
};

// Far above what a real game makes, and below what makes a frame of
// linear cost slow. A block record takes about 180 bytes, so a map full to
// its bound takes under 200 MB.
constexpr size_t LIVE_MAX[LIVE_KIND_COUNT] = {10000, 10000, 10000, size_t{1} << 20};

// What copies of definitions may hold in their lists, in bytes
// (HeldListBytes: flows, commands, conditions and their texts): the copies
// a file's entries take of the palette entries they inherit from, and,
// apart, the definitions of the live charas, items and blocks, each a copy
// of its placement's or its template's. The lists of one entry are bounded
// by the file's bytes, but copied into every entry and every object made of
// it they are not: ten thousand charas made of one whose flows take a
// megabyte would take ten gigabytes. A real stage holds a few megabytes of
// them. A file past the bound is damaged; play makes no object past it.
constexpr size_t DEFINITION_COPY_MAX_BYTES = size_t{256} << 20;

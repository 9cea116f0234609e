// What happens when a stage would make an object past its kind's bound
// (records/live_bounds.h): the new object is not made, as a summon into a
// wall is not; the stage plays on, and the report says so once per stage.
#pragma once

#include <cstddef>

#include "records/live_bounds.h"

// True when one more of the kind may be made while nLive are alive; false
// at the bound, with the kind's report line the first time in a stage.
// Game thread only.
bool RoomForLive(LIVEKIND kind, size_t nLive);
// True when nLive are at the kind's bound and its report line is written:
// nothing more of the kind can be made and nothing more is said, so a
// summon may be passed over whole.
bool LiveBoundMet(LIVEKIND kind, size_t nLive);
// Stage set-up: each kind's line may be written again.
void ResetLiveLimitReports();

// What the definition of a live chara, item or block holds in its lists
// (HeldListBytes), counted in the stage's total while the object lives. A
// copied object counts nothing until its own definition is set.
class cLiveDefinition {
 public:
  cLiveDefinition() = default;
  cLiveDefinition(const cLiveDefinition&) {}
  cLiveDefinition& operator=(const cLiveDefinition&) { return *this; }
  ~cLiveDefinition() { Set(0); }
  void Set(size_t nBytes);
  size_t Bytes() const { return m_nBytes; }

 private:
  size_t m_nBytes = 0;
};

// Counts the live charas, or items, whose definition has conditions of its
// own (a stage chara's appearance conditions, an item's). An object's
// definition is set in one place (CharaInit; ItemObjInit or CopyItem),
// which sets the mark, and a copied object copies it with the definition;
// the conditions pass reads the counts to know whether any object's tests
// may read a chara (a condition on a target) before it walks them. Game
// thread only.
enum CONDITIONSKIND : int { CONDITIONS_CHARAS = 0, CONDITIONS_ITEMS = 1 };
template <CONDITIONSKIND Kind>
class cConditionsMark {
 public:
  cConditionsMark() = default;
  cConditionsMark(const cConditionsMark& other) { Set(other.m_bHas); }
  cConditionsMark& operator=(const cConditionsMark& other) {
    Set(other.m_bHas);
    return *this;
  }
  ~cConditionsMark() { Set(false); }
  void Set(bool bHas) {
    if (bHas != m_bHas) s_nCount += bHas ? 1 : -1;
    m_bHas = bHas;
  }
  bool Has() const { return m_bHas; }
  static size_t Count() { return s_nCount; }

 private:
  bool m_bHas = false;
  static inline size_t s_nCount = 0;
};

// True when one more definition of nBytes fits beside those of the live
// objects (DEFINITION_COPY_MAX_BYTES in all); false past it, with a report
// line the first time in a stage. Game thread only.
bool RoomForLiveDefinition(size_t nBytes);
size_t LiveDefinitionBytesForTests();

// The animation sequence player every live object embeds: frame lists ended
// by a control code (-1 hold, -2 loop, -3 forced jump), frames that refuse a
// start of another animation that is not forced.
#pragma once

#include <cstdint>
#include <memory>

#include "base/checked_containers.h"
#include "platform/win_types.h"

// One frame as the run-time animation tables hold a sequence.
struct ANIMEFRAME {
  int32_t nPattern;      // 0 or more: a pattern; negative: a control code ending the sequence
  int32_t nDuration;     // updates the frame lasts; for -3 the animation to jump to
  uint8_t bNoInterrupt;  // while current, a start that is not forced is refused
};

// A frame of the player's own copy (the no-interrupt mark widened).
struct ANIMERUNFRAME {
  int32_t nPattern;
  int32_t nDuration;
  uint32_t bNoInterrupt;
};

constexpr int32_t ANIME_HOLD = -1;
constexpr int32_t ANIME_LOOP = -2;
constexpr int32_t ANIME_JUMP = -3;

class cAnime {
 public:
  using STEPS = cVector<cVector<ANIMERUNFRAME>>;

  // Builds from a table of step lists whose steps carry nPattern,
  // nDuration and bNoInterrupt (the database's run tables); each list is
  // read up to and including its first negative pattern.
  template <class TABLE>
  void BuildFrom(const TABLE& table);
  // Builds nSequences sequences, fill(i, seq) writing sequence i straight
  // into the player's own list: no table of steps is made to be copied.
  template <class FILL>
  void BuildEach(size_t nSequences, FILL&& fill);
  // Plays steps shared with other players, which no one changes: a
  // crowd's charas of one animation set play one list rather than each
  // building and freeing a copy; null plays none. The player starts over
  // as a build starts it.
  void ShareSteps(std::shared_ptr<const STEPS> lpSteps);

  BOOL SetAnime(int nAnime, BOOL bForce);
  BOOL ChangeAnime(int nAnime, BOOL bForce);
  int Update();
  int GetPattern();
  // nUpdates updates at once (a lead-in started part-way), at most one pass
  // through the current sequence: its length bounds any start-up skip.
  void Advance(int nUpdates);

  // The sequences played, the player's own or the ones it shares.
  const STEPS& Steps() const { return m_lpShared ? *m_lpShared : m_vOwn; }
  // The sequences to edit in place: shared ones are copied first, for this
  // player alone. Whoever edits them calls StepsChanged after.
  STEPS& EditSteps();
  // The steps were edited in place: the frame shown is read again.
  void StepsChanged() { Sync(); }

  int32_t nAnime = 0;
  int32_t nFrame = 0;
  int32_t nTick = 0;

 private:
  const ANIMERUNFRAME& Current() const;
  // The frame shown, as the checked read of the steps gives it.
  const ANIMERUNFRAME& Shown() { return m_bShownHeld ? m_Shown : Current(); }
  void Sync();

  // A copy of the frame shown, kept by every change of the animation, the
  // frame or the steps: the frames of every update and draw read it in the
  // object itself rather than two allocations away. Not held while the
  // frame lies outside the steps, where every read goes through the
  // checked access and its report.
  ANIMERUNFRAME m_Shown{};
  bool m_bShownHeld = false;
  // The player's own sequences, or the shared ones it plays (then its own
  // are empty).
  STEPS m_vOwn;
  std::shared_ptr<const STEPS> m_lpShared;
};

template <class FILL>
void cAnime::BuildEach(size_t nSequences, FILL&& fill) {
  m_lpShared.reset();
  m_vOwn.clear();
  nAnime = nFrame = nTick = 0;
  m_vOwn.resize(nSequences);
  for (size_t i = 0; i < nSequences; ++i) fill(i, m_vOwn[i]);
  Sync();
}

template <class TABLE>
void cAnime::BuildFrom(const TABLE& table) {
  BuildEach(table.size(), [&table](size_t i, cVector<ANIMERUNFRAME>& seq) {
    for (const auto& f : table[i]) {
      seq.push_back(ANIMERUNFRAME{f.nPattern, f.nDuration, f.bNoInterrupt ? 1u : 0u});
      if (f.nPattern < 0) break;
    }
  });
}

template <>
struct ReportedSize<ANIMERUNFRAME> {
  static constexpr int value = 12;
};
template <>
struct ReportedSize<cVector<ANIMERUNFRAME>> {
  static constexpr int value = 16;
};

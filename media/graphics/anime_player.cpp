#include "media/graphics/anime_player.h"

#include <algorithm>
#include <vector>

const ANIMERUNFRAME& cAnime::Current() const { return Steps().CheckedAt(nAnime).CheckedAt(nFrame); }

void cAnime::ShareSteps(std::shared_ptr<const STEPS> lpSteps) {
  m_vOwn.clear();
  m_lpShared = std::move(lpSteps);
  nAnime = nFrame = nTick = 0;
  Sync();
}

cAnime::STEPS& cAnime::EditSteps() {
  if (m_lpShared) {
    m_vOwn = *m_lpShared;
    m_lpShared.reset();
  }
  return m_vOwn;
}

void cAnime::Sync() {
  const STEPS& vAnime = Steps();
  m_bShownHeld = nAnime >= 0 && static_cast<size_t>(nAnime) < vAnime.size() && nFrame >= 0 &&
                 static_cast<size_t>(nFrame) < vAnime[nAnime].size();
  m_Shown = m_bShownHeld ? vAnime[nAnime][nFrame] : ANIMERUNFRAME{};
}

BOOL cAnime::SetAnime(int nNew, BOOL bForce) {
  const STEPS& vAnime = Steps();
  if (!bForce && !vAnime.empty() && Shown().bNoInterrupt) return FALSE;
  // An animation the table does not hold would be read at every later
  // update; refusing it keeps the object on what it shows. An empty table
  // is never read, so it keeps any number.
  if (!vAnime.empty() && (nNew < 0 || static_cast<size_t>(nNew) >= vAnime.size())) return FALSE;
  nFrame = 0;
  nAnime = nNew;
  nTick = 0;
  Sync();
  return TRUE;
}

BOOL cAnime::ChangeAnime(int nNew, BOOL bForce) {
  if (nNew == nAnime) return TRUE;
  return SetAnime(nNew, bForce);
}

int cAnime::Update() {
  const STEPS& vAnime = Steps();
  if (vAnime.empty()) return 0;
  nTick += 1;
  if (nTick >= Shown().nDuration) {
    nTick = 0;
    const cVector<ANIMERUNFRAME>& seq = vAnime.CheckedAt(nAnime);
    // A sequence ending in a code other than the three (the tables' -4 "ended")
    // or holding only a code stays on its last frame instead of running off.
    if (static_cast<size_t>(nFrame) + 1 < seq.size()) {
      nFrame += 1;
      const ANIMERUNFRAME& f = seq.CheckedAt(nFrame);
      if (f.nPattern == ANIME_JUMP) {
        if (!SetAnime(f.nDuration, TRUE)) nFrame -= 1;
      } else if (f.nPattern == ANIME_LOOP) {
        nFrame = 0;
      } else if (f.nPattern == ANIME_HOLD) {
        nFrame -= 1;
      }
      Sync();
    }
  }
  return Shown().nPattern;
}

void cAnime::Advance(int nUpdates) {
  if (Steps().empty()) return;
  const size_t nFrames = Steps().CheckedAt(nAnime).size();
  // Each turn spends what is left of the current frame, so a long frame
  // costs one turn, not one per update.
  for (size_t k = 0; k <= nFrames && nUpdates > 0; ++k) {
    const int32_t nLast = std::max<int32_t>(Shown().nDuration, 1);
    const int64_t nLeft = static_cast<int64_t>(nLast) - nTick;
    if (nLeft > nUpdates) {
      nTick += nUpdates;
      return;
    }
    nUpdates -= static_cast<int>(std::max<int64_t>(nLeft, 1));
    nTick = nLast - 1;
    Update();
  }
}

int cAnime::GetPattern() {
  if (Steps().empty()) return 0;
  return Shown().nPattern;
}

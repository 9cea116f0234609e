#include "platform/ogg_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "tests/support/corruption.h"
#include "tests/support/music_writers.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kPiece = 11025;  // frames of the generated tone

std::vector<int16_t> Mix(int n) {
  std::vector<int16_t> out(size_t(n) * 2);
  for (int done = 0; done < n;) {
    const int k = std::min(n - done, 1000);
    AudioMixFramesForTests(out.data() + 2 * done, k);
    done += k;
  }
  return out;
}

// Frames up to the last one that is not silent.
int SoundingFrames(const std::vector<int16_t>& v) {
  for (size_t f = v.size() / 2; f > 0; --f)
    if (v[2 * f - 2] || v[2 * f - 1]) return int(f);
  return 0;
}

// The faults the player told, one "path step why" line each.
std::vector<std::string> s_vFaults;
void RecordFault(const char* pszPath, const char* pszStep, const char* pszWhy) {
  s_vFaults.push_back(std::string(pszPath) + " " + pszStep + " " + pszWhy);
}

class OggPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    s_vFaults.clear();
    SetOggFaultHandler(&RecordFault);
    setenv("TARVOLIN4_HEADLESS", "1", 1);
    AudioSetManualMixForTests(true);
    m_pPlayer = CreateVox();
    ASSERT_TRUE(m_pPlayer);
    m_Tmp.WriteFile("bgm/tone.ogg", MakeOggFile(LoopableTone(kPiece, 50, 12000), 2, 44100));
  }
  void TearDown() override {
    m_pPlayer->Release();
    SetOggFaultHandler(nullptr);
  }

  // The piece played once: the reference the loop is held against.
  std::vector<int16_t> Once() {
    EXPECT_EQ(m_pPlayer->Load("bgm\\tone.ogg"), 1);
    m_pPlayer->SetLoopCount(0);
    m_pPlayer->Play();
    std::vector<int16_t> v = Mix(kPiece + 2000);
    m_pPlayer->Stop();
    return v;
  }

  cTempFolder m_Tmp;
  cVoxPlayer* m_pPlayer = nullptr;
};

TEST_F(OggPlayer, LoopsWithoutAGapOrAClick) {
  const std::vector<int16_t> once = Once();
  // Played once, the piece is exactly its frames long, then silence.
  ASSERT_EQ(SoundingFrames(once), kPiece);
  m_pPlayer->SetLoopCount(kVoxLoopForever);
  m_pPlayer->Play();
  const std::vector<int16_t> looped = Mix(3 * kPiece);
  // Every pass is the piece sample for sample: nothing inserted or lost at
  // the loop point, so the last sample runs into the first as in the piece.
  for (int pass = 0; pass < 3; ++pass)
    for (int k = 0; k < 2 * kPiece; ++k)
      ASSERT_EQ(looped[size_t(2 * kPiece * pass + k)], once[size_t(k)]) << "pass " << pass << " sample " << k;
  const int jump = std::abs(looped[2 * kPiece] - looped[2 * kPiece - 2]);
  EXPECT_LT(jump, 1200);  // one step of a 200 Hz tone at 12,000
}

TEST_F(OggPlayer, LoopCountsStopAndReload) {
  Once();
  m_pPlayer->SetLoopCount(2);
  m_pPlayer->Play();
  EXPECT_EQ(SoundingFrames(Mix(4 * kPiece)), 3 * kPiece);
  // Stop rewinds; Play starts again from the first sample.
  m_pPlayer->Play();
  const std::vector<int16_t> a = Mix(100);
  m_pPlayer->Stop();
  EXPECT_EQ(SoundingFrames(Mix(100)), 0);
  m_pPlayer->Play();
  EXPECT_EQ(Mix(100), a);
}

TEST_F(OggPlayer, OtherRatesAndMonoAreConverted) {
  m_Tmp.WriteFile("bgm/mono.ogg", MakeOggFile(std::vector<int16_t>(kPiece, 8000), 1, 22050));
  ASSERT_EQ(m_pPlayer->Load("bgm\\mono.ogg"), 1);
  m_pPlayer->SetLoopCount(0);
  m_pPlayer->Play();
  const std::vector<int16_t> out = Mix(3 * kPiece);
  EXPECT_NEAR(SoundingFrames(out), 2 * kPiece, 2);
  EXPECT_EQ(out[2 * kPiece], out[2 * kPiece + 1]);  // both sides
  EXPECT_NEAR(out[2 * kPiece], 8000, 400);
}

// What is not Ogg does not load; a file that is there but cannot be played
// is told as a fault, a missing one is not (the manager then tries MIDI).
TEST_F(OggPlayer, WhatIsNotOggDoesNotLoad) {
  m_Tmp.WriteFile("bgm/text.ogg", "not an ogg file at all");
  m_Tmp.WriteFile("bgm/empty.ogg", "");
  const struct {
    const char* pszPath;
    const char* pszFault;
  } cases[] = {
      {"bgm\\none.ogg", nullptr},
      {"bgm\\text.ogg", "bgm\\text.ogg Load not an Ogg Vorbis stream"},
      {"bgm\\empty.ogg", "bgm\\empty.ogg Load not an Ogg Vorbis stream"},
      {"", nullptr},
      {"bgm", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszPath);
    s_vFaults.clear();
    EXPECT_EQ(m_pPlayer->Load(c.pszPath), 0);
    m_pPlayer->Play();
    EXPECT_EQ(SoundingFrames(Mix(500)), 0);
    EXPECT_EQ(s_vFaults, c.pszFault ? std::vector<std::string>{c.pszFault} : std::vector<std::string>{});
  }
}

// Audio packets damaged after good headers: the piece opens, and what
// cannot be decoded is told once, however often the piece loops.
TEST_F(OggPlayer, DataThatCannotBeDecodedIsToldOnce) {
  std::string bytes = MakeOggFile(LoopableTone(4 * 44100, 10, 12000), 2, 44100);
  // A few bytes of an audio page in the middle changed (the headers take
  // the first pages): that page fails its checksum and the decoder meets a
  // hole.
  std::vector<size_t> pages;
  for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 4)) pages.push_back(at);
  ASSERT_GE(pages.size(), 5u);
  const size_t at = pages[pages.size() / 2] + 60;
  for (size_t i = at; i < at + 8; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  m_Tmp.WriteFile("bgm/hole.ogg", bytes);
  ASSERT_EQ(m_pPlayer->Load("bgm\\hole.ogg"), 1) << (s_vFaults.empty() ? "" : s_vFaults[0]);
  m_pPlayer->SetLoopCount(kVoxLoopForever);
  m_pPlayer->Play();
  Mix(3 * 44100);
  ASSERT_EQ(s_vFaults.size(), 1u);
  EXPECT_EQ(s_vFaults[0].rfind("bgm\\hole.ogg Play ", 0), 0u) << s_vFaults[0];
}

// Where each page of an Ogg file starts, and where the first audio page
// does (the header pages carry granule position 0).
std::vector<size_t> PageStarts(const std::string& bytes) {
  std::vector<size_t> pages;
  for (size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 4)) pages.push_back(at);
  return pages;
}
size_t FirstAudioPage(const std::string& bytes) {
  for (size_t at : PageStarts(bytes)) {
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = granule << 8 | uint8_t(bytes[at + 6 + size_t(i)]);
    if (granule != 0) return at;
  }
  return bytes.size();
}

// Damage after good headers, truncation included, loses sound: the piece
// opens and plays what it can, and the loss is told once, however often
// the piece loops.
TEST_F(OggPlayer, DamageAfterTheHeadersIsToldOncePerPiece) {
  constexpr int kLong = 2 * 44100;  // several audio pages
  const std::string good = MakeOggFile(LoopableTone(kLong, 200, 12000), 2, 44100);
  const std::vector<size_t> pages = PageStarts(good);
  const size_t audio = FirstAudioPage(good);
  ASSERT_LT(audio, pages.back());
  auto damaged = [&](size_t at) {
    std::string b = good;
    for (size_t i = at; i < at + 4 && i < b.size(); ++i) b[i] = static_cast<char>(b[i] ^ 0x5A);
    return b;
  };
  const struct {
    const char* pszWhat;
    std::string bytes;
  } cases[] = {
      {"cut right after the headers", good.substr(0, audio)},
      {"cut inside the first audio page", good.substr(0, audio + 40)},
      {"cut where the last page starts", good.substr(0, pages.back())},
      {"cut inside the last page", good.substr(0, good.size() - 10)},
      {"last byte gone", good.substr(0, good.size() - 1)},
      {"last page damaged", damaged(pages.back() + 30)},
      {"first audio page damaged", damaged(audio + 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    s_vFaults.clear();
    m_Tmp.WriteFile("bgm/cut.ogg", c.bytes);
    ASSERT_EQ(m_pPlayer->Load("bgm\\cut.ogg"), 1) << (s_vFaults.empty() ? "" : s_vFaults[0]);
    m_pPlayer->SetLoopCount(kVoxLoopForever);
    m_pPlayer->Play();
    Mix(3 * kLong);
    ASSERT_EQ(s_vFaults.size(), 1u);
    EXPECT_EQ(s_vFaults[0].rfind("bgm\\cut.ogg Play ", 0), 0u) << s_vFaults[0];
    m_pPlayer->Close();
  }
  // The whole piece, looping, is told nothing.
  s_vFaults.clear();
  m_Tmp.WriteFile("bgm/cut.ogg", good);
  ASSERT_EQ(m_pPlayer->Load("bgm\\cut.ogg"), 1);
  m_pPlayer->SetLoopCount(kVoxLoopForever);
  m_pPlayer->Play();
  Mix(3 * kLong);
  EXPECT_TRUE(s_vFaults.empty()) << s_vFaults[0];
}

// Every cut and every random change after the headers is told: at Load, or
// once while the piece plays.
TEST_F(OggPlayer, EveryDamageAfterTheHeadersIsTold) {
  const std::string good = MakeOggFile(LoopableTone(4410, 10, 12000), 2, 44100);
  const size_t audio = FirstAudioPage(good);
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<std::string> variants;
  for (size_t n = audio; n < good.size(); n += 7) variants.push_back(good.substr(0, n));
  for (int i = 0; i < 300; ++i) {
    std::string b = good;
    const size_t at = audio + next() % (good.size() - audio);
    b[at] = static_cast<char>(b[at] ^ (1 + next() % 255));
    variants.push_back(b);
  }
  for (size_t v = 0; v < variants.size(); ++v) {
    SCOPED_TRACE("variant " + std::to_string(v) + " of " + std::to_string(variants[v].size()) + " bytes");
    s_vFaults.clear();
    m_Tmp.WriteFile("bgm/x.ogg", variants[v]);
    if (m_pPlayer->Load("bgm\\x.ogg")) {
      m_pPlayer->SetLoopCount(kVoxLoopForever);
      m_pPlayer->Play();
      Mix(3 * 4410);
      m_pPlayer->Close();
    }
    ASSERT_EQ(s_vFaults.size(), 1u);
  }
}

TEST_F(OggPlayer, DamagedFilesNeverCrashOrHang) {
  CORRUPTIONPLAN plan;
  plan.nMutations = 600;
  plan.nAllTruncationsBelow = 512;
  const std::string good = MakeOggFile(LoopableTone(4410, 10, 12000), 2, 44100);
  const int n = RunCorruptionHarness(good, "bgm/x.ogg", [&] {
    s_vFaults.clear();
    // A damaged file that is refused always says why.
    if (!m_pPlayer->Load("bgm\\x.ogg")) {
      ASSERT_EQ(s_vFaults.size(), 1u);
      return;
    }
    m_pPlayer->SetLoopCount(kVoxLoopForever);
    m_pPlayer->Play();
    Mix(9000);
    m_pPlayer->Close();
  }, plan);
  EXPECT_GT(n, 600);
}

}  // namespace

#include "platform/midi_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <mutex>

#include "platform/audio.h"

namespace {

// FluidSynth and the libraries it brings (glib, JACK, libsndfile, readline
// and more) cost a start-up that plays no MIDI several milliseconds in the
// dynamic loader alone: the library is opened when the first synthesiser is
// made, and its functions are taken from it by name. The header still gives
// each function's type.
#define T4_FLUID_FUNCTIONS(X)                                                                                     \
  X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(new_fluid_synth) X(delete_fluid_synth) \
  X(fluid_set_log_function) X(fluid_synth_sfload) X(fluid_synth_system_reset) X(fluid_synth_noteon)             \
  X(fluid_synth_noteoff) X(fluid_synth_key_pressure) X(fluid_synth_cc) X(fluid_synth_program_change)             \
  X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend) X(fluid_synth_sysex) X(fluid_synth_all_notes_off)    \
  X(fluid_synth_write_s16)

struct FLUIDAPI {
#define T4_FLUID_POINTER(name) decltype(&::name) name = nullptr;
  T4_FLUID_FUNCTIONS(T4_FLUID_POINTER)
#undef T4_FLUID_POINTER
  // Empty once every function is found.
  std::string strError;
};

FLUIDAPI LoadFluidApi() {
  FLUIDAPI api;
  // Kept open for the rest of the process: synthesisers outlive any one
  // piece, and the cached one is never freed.
  void* lib = dlopen(T4_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    api.strError = std::string("FluidSynth cannot be loaded: ") + (why ? why : T4_FLUIDSYNTH_SONAME);
    return api;
  }
#define T4_FLUID_LOOKUP(name)                                                    \
  api.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));           \
  if (!api.name && api.strError.empty()) api.strError = "FluidSynth has no " #name;
  T4_FLUID_FUNCTIONS(T4_FLUID_LOOKUP)
#undef T4_FLUID_LOOKUP
  return api;
}

// Opened once, by the first thread that makes a synthesiser.
const FLUIDAPI& Fluid() {
  static const FLUIDAPI api = LoadFluidApi();
  return api;
}

const std::string kPackageSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Written by tests before any music plays; read by whoever opens a stream.
MIDISYNTHFACTORY s_pfnFactory = nullptr;
std::string s_strSoundFont = kPackageSoundFont;

// The device between two streams, with what it was made by. Loading the
// sound font also takes long next to starting a piece. Left to the end of
// the process (the library stays open for it). Guarded by s_DeviceLock.
struct KEPTDEVICE {
  cMidiSynth* pSynth = nullptr;
  MIDISYNTHFACTORY pfnMaker = nullptr;
  std::string strFont;
};
std::mutex s_DeviceLock;
KEPTDEVICE s_Kept;

struct FLUIDSET {
  fluid_settings_t* pSettings = nullptr;
  fluid_synth_t* pSynth = nullptr;
};

void FreeSet(FLUIDSET& s) {
  if (s.pSynth) Fluid().delete_fluid_synth(s.pSynth);
  if (s.pSettings) Fluid().delete_fluid_settings(s.pSettings);
  s = FLUIDSET{};
}

class cFluidSynth final : public cMidiSynth {
 public:
  explicit cFluidSynth(FLUIDSET set) : m_Set(set) {}
  ~cFluidSynth() override { FreeSet(m_Set); }
  void ShortMessage(uint32_t m) override {
    const int status = m & 0xFF, ch = status & 0x0F, d1 = (m >> 8) & 0x7F, d2 = (m >> 16) & 0x7F;
    fluid_synth_t* s = m_Set.pSynth;
    switch (status & 0xF0) {
      case 0x80: Fluid().fluid_synth_noteoff(s, ch, d1); break;
      case 0x90: d2 ? Fluid().fluid_synth_noteon(s, ch, d1, d2) : Fluid().fluid_synth_noteoff(s, ch, d1); break;
      case 0xA0: Fluid().fluid_synth_key_pressure(s, ch, d1, d2); break;
      case 0xB0: Fluid().fluid_synth_cc(s, ch, d1, d2); break;
      case 0xC0: Fluid().fluid_synth_program_change(s, ch, d1); break;
      case 0xD0: Fluid().fluid_synth_channel_pressure(s, ch, d1); break;
      case 0xE0: Fluid().fluid_synth_pitch_bend(s, ch, d1 | d2 << 7); break;
      default: break;  // system messages carry no sound
    }
  }
  void LongMessage(const uint8_t* p, size_t n) override {
    // FluidSynth takes a whole message's bytes between F0 and F7.
    if (!m_Joiner.Add(p, n, m_vWhole)) return;
    Fluid().fluid_synth_sysex(m_Set.pSynth, reinterpret_cast<const char*>(m_vWhole.data() + 1),
                              static_cast<int>(m_vWhole.size() - 2), nullptr, nullptr, nullptr, 0);
  }
  void AllNotesOff() override { Fluid().fluid_synth_all_notes_off(m_Set.pSynth, -1); }
  void Render(int16_t* p, int n) override { Fluid().fluid_synth_write_s16(m_Set.pSynth, n, p, 0, 2, p, 1, 2); }

 private:
  FLUIDSET m_Set;
  cSysExJoiner m_Joiner;
  std::vector<uint8_t> m_vWhole;
};

void QuietLog(int, const char*, void*) {}

std::unique_ptr<cMidiSynth> CreateFluidSynth(std::string& error) {
  if (!Fluid().strError.empty()) {
    error = Fluid().strError;
    return nullptr;
  }
  // FluidSynth's own warnings would go to standard error; failures are
  // reported by the caller with the reason below.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    Fluid().fluid_set_log_function(level, QuietLog, nullptr);
  FLUIDSET set;
  set.pSettings = Fluid().new_fluid_settings();
  if (!set.pSettings) {
    error = "the synthesiser's settings cannot be made";
    return nullptr;
  }
  Fluid().fluid_settings_setnum(set.pSettings, "synth.sample-rate", double(kAudioMixRate));
  Fluid().fluid_settings_setnum(set.pSettings, "synth.gain", 0.6);
  set.pSynth = Fluid().new_fluid_synth(set.pSettings);
  if (!set.pSynth) {
    FreeSet(set);
    error = "the synthesiser cannot be made";
    return nullptr;
  }
  if (Fluid().fluid_synth_sfload(set.pSynth, s_strSoundFont.c_str(), 1) == FLUID_FAILED) {
    error = "the sound font " + s_strSoundFont + " cannot be loaded";
    FreeSet(set);
    return nullptr;
  }
  return std::make_unique<cFluidSynth>(set);
}

}  // namespace

std::unique_ptr<cMidiSynth> OpenMidiDevice(std::string& error) {
  {
    std::lock_guard<std::mutex> lk(s_DeviceLock);
    if (s_Kept.pSynth && s_Kept.pfnMaker == s_pfnFactory && s_Kept.strFont == s_strSoundFont) {
      std::unique_ptr<cMidiSynth> p(s_Kept.pSynth);
      s_Kept.pSynth = nullptr;
      return p;
    }
    delete s_Kept.pSynth;
    s_Kept.pSynth = nullptr;
  }
  return s_pfnFactory ? s_pfnFactory(error) : CreateFluidSynth(error);
}

void CloseMidiDevice(std::unique_ptr<cMidiSynth> pSynth) {
  if (!pSynth) return;
  pSynth->AllNotesOff();
  std::lock_guard<std::mutex> lk(s_DeviceLock);
  if (s_Kept.pSynth) return;  // a second stream's own synthesiser goes
  s_Kept.pSynth = pSynth.release();
  s_Kept.pfnMaker = s_pfnFactory;
  s_Kept.strFont = s_strSoundFont;
}

bool cSysExJoiner::Add(const uint8_t* p, size_t n, std::vector<uint8_t>& whole) {
  if (!p || n == 0) return false;
  if (p[0] == 0xF0) {
    m_vPending.assign(p, p + n);
    m_bOpen = true;
  } else if (p[0] == 0xF7 && m_bOpen) {
    m_vPending.insert(m_vPending.end(), p + 1, p + n);
  } else if (p[0] == 0xF7 && n >= 2 && p[1] == 0xF0) {
    m_vPending.assign(p + 1, p + n);
    m_bOpen = true;
  } else {
    return false;
  }
  if (m_vPending.size() > kMaxMessageBytes) {
    m_vPending.clear();
    m_bOpen = false;
    return false;
  }
  if (m_vPending.size() < 2 || m_vPending.back() != 0xF7) return false;
  whole.swap(m_vPending);
  m_vPending.clear();
  m_bOpen = false;
  return true;
}

const std::string& SoundFontPathForTests() { return s_strSoundFont; }

void SetMidiSynthFactoryForTests(MIDISYNTHFACTORY pfnFactory) { s_pfnFactory = pfnFactory; }

void SetSoundFontPathForTests(const std::string& path) { s_strSoundFont = path.empty() ? kPackageSoundFont : path; }

// The synthesiser that MIDI music plays on: FluidSynth with the TimGM6mb
// sound font, rendered into our mixer at its rate, kept from piece to piece
// as the system's MIDI device. Tests put a recording synthesiser in its
// place.
//
// FluidSynth is not linked: the first synthesiser made opens the library
// by its soname (read from the development link when the build is
// configured), so a run that plays no MIDI never loads it or what it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cMidiSynth {
 public:
  virtual ~cMidiSynth() = default;
  // status | data1 << 8 | data2 << 16, as a MIDI stream event holds it.
  virtual void ShortMessage(uint32_t nMessage) = 0;
  // A system-exclusive packet as a stream event carries it, F0 or F7 first.
  virtual void LongMessage(const uint8_t* pBytes, size_t nBytes) = 0;
  // Every sounding note released (a stopped, paused or closed stream).
  virtual void AllNotesOff() = 0;
  // nFrames stereo frames at the mixer's rate, written (not added) to pStereo.
  virtual void Render(int16_t* pStereo, int nFrames) = 0;
};

// The MIDI device the streams play on. A stream takes it when it opens and
// gives it back when it closes, and it is never reset in between: like the
// system's device, it keeps what the pieces set (programs, controllers,
// pitch bends), so a piece that sets no program plays with the previous
// piece's. A stream opened while another holds the device gets a
// synthesiser of its own. Null, with a reason in `error` (UTF-8), when the
// sound font cannot be loaded or the synthesiser cannot be made.
std::unique_ptr<cMidiSynth> OpenMidiDevice(std::string& error);
// Notes released; the synthesiser is kept for the next stream.
void CloseMidiDevice(std::unique_ptr<cMidiSynth> pSynth);

// System-exclusive packets joined into whole messages (F0 ... F7) for a
// synthesiser that takes only whole ones. A file's events carry a message
// whole (F0 ... F7), or begun in an F0 packet and continued in F7 packets
// until one ends with F7; an F7 packet outside a message carries bytes to
// send as they are, which are a message when they begin with F0.
class cSysExJoiner {
 public:
  // True when the packet completed a message, which is then in `whole`.
  bool Add(const uint8_t* pBytes, size_t nBytes, std::vector<uint8_t>& whole);

  // Longer messages are dropped: no synthesiser takes one, and a damaged
  // file that never ends its message must not grow the buffer for ever.
  static constexpr size_t kMaxMessageBytes = 65536;

 private:
  std::vector<uint8_t> m_vPending;
  bool m_bOpen = false;
};

// Where the sound font is looked for (the Debian package's file).
const std::string& SoundFontPathForTests();

// Tests: another synthesiser maker (null restores FluidSynth), and another
// sound font file ("" restores the package's). A kept device made otherwise
// is not taken again.
typedef std::unique_ptr<cMidiSynth> (*MIDISYNTHFACTORY)(std::string& error);
void SetMidiSynthFactoryForTests(MIDISYNTHFACTORY pfnFactory);
void SetSoundFontPathForTests(const std::string& path);

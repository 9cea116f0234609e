#include "platform/midi_synth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using BYTES = std::vector<uint8_t>;

// Packets in, whole messages out, for a synthesiser that takes only whole
// messages: one message may come in one packet or in several.
TEST(SysExJoiner, PacketsBecomeWholeMessages) {
  struct CASE {
    const char* what;
    std::vector<BYTES> packets;
    std::vector<BYTES> messages;
  } cases[] = {
      {"whole in F0", {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}, {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
      {"whole in F7 (escaped)", {{0xF7, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}, {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
      {"begun in F0, ended in F7s",
       {{0xF0, 0x41, 0x10}, {0xF7, 0x42, 0x12}, {0xF7, 0x40, 0xF7}},
       {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0xF7}}},
      {"begun in F7, ended in F7", {{0xF7, 0xF0, 0x43}, {0xF7, 0x10, 0xF7}}, {{0xF0, 0x43, 0x10, 0xF7}}},
      {"raw bytes that are no message", {{0xF7, 0xF8}, {0xF7}}, {}},
      {"a new message drops an unended one", {{0xF0, 0x41}, {0xF0, 0x7E, 0xF7}}, {{0xF0, 0x7E, 0xF7}}},
      {"after a whole one, F7 starts nothing", {{0xF0, 0x7E, 0xF7}, {0xF7, 0x01, 0xF7}}, {{0xF0, 0x7E, 0xF7}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    cSysExJoiner joiner;
    std::vector<BYTES> got;
    for (const BYTES& p : c.packets) {
      BYTES whole;
      if (joiner.Add(p.data(), p.size(), whole)) got.push_back(whole);
    }
    EXPECT_EQ(got, c.messages);
  }
}

// A message that never ends is dropped at the bound, and the next one is
// whole again.
TEST(SysExJoiner, AnEndlessMessageIsDroppedAtItsBound) {
  cSysExJoiner joiner;
  BYTES whole;
  const BYTES start = {0xF0, 0x41};
  ASSERT_FALSE(joiner.Add(start.data(), start.size(), whole));
  const BYTES more(1 + 4096, 0x11);
  BYTES packet = more;
  packet[0] = 0xF7;
  for (size_t n = 0; n <= cSysExJoiner::kMaxMessageBytes / 4096; ++n)
    ASSERT_FALSE(joiner.Add(packet.data(), packet.size(), whole)) << n;
  const BYTES end = {0xF7, 0x22, 0xF7};
  EXPECT_FALSE(joiner.Add(end.data(), end.size(), whole));
  const BYTES next = {0xF0, 0x7E, 0xF7};
  ASSERT_TRUE(joiner.Add(next.data(), next.size(), whole));
  EXPECT_EQ(whole, next);
}

}  // namespace

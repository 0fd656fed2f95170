/*
 * Checks that PortDecoder turns sequences of port writes into the expected register writes, and
 * that opl2::is_sound_register accepts the expected number of registers.
 */
#include "audio/port_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/opl2.h"

namespace gearfray {
namespace {

TEST(PortDecoder, AddressThenDataMakesOneRegisterWrite) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
    std::vector<RegisterWrite> expected;
  };
  const std::uint16_t a = opl2::kAddressPort, d = opl2::kDataPort;
  // Each case gets a fresh decoder, so its selection starts at register 0 and no case sees
  // another's state.
  for (const Case& c : std::vector<Case>{
           {"one pair", {{a, 0xB0}, {d, 0x35}}, {{0xB0, 0x35}}},
           {"the selection stays for a second data write", {{a, 0xA7}, {d, 0x70}, {d, 0x0D}}, {{0xA7, 0x70}, {0xA7, 0x0D}}},
           {"the last address counts", {{a, 0x20}, {a, 0x40}, {d, 0x0F}}, {{0x40, 0x0F}}},
           {"power-on selection is register 0", {{d, 0x12}}, {{0x00, 0x12}}},
           {"other ports are not the chip's", {{a, 0x20}, {0x61, 0x03}, {0x38A, 0x55}, {d, 0x01}}, {{0x20, 0x01}}},
       }) {
    PortDecoder decoder;
    std::vector<RegisterWrite> got;
    for (auto [port, value] : c.writes) {
      if (auto w = decoder.write(port, value)) got.push_back(*w);
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(Opl2Registers, SoundRegistersAreTheMappedOnesLessTheTimers) {
  int count = 0;
  // Three single registers, plus 5 × 18 = 90 operator registers, plus 3 × 9 = 27 channel
  // registers, make 120.
  for (int reg = 0; reg < 256; ++reg) count += opl2::is_sound_register(static_cast<std::uint8_t>(reg));
  // 0x01, 0x08, 0xBD; five groups of 18 operators; three of 9 channels.
  EXPECT_EQ(count, 3 + 5 * 18 + 3 * 9);
  // Spot checks on both sides: the first list must be refused and the second accepted, each
  // printed in hex on failure.
  for (std::uint8_t reg : {0x00, 0x02, 0x03, 0x04, 0x26, 0x27, 0x2E, 0x36, 0xA9, 0xBE, 0xC9, 0xF6}) {
    EXPECT_FALSE(opl2::is_sound_register(reg)) << std::hex << int(reg);
  }
  for (std::uint8_t reg : {0x01, 0x08, 0x20, 0x35, 0x55, 0xA8, 0xB0, 0xBD, 0xC8, 0xE0, 0xF5}) {
    EXPECT_TRUE(opl2::is_sound_register(reg)) << std::hex << int(reg);
  }
}

}  // namespace
}  // namespace gearfray

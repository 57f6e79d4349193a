#include <gtest/gtest.h>

#include "fakes/guarded_buffer.h"
#include "zvutils.h"

namespace {

struct ParseCase {
  const char *text;
  uint64_t value;
};

TEST(Dplatoi64, ParsesTheLeadingDigitsOnly) {
  const ParseCase cases[] = {
      {"12345", 12345},
      {"12a3", 12},
      {"007", 7},
      {"abc", 0},
      {"+7", 0},
      {"-7", 0},
      {" 42", 0},
      {"", 0},
      {nullptr, 0},
      {"18446744073709551615", UINT64_MAX},
      {"000000000000000000000000018446744073709551615", UINT64_MAX},
      {"4\xb2", 4},  // a byte of 128 or more ends the run, signed char or not
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Dplatoi64(c.text), c.value) << (c.text != nullptr ? c.text : "(null)");
  }
}

TEST(Dplatoi64, SaturatesBeyondUint64) {
  EXPECT_EQ(Dplatoi64("18446744073709551616"), UINT64_MAX);
  EXPECT_EQ(Dplatoi64("99999999999999999999999"), UINT64_MAX);
  EXPECT_EQ(Dplatoi64("184467440737095516150"), UINT64_MAX);
}

uint32_t Le(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return b0 | (b1 << 8) | (b2 << 16) | (static_cast<uint32_t>(b3) << 24);
}

TEST(ZvLogEquipCallId, NumberOrFirstFourBytes) {
  struct Case {
    const char *text;
    uint32_t id;
  };
  const Case cases[] = {
      {"12345", 12345},
      {"4294967297", 1},                           // 2^32 + 1: low 32 bits
      {"4294967296", Le(0x34, 0x32, 0x39, 0x34)},  // 2^32: low bits zero
      {"abcd", Le(0x61, 0x62, 0x63, 0x64)},
      {"abcdef", Le(0x61, 0x62, 0x63, 0x64)},
      {"abc", Le(0x61, 0x62, 0x63, 0)},
      {" 42", Le(0x20, 0x34, 0x32, 0)},
      {"\xff\x80xy", Le(0xff, 0x80, 0x78, 0x79)},  // high bytes are not sign-extended
      {"0", Le(0x30, 0, 0, 0)},                    // nothing past the NUL is read
      {"00", Le(0x30, 0x30, 0, 0)},
      {"", 0},
      {nullptr, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(zvLogEquipCallId(c.text), c.id) << (c.text != nullptr ? c.text : "(null)");
  }
}

TEST(ZvLogEquipCallId, ShortTextsAreReadOnlyUpToTheirNul) {
  // Flush against an inaccessible page: a read past the NUL faults.
  test_support::GuardedBuffer page(2, test_support::GuardedBuffer::Guard::kAfter);
  char *text = reinterpret_cast<char *>(page.data());
  text[0] = '0';
  text[1] = '\0';
  EXPECT_EQ(zvLogEquipCallId(text), Le(0x30, 0, 0, 0));
  EXPECT_EQ(Dplatoi64(text), 0u);
  EXPECT_EQ(zvLogEquipCallId(text + 1), 0u);
}

}  // namespace

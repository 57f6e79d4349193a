#include <gtest/gtest.h>

#include "tests/fakes/guarded_buffer.h"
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

// Past 2^64 - 1 the value keeps wrapping: value * 10 + digit, modulo 2^64.
TEST(Dplatoi64, WrapsModulo2To64BeyondUint64) {
  const ParseCase cases[] = {
      {"18446744073709551616", 0},  // 2^64
      {"18446744073709551617", 1},
      {"36893488147419103233", 1},                       // 2^65 + 1
      {"184467440737095516150", 18446744073709551606u},  // (2^64 - 1) * 10
      {"100000000000000000000", 7766279631452241920u},   // 10^20
      {"100000000000000000001", 7766279631452241921u},
      {"99999999999999999999999", 200376420520689663u},
      {"18446744073709551616x", 0},  // the run still ends at the first non-digit
  };
  for (const auto &c : cases) EXPECT_EQ(Dplatoi64(c.text), c.value) << c.text;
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
      // 21 digits: distinct calls keep distinct identifiers.
      {"100000000000000000001", 0x63100001},
      {"100000000000000000002", 0x63100002},
      {"18446744073709551616", Le(0x31, 0x38, 0x34, 0x34)},  // 2^64 wraps to 0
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

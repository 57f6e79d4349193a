// Call-identifier parsers against a plain model, on any bytes: digits only
// from the first byte, the value modulo 2^64 for runs beyond 2^64 - 1, and
// the four-byte fallback that never reads past the NUL.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "fuzz_input.h"
#include "zvutils.h"

namespace {

// The value of the leading digit run modulo 2^64, summed by place value from
// the last digit up (each digit times its power of ten, both mod 2^64), not
// by the parser's digit-by-digit recurrence.
uint64_t ModelParse(const std::string &text) {
  size_t run = 0;
  while (run < text.size() && text[run] >= '0' && text[run] <= '9') ++run;
  uint64_t value = 0;
  uint64_t place = 1;
  for (size_t i = run; i-- > 0;) {
    value += static_cast<uint64_t>(text[i] - '0') * place;
    place *= 10;
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // A C text: up to the first NUL, in a buffer of exactly its length + 1 so
  // that any read past the terminator is caught.
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.substr(0, text.find('\0'));
  char *buffer = new char[text.size() + 1];
  memcpy(buffer, text.c_str(), text.size() + 1);

  const uint64_t parsed = Dplatoi64(buffer);
  ZV_FUZZ_CHECK(parsed == ModelParse(text));
  // Up to 19 digits nothing wraps: the C library's parse agrees exactly.
  const std::string run = text.substr(0, text.find_first_not_of("0123456789"));
  if (run.size() <= 19) ZV_FUZZ_CHECK(parsed == strtoull(run.c_str(), nullptr, 10));

  uint32_t expected = static_cast<uint32_t>(parsed);
  if (expected == 0) {
    for (size_t i = 0; i < 4 && i < text.size(); ++i) {
      expected |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
  }
  ZV_FUZZ_CHECK(zvLogEquipCallId(buffer) == expected);
  if (text.size() >= 3) ZV_FUZZ_CHECK(zvLogEquipCallId(buffer) != 0);
  delete[] buffer;

  ZV_FUZZ_CHECK(Dplatoi64(nullptr) == 0 && zvLogEquipCallId(nullptr) == 0);
  return 0;
}

// Call-identifier parsers against a plain model, on any bytes: digits only
// from the first byte, saturation beyond 2^64 - 1, and the four-byte
// fallback that never reads past the NUL.
#include <stdint.h>

#include <string>

#include "fuzz_input.h"
#include "zvutils.h"

namespace {

uint64_t ModelParse(const std::string &text) {
  uint64_t value = 0;
  for (unsigned char c : text) {
    if (c < '0' || c > '9') break;
    const unsigned digit = c - '0';
    if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
    value = value * 10 + digit;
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

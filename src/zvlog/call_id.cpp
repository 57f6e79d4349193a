// Call-identifier parsing: Dplatoi64 and zvLogEquipCallId.
#include "zvutils.h"

extern "C" {

uint64_t Dplatoi64(const char *text) {
  if (text == nullptr) return 0;
  uint64_t value = 0;
  // Unsigned bytes: on targets where char is signed, bytes of 128 and above
  // must still fail the digit test rather than compare as negative.
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
       *p >= '0' && *p <= '9'; ++p) {
    // Unsigned arithmetic wraps modulo 2^64: a run longer than 20 digits
    // keeps its low 64 bits, so long identifiers stay apart.
    value = value * 10 + static_cast<uint64_t>(*p - '0');
  }
  return value;
}

uint32_t zvLogEquipCallId(const char *text) {
  if (text == nullptr) return 0;
  const uint32_t numeric = static_cast<uint32_t>(Dplatoi64(text));
  if (numeric != 0) return numeric;
  // First four bytes, little-endian, never reading past the NUL: bytes
  // beyond it count as zero.
  uint32_t id = 0;
  for (unsigned i = 0; i < 4 && text[i] != '\0'; ++i) {
    id |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  }
  return id;
}

}  // extern "C"

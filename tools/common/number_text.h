// Decimal numbers on the tools' command lines and in stream headers: digits only
// (a leading '-' where a sign is allowed), no blanks, no '+', any number of
// leading zeros, and a limit checked before each step so nothing overflows.
#ifndef ZV_TOOLS_COMMON_NUMBER_TEXT_H
#define ZV_TOOLS_COMMON_NUMBER_TEXT_H

#include <stdint.h>

#include <string>

namespace zvtool {

enum class Number { kOk, kMalformed, kTooLarge };

// 0 to `max` (at most INT64_MAX / 10).
inline Number ParseUnsigned(const std::string &text, int64_t max, int64_t *value) {
  if (text.empty()) return Number::kMalformed;
  int64_t v = 0;
  bool tooLarge = false;
  for (char c : text) {
    if (c < '0' || c > '9') return Number::kMalformed;
    if (!tooLarge) {
      v = v * 10 + (c - '0');
      tooLarge = v > max;
    }
  }
  if (tooLarge) return Number::kTooLarge;
  *value = v;
  return Number::kOk;
}

// -(max + 1) to `max`.
inline Number ParseSigned(const std::string &text, int64_t max, int64_t *value) {
  if (!text.empty() && text[0] == '-') {
    int64_t magnitude = 0;
    const Number n = ParseUnsigned(text.substr(1), max + 1, &magnitude);
    if (n == Number::kOk) *value = -magnitude;
    return n;
  }
  return ParseUnsigned(text, max, value);
}

}  // namespace zvtool

#endif  // ZV_TOOLS_COMMON_NUMBER_TEXT_H

// A frame rate as a Y4M stream states it, N:D frames a second: read from a
// Y4M input's header or from --frame-rate, written into a Y4M output's.
#ifndef ZV_TOOLS_ZVROTATE_INPUT_FRAME_RATE_H
#define ZV_TOOLS_ZVROTATE_INPUT_FRAME_RATE_H

#include <stdint.h>

#include <string>

#include "common/number_text.h"

namespace zvrotate {

struct FrameRate {
  int64_t num = 25;
  int64_t den = 1;
};

// "N" or "N:D", both from 1 to 2^31 - 1; false otherwise.
inline bool ParseFrameRate(const std::string &text, FrameRate *rate) {
  using zvtool::Number;
  const size_t colon = text.find(':');
  FrameRate r;
  if (zvtool::ParseUnsigned(text.substr(0, colon), INT32_MAX, &r.num) != Number::kOk) return false;
  if (colon != std::string::npos &&
      zvtool::ParseUnsigned(text.substr(colon + 1), INT32_MAX, &r.den) != Number::kOk) {
    return false;
  }
  if (r.num < 1 || r.den < 1) return false;
  *rate = r;
  return true;
}

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_INPUT_FRAME_RATE_H

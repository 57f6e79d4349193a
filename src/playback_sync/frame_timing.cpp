// skipFrame: has `now` reached one frame period (less a 10 ms margin) after
// `reference`?
#include "zvutils.h"

namespace {

constexpr uint32_t kUsPerSec = 1000000;
constexpr uint64_t kNsPerUs = 1000;
constexpr uint64_t kMarginUs = 10000;
// (2^63 - 1) / 1000: the largest lead a nanosecond clock can have over the
// due time once both are in microseconds. Anything above is a negative
// difference that wrapped.
constexpr uint64_t kLeadBoundUs = 9223372036854775ull;

}  // namespace

extern "C" int skipFrame(uint64_t now, uint64_t reference, uint32_t fps) {
  // Rates above one frame per microsecond give a period of 0, as does 0 fps.
  const uint32_t periodUs = fps == 0 ? 0 : kUsPerSec / fps;
  // Unsigned on purpose: a due time before time zero and a `now` before the
  // due time both wrap modulo 2^64, and the bound below sorts them out.
  const uint64_t dueUs = reference / kNsPerUs + periodUs - kMarginUs;
  const uint64_t leadUs = now / kNsPerUs - dueUs;
  return leadUs < kLeadBoundUs ? 1 : 0;
}

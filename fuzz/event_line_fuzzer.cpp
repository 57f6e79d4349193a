// Event lines from hostile prefixes and caller texts (passed through a fixed
// "%s" format), any value, any priority, either switch state. The line that
// reaches the Android log and the diagnostic service is exactly the model's:
// prefix cut to 127 bytes, the three numeric fields whole, the caller text
// cut where the line reaches 511 characters; and it takes the route its
// priority and the switch give it.
#include <unistd.h>

#include <string>

#include "capture_platform.h"
#include "fuzz_input.h"
#include "zvutils.h"

namespace {

std::string Field(int64_t v) { return "| " + std::to_string(v) + " |"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool registered = zvLogDiagInit() != 0;
  ZV_FUZZ_CHECK(registered);
  static const int32_t kPriorities[] = {0, 1, 2, 3, 4, 8, 16, 32, 64, 65, -1, 12, 5, 128};
  zv_fuzz::Input in(data, size);
  const uint8_t pick = in.Byte();
  const int32_t priority = pick < 200
                               ? kPriorities[pick % (sizeof kPriorities / sizeof kPriorities[0])]
                               : in.Int<int32_t>();
  const bool mirror = (in.Byte() & 1) != 0;
  const int32_t value = in.Int<int32_t>();
  std::string prefix = in.Until('\0');
  const std::string text = in.Until('\0');

  adbLogPropertyValue = mirror ? 1 : 0;
  capture::Reset();
  zvLogEventSimple(priority, prefix.c_str(), value, "%s", text.c_str());

  std::string line = prefix.substr(0, 127) + Field(value) + Field(getpid()) + Field(gettid());
  ZV_FUZZ_CHECK(line.size() <= 172);  // the numeric fields always fit whole
  line = (line + text).substr(0, 511);

  // The routing rule, stated on its own terms rather than as a table:
  // 0 and the powers of two up to 64 are routed; 8 and 64 are errors, which
  // always reach the Android log and the error print; 32 never reaches the
  // Android log; 0, 1 and 2 reach the service only while mirroring; every
  // other Android line waits for the switch.
  const uint32_t p = static_cast<uint32_t>(priority);
  const bool routed = p <= 64 && (p & (p - 1)) == 0;
  const bool error = p == 8 || p == 64;
  const bool android = routed && p != 32 && (error || mirror);
  const bool diag = routed && (p >= 4 || mirror);
  const char *androidPrefix = error ? "ZVLP_ERROR : " : p == 16 ? "ZVLP_CRITICAL : " : "";

  ZV_FUZZ_CHECK(capture::g.androidLines == (android ? 1 : 0));
  if (android) {
    ZV_FUZZ_CHECK(strcmp(capture::g.androidTag, "ZARer") == 0);
    ZV_FUZZ_CHECK(capture::g.android == androidPrefix + line);
  }
  ZV_FUZZ_CHECK(capture::g.diagTexts == (diag ? 1 : 0));
  if (diag) {
    ZV_FUZZ_CHECK(capture::g.diagMask == (error ? 8u : 4u));
    ZV_FUZZ_CHECK(strlen(capture::g.diag) <= 511);
    ZV_FUZZ_CHECK(capture::g.diag == line);
  }
  return 0;
}

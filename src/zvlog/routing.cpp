// zvLogPrint: routes a finished text by library priority.
#include "outlets/android_log.h"
#include "zvutils.h"

namespace {

enum class Diag : uint8_t { kNone, kPrint, kErrorPrint };

// One row per routed priority. The Android line, when there is one, is
// written before the diagnostic call.
struct Route {
  const char *androidPrefix;  // written before the text; nullptr: no Android line
  bool androidAlways;         // false: only while mirroring
  Diag diag;
  bool diagAlways;  // false: only while mirroring
};

bool LookUp(uint32_t priority, Route *route) {
  switch (priority) {
    case 0:
    case 1:
    case 2:
      *route = {"", false, Diag::kPrint, false};
      return true;
    case 4:
      *route = {"", false, Diag::kPrint, true};
      return true;
    case 8:
    case 64:
      *route = {"ZVLP_ERROR : ", true, Diag::kErrorPrint, true};
      return true;
    case 16:
      *route = {"ZVLP_CRITICAL : ", false, Diag::kPrint, true};
      return true;
    case 32:
      *route = {nullptr, false, Diag::kPrint, true};
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" void zvLogPrint(int32_t priority, const char *text) {
  Route route;
  // Unsigned, so every negative priority is out of range too.
  if (!LookUp(static_cast<uint32_t>(priority), &route)) return;
  if (text == nullptr) text = "";
  const bool mirroring = adbLogPropertyValue != 0;
  if (route.androidPrefix != nullptr && (route.androidAlways || mirroring)) {
    zv::AndroidLog(zv::LogTag::kRouting, "%s%s", route.androidPrefix, text);
  }
  if (route.diagAlways || mirroring) {
    if (route.diag == Diag::kErrorPrint) {
      zvLogDiagErrorPrint(text);
    } else {
      zvLogDiagPrint(text);
    }
  }
}

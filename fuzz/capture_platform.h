// Platform stand-ins for the fuzz targets: they keep the last Android-log
// line and the last diagnostic text print in fixed buffers, accept the
// registration, and answer every property with its default. Fast enough to
// run millions of times; nothing grows.
#ifndef ZV_FUZZ_CAPTURE_PLATFORM_H
#define ZV_FUZZ_CAPTURE_PLATFORM_H

#include <stdint.h>

namespace capture {

struct Captured {
  int androidLines;
  char androidTag[32];
  char android[2048];  // the last Android-log message, as liblog formatted it
  int diagTexts;       // msg_sprintf calls whose record format is "%s"
  uint32_t diagMask;
  char diag[2048];  // the last such text
  int diagSends;    // every other send
};

extern Captured g;

// Installs the Android-log hook (once) and clears what was captured.
void Reset();

}  // namespace capture

#endif  // ZV_FUZZ_CAPTURE_PLATFORM_H

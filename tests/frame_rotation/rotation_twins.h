// Every exported per-angle rotation function beside its reference twin: the
// one table that the tests and the benchmarks walk.
#ifndef ZV_TESTS_FRAME_ROTATION_ROTATION_TWINS_H
#define ZV_TESTS_FRAME_ROTATION_ROTATION_TWINS_H

#include "frame_rotation/rotate_ref.h"
#include "zvutils.h"

namespace rotation_test {

using LumaFn = void (*)(uint8_t *, const uint8_t *, int32_t, int32_t, int32_t, int32_t);
using ChromaFn = void (*)(const RotateFrameDesc *);

struct Twins {
  int angle;
  bool quarterTurn;  // output rows and columns swap places
  const char *lumaName;
  LumaFn luma, lumaRef;
  const char *chromaName;
  ChromaFn chroma, chromaRef;
};

inline constexpr Twins kTwinsByAngle[] = {
    {0, false, "RotateYPlaneBy0Degrees", RotateYPlaneBy0Degrees, zv::ref::RotateY0,
     "RotateUVPlaneBy0Degrees", RotateUVPlaneBy0Degrees, zv::ref::RotateUV0},
    {90, true, "RotateYPlaneBy90Degrees", RotateYPlaneBy90Degrees, zv::ref::RotateY90,
     "RotateUVPlaneBy90Degrees", RotateUVPlaneBy90Degrees, zv::ref::RotateUV90},
    {180, false, "RotateYPlaneBy180Degrees", RotateYPlaneBy180Degrees, zv::ref::RotateY180,
     "RotateUVPlaneBy180Degrees", RotateUVPlaneBy180Degrees, zv::ref::RotateUV180},
    {270, true, "RotateYPlaneBy270Degrees", RotateYPlaneBy270Degrees, zv::ref::RotateY270,
     "RotateUVPlaneBy270Degrees", RotateUVPlaneBy270Degrees, zv::ref::RotateUV270},
};

// The functions a mount angle selects: 90, 180 and 270 turn, every other
// angle takes the 0-degree ones, as the frame driver does.
inline const Twins &TwinsFor(int mountAngle) {
  for (const Twins &t : kTwinsByAngle) {
    if (t.angle == mountAngle) return t;
  }
  return kTwinsByAngle[0];
}

}  // namespace rotation_test

#endif  // ZV_TESTS_FRAME_ROTATION_ROTATION_TWINS_H

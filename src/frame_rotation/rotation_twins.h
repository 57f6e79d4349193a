// Every exported per-angle rotation function beside its reference twin: the
// one table that the tests, the fuzzers and the benchmarks walk.
#ifndef ZV_SRC_FRAME_ROTATION_ROTATION_TWINS_H
#define ZV_SRC_FRAME_ROTATION_ROTATION_TWINS_H

#include "frame_rotation/dispatch.h"
#include "frame_rotation/rotate_ref.h"
#include "zvutils.h"

namespace zv {
namespace rot {

struct Twins {
  int angle;
  bool quarterTurn;  // output rows and columns swap places
  const char *lumaName;
  LumaFn luma, lumaRef;
  const char *chromaName;
  ChromaFn chroma, chromaRef;
};

inline constexpr Twins kTwinsByAngle[] = {
    {0, false, "RotateYPlaneBy0Degrees", RotateYPlaneBy0Degrees, ref::RotateY0,
     "RotateUVPlaneBy0Degrees", RotateUVPlaneBy0Degrees, ref::RotateUV0},
    {90, true, "RotateYPlaneBy90Degrees", RotateYPlaneBy90Degrees, ref::RotateY90,
     "RotateUVPlaneBy90Degrees", RotateUVPlaneBy90Degrees, ref::RotateUV90},
    {180, false, "RotateYPlaneBy180Degrees", RotateYPlaneBy180Degrees, ref::RotateY180,
     "RotateUVPlaneBy180Degrees", RotateUVPlaneBy180Degrees, ref::RotateUV180},
    {270, true, "RotateYPlaneBy270Degrees", RotateYPlaneBy270Degrees, ref::RotateY270,
     "RotateUVPlaneBy270Degrees", RotateUVPlaneBy270Degrees, ref::RotateUV270},
};

// The functions a mount angle selects: 90, 180 and 270 turn, every other
// angle takes the 0-degree ones, as the frame driver does.
inline const Twins &TwinsFor(int mountAngle) {
  for (const Twins &t : kTwinsByAngle) {
    if (t.angle == mountAngle) return t;
  }
  return kTwinsByAngle[0];
}

}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_ROTATION_TWINS_H

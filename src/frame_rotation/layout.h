// What a frame record's chroma planes are, decided once per call: the fast
// paths and RotateUVPlane's traces read the same answer.
#ifndef ZV_SRC_FRAME_ROTATION_LAYOUT_H
#define ZV_SRC_FRAME_ROTATION_LAYOUT_H

#include <stdint.h>

#include "zvutils.h"

namespace zv {
namespace rot {
// Unnamed: the per-level translation units include this header with their
// own code-generation flags, and no copy built for one level may be linked
// into another (see fast_paths.h).
namespace {

enum class ChromaKind : uint8_t {
  kPairs,   // pixel strides 2, equal row strides, the planes one byte apart
  kPlanar,  // pixel strides 1
  kOther,
};

struct ChromaLayout {
  ChromaKind kind;
  bool swap;             // kPairs: Cb comes first (NV12), so each pair's bytes exchange
  const uint8_t *pairs;  // kPairs: the first byte of the first pair
};

// The planes' addresses are compared as numbers: no pointer is formed from
// them, so null or unrelated planes are no undefined behaviour.
inline ChromaLayout ClassifyChroma(const RotateFrameDesc &d) {
  if (d.crPixelStride == 1 && d.cbPixelStride == 1) return {ChromaKind::kPlanar, false, nullptr};
  if (d.crPixelStride == 2 && d.cbPixelStride == 2 && d.crRowStride == d.cbRowStride) {
    const uintptr_t cr = reinterpret_cast<uintptr_t>(d.pSrcCr);
    const uintptr_t cb = reinterpret_cast<uintptr_t>(d.pSrcCb);
    if (cb - cr == 1) return {ChromaKind::kPairs, false, d.pSrcCr};
    if (cr - cb == 1) return {ChromaKind::kPairs, true, d.pSrcCb};
  }
  return {ChromaKind::kOther, false, nullptr};
}

}  // namespace
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_LAYOUT_H

// The reference twins: plain per-byte loops that define every output byte of
// the rotation functions. The exported functions must give exactly these
// bytes; the tests and benchmarks compare against them. They never trace.
#ifndef ZV_SRC_FRAME_ROTATION_ROTATE_REF_H
#define ZV_SRC_FRAME_ROTATION_ROTATE_REF_H

#include <stdint.h>

#include "zvutils.h"

namespace zv {
namespace ref {

// Luma: sample (i, j) at pSrc + i * rowStride + j * pixelStride into a packed
// plane, turned clockwise by the angle in the name.
void RotateY0(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width, int32_t rowStride,
              int32_t pixelStride);
void RotateY90(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width, int32_t rowStride,
               int32_t pixelStride);
void RotateY180(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                int32_t rowStride, int32_t pixelStride);
void RotateY270(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                int32_t rowStride, int32_t pixelStride);
// Whole rows at a time (pixel stride 1).
void RotateY0Rows(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                  int32_t rowStride);

// Chroma: Cr to the even, Cb to the odd byte of each destination pair.
void RotateUV0(const RotateFrameDesc *pDesc);
void RotateUV90(const RotateFrameDesc *pDesc);
void RotateUV180(const RotateFrameDesc *pDesc);
void RotateUV270(const RotateFrameDesc *pDesc);

// Half-size chroma geometry, rounding up; 0 or less for sizes below 1.
// Formed in 64 bits so that the largest sizes do not overflow.
inline int32_t HalfUp(int32_t size) { return static_cast<int32_t>((int64_t{size} + 1) / 2); }

}  // namespace ref
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_ROTATE_REF_H

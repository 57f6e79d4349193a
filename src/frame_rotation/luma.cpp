// The five exported luma entry points.
#include "frame_rotation/rotate_ref.h"
#include "zvutils.h"

extern "C" {

void RotateYPlaneBy0Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                            int32_t rowStride, int32_t pixelStride) {
  zv::ref::RotateY0(pDst, pSrc, height, width, rowStride, pixelStride);
}

void RotateYPlaneBy90Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                             int32_t rowStride, int32_t pixelStride) {
  zv::ref::RotateY90(pDst, pSrc, height, width, rowStride, pixelStride);
}

void RotateYPlaneBy180Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                              int32_t rowStride, int32_t pixelStride) {
  zv::ref::RotateY180(pDst, pSrc, height, width, rowStride, pixelStride);
}

void RotateYPlaneBy270Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                              int32_t rowStride, int32_t pixelStride) {
  zv::ref::RotateY270(pDst, pSrc, height, width, rowStride, pixelStride);
}

void RotateYPlaneBy0DegreesContigous(uint8_t *pDst, const uint8_t *pSrc, int32_t height,
                                     int32_t width, int32_t rowStride) {
  zv::ref::RotateY0Rows(pDst, pSrc, height, width, rowStride);
}

}  // extern "C"

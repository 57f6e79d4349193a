// The five exported luma entry points: pick a kernel, widen the strides.
//
// Fast paths serve pixel stride 1 (every camera's luma); any other pixel
// stride, and planes smaller than one tile, take the reference loops. Every
// path writes exactly the bytes of the reference.
#include <stddef.h>
#include <string.h>

#include "frame_rotation/kernels.h"
#include "frame_rotation/rotate_ref.h"
#include "zvutils.h"

extern "C" {

void RotateYPlaneBy0Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                            int32_t rowStride, int32_t pixelStride) {
  if (pixelStride == 1) {
    RotateYPlaneBy0DegreesContigous(pDst, pSrc, height, width, rowStride);
    return;
  }
  zv::ref::RotateY0(pDst, pSrc, height, width, rowStride, pixelStride);
}

void RotateYPlaneBy90Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                             int32_t rowStride, int32_t pixelStride) {
#if ZV_ROTATION_SIMD
  if (pixelStride == 1 && height >= zv::kern::kByteTileRows && width >= zv::kern::kByteTileCols) {
    // Clockwise: the transpose of the plane read from its last row upwards.
    const ptrdiff_t rs = rowStride;
    zv::kern::TransposeBytes(pDst, height, pSrc + (height - 1) * rs, -rs, height, width);
    return;
  }
#endif
  zv::ref::RotateY90(pDst, pSrc, height, width, rowStride, pixelStride);
}

void RotateYPlaneBy180Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                              int32_t rowStride, int32_t pixelStride) {
  if (pixelStride == 1 && height >= 1 && width >= 1) {
    // Source row i, mirrored, is destination row height - 1 - i: the
    // destination is walked from its last row.
    const ptrdiff_t w = width;
    zv::kern::MirrorBytes(pDst + (height - 1) * w, -w, pSrc, rowStride, height, width);
    return;
  }
  zv::ref::RotateY180(pDst, pSrc, height, width, rowStride, pixelStride);
}

void RotateYPlaneBy270Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                              int32_t rowStride, int32_t pixelStride) {
#if ZV_ROTATION_SIMD
  if (pixelStride == 1 && height >= zv::kern::kByteTileRows && width >= zv::kern::kByteTileCols) {
    // Counter-clockwise: the transpose written from the last destination
    // row upwards.
    const ptrdiff_t h = height;
    zv::kern::TransposeBytes(pDst + (width - 1) * h, -h, pSrc, rowStride, height, width);
    return;
  }
#endif
  zv::ref::RotateY270(pDst, pSrc, height, width, rowStride, pixelStride);
}

void RotateYPlaneBy0DegreesContigous(uint8_t *pDst, const uint8_t *pSrc, int32_t height,
                                     int32_t width, int32_t rowStride) {
  // Rows that follow each other with no gap are one block.
  if (rowStride == width && height >= 1 && width >= 1) {
    memcpy(pDst, pSrc, static_cast<size_t>(height) * static_cast<size_t>(width));
    return;
  }
  zv::ref::RotateY0Rows(pDst, pSrc, height, width, rowStride);
}

}  // extern "C"

/*
 * Computes rotations one sample at a time, with no vector code or dispatch. The luma loops walk
 * the source and scatter each byte to its turned place in a packed plane. The chroma loops walk
 * the destination instead and fetch each pair from its source position, on a grid of half the
 * frame size rounded up. Calls share no state, so they can run in any order.
 */
#include "frame_rotation/rotate_ref.h"

#include <stddef.h>
#include <string.h>

// Offsets are formed in ptrdiff_t: within the callers' 32-bit limit every
// result is the one 32-bit arithmetic gives, and nothing overflows beyond it.
namespace zv {
namespace ref {
namespace {

// The ptrdiff_t row and col widen both products before the multiplication; int32_t parameters here
// would bring back 32-bit overflow.
inline ptrdiff_t Off(ptrdiff_t row, int32_t rowStride, ptrdiff_t col, int32_t pixelStride) {
  return row * rowStride + col * pixelStride;
}

// One chroma pair: Cr sample first, then Cb, both at (r, c) of their plane.
inline void PutPair(uint8_t *pair, const RotateFrameDesc *d, ptrdiff_t r, ptrdiff_t c) {
  pair[0] = d->pSrcCr[Off(r, d->crRowStride, c, d->crPixelStride)];
  pair[1] = d->pSrcCb[Off(r, d->cbRowStride, c, d->cbPixelStride)];
}

}  // namespace

void RotateY0(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width, int32_t rowStride,
              int32_t pixelStride) {
  if (height < 1 || width < 1) return;
  for (ptrdiff_t i = 0; i < height; ++i) {
    for (ptrdiff_t j = 0; j < width; ++j) {
      pDst[i * width + j] = pSrc[Off(i, rowStride, j, pixelStride)];
    }
  }
}

void RotateY90(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width, int32_t rowStride,
               int32_t pixelStride) {
  if (height < 1 || width < 1) return;
  for (ptrdiff_t i = 0; i < height; ++i) {
    for (ptrdiff_t j = 0; j < width; ++j) {
      // The top source row becomes the rightmost column. With height 2 and width 3, sample (0, 0)
      // lands at 0 * 2 + 1 = 1 and sample (1, 2) at 2 * 2 + 0 = 4.
      pDst[j * height + (height - 1 - i)] = pSrc[Off(i, rowStride, j, pixelStride)];
    }
  }
}

void RotateY180(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                int32_t rowStride, int32_t pixelStride) {
  if (height < 1 || width < 1) return;
  for (ptrdiff_t i = 0; i < height; ++i) {
    for (ptrdiff_t j = 0; j < width; ++j) {
      // Both indices are mirrored, so in a 2 x 3 plane sample (0, 0) goes to 1 * 3 + 2 = 5, the
      // last byte.
      pDst[(height - 1 - i) * width + (width - 1 - j)] = pSrc[Off(i, rowStride, j, pixelStride)];
    }
  }
}

void RotateY270(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                int32_t rowStride, int32_t pixelStride) {
  if (height < 1 || width < 1) return;
  for (ptrdiff_t i = 0; i < height; ++i) {
    for (ptrdiff_t j = 0; j < width; ++j) {
      // The last source column becomes the first row. With height 2 and width 3, sample (0, 2)
      // goes to 0 and sample (0, 0) to 2 * 2 + 0 = 4.
      pDst[(width - 1 - j) * height + i] = pSrc[Off(i, rowStride, j, pixelStride)];
    }
  }
}

void RotateY0Rows(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                  int32_t rowStride) {
  if (height < 1 || width < 1) return;
  for (ptrdiff_t r = 0; r < height; ++r) {
    // Copies width bytes, not rowStride, so row padding stays out of the packed output. The planes
    // must not overlap, as memcpy requires.
    memcpy(pDst + r * width, pSrc + r * rowStride, static_cast<size_t>(width));
  }
}

void RotateUV0(const RotateFrameDesc *d) {
  // A 5 x 3 frame gives 3 x 2 pairs. Sizes below 1 give 0 or less, so the loops do not run and no
  // separate guard is needed.
  const ptrdiff_t h2 = HalfUp(d->height), w2 = HalfUp(d->width);
  for (ptrdiff_t row = 0; row < h2; ++row) {
    for (ptrdiff_t p = 0; p < w2; ++p) {
      // Bytes past the 2 * w2 written in each row are left untouched when dstChromaRowStride is
      // larger.
      PutPair(d->pDstChroma + row * d->dstChromaRowStride + 2 * p, d, row, p);
    }
  }
}

void RotateUV90(const RotateFrameDesc *d) {
  const ptrdiff_t h2 = HalfUp(d->height), w2 = HalfUp(d->width);
  for (ptrdiff_t row = 0; row < w2; ++row) {
    for (ptrdiff_t p = 0; p < h2; ++p) {
      // Each destination row reads one source column from the bottom up: with h2 = 2, row 0 takes
      // (1, 0), then (0, 0).
      PutPair(d->pDstChroma + row * d->dstChromaRowStride + 2 * p, d, h2 - 1 - p, row);
    }
  }
}

void RotateUV180(const RotateFrameDesc *d) {
  const ptrdiff_t h2 = HalfUp(d->height), w2 = HalfUp(d->width);
  for (ptrdiff_t row = 0; row < h2; ++row) {
    for (ptrdiff_t p = 0; p < w2; ++p) {
      PutPair(d->pDstChroma + row * d->dstChromaRowStride + 2 * p, d, h2 - 1 - row, w2 - 1 - p);
    }
  }
}

void RotateUV270(const RotateFrameDesc *d) {
  const ptrdiff_t h2 = HalfUp(d->height), w2 = HalfUp(d->width);
  for (ptrdiff_t row = 0; row < w2; ++row) {
    for (ptrdiff_t p = 0; p < h2; ++p) {
      // Columns are taken from the right, each read top down: with w2 = 3, row 0 starts at source
      // (0, 2).
      PutPair(d->pDstChroma + row * d->dstChromaRowStride + 2 * p, d, p, w2 - 1 - row);
    }
  }
}

}  // namespace ref
}  // namespace zv

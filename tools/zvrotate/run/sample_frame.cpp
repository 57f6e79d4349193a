/*
 * Computes a picture from pixel positions and stores it as YUV through the layout's offsets and
 * strides, so the same loops fill planar, interleaved and padded frames. Luma is taken per pixel;
 * chroma evaluates the same pixels again and averages them in blocks. The layout must keep its
 * planes within frameBytes, the size allocated up front.
 */
#include "zvrotate/run/sample_frame.h"

#include <stdlib.h>

#include <algorithm>

namespace zvrotate {
namespace {

struct Rgb {
  int r, g, b;
};

Rgb PictureAt(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The arrow, centred, in units of the shorter side.
  const double s = 0.7 * std::min(width, height);
  // Measures from pixel centres, which keeps the arrow symmetric: a width of 4 gives -1.5, -0.5,
  // 0.5 and 1.5.
  const double dx = x + 0.5 - width / 2.0;
  const double dy = y + 0.5 - height / 2.0;
  const double tip = -s / 2;
  const double headBase = tip + 0.45 * s;
  // The half-width grows linearly from 0 at the tip to 0.35 s at the base, 24.5 pixels in a 100 x
  // 100 frame.
  const bool inHead =
      dy >= tip && dy < headBase && std::abs(dx) <= 0.35 * s * (dy - tip) / (0.45 * s);
  const bool inShaft = dy >= headBase && dy <= s / 2 && std::abs(dx) <= 0.09 * s;
  if (inHead || inShaft) return {245, 245, 245};

  const bool left = 2 * x < width;
  const bool top = 2 * y < height;
  if (top) return left ? Rgb{210, 40, 40} : Rgb{40, 170, 60};
  return left ? Rgb{40, 70, 210} : Rgb{230, 200, 30};
}

// BT.601, limited range.
uint8_t LumaOf(const Rgb &c) {
  return static_cast<uint8_t>(16 + ((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8));
}
int CbOf(const Rgb &c) { return -38 * c.r - 74 * c.g + 112 * c.b; }
int CrOf(const Rgb &c) { return 112 * c.r - 94 * c.g - 18 * c.b; }

uint8_t Chroma(int sum, int count) {
  // Mean over the samples of the 2 x 2 block (sums carry 8 fraction bits),
  // rounded half away from zero, around 128.
  if (count == 0) return 128;  // every chroma sample covers at least one pixel
  const int denom = 256 * count;
  // Integer division truncates towards zero, so negative sums are negated first: with count 4,
  // -1536 / 1024 becomes -2, mirroring +2.
  const int mean = sum >= 0 ? (sum + denom / 2) / denom : -((denom / 2 - sum) / denom);
  return static_cast<uint8_t>(128 + mean);
}

}  // namespace

std::vector<uint8_t> MakeSampleFrame(const FrameLayout &l) {
  std::vector<uint8_t> frame(static_cast<size_t>(l.frameBytes), 0);
  uint8_t *base = frame.data();
  for (int32_t i = 0; i < l.height; ++i) {
    for (int32_t j = 0; j < l.width; ++j) {
      base[l.y.offset + int64_t{i} * l.y.rowStride + int64_t{j} * l.y.pixelStride] =
          LumaOf(PictureAt(j, i, l.width, l.height));
    }
  }
  for (int32_t r = 0; r < ChromaHeight(l.height); ++r) {
    for (int32_t c = 0; c < ChromaWidth(l.width); ++c) {
      int cb = 0, cr = 0, n = 0;
      // Clipped at the edge for odd sizes: at width 5, column 2 covers only pixel 4.
      for (int32_t i = 2 * r; i < std::min(2 * r + 2, l.height); ++i) {
        for (int32_t j = 2 * c; j < std::min(2 * c + 2, l.width); ++j) {
          const Rgb px = PictureAt(j, i, l.width, l.height);
          cb += CbOf(px);
          cr += CrOf(px);
          ++n;
        }
      }
      base[l.u.offset + int64_t{r} * l.u.rowStride + int64_t{c} * l.u.pixelStride] = Chroma(cb, n);
      base[l.v.offset + int64_t{r} * l.v.rowStride + int64_t{c} * l.v.pixelStride] = Chroma(cr, n);
    }
  }
  return frame;
}

}  // namespace zvrotate

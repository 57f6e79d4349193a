// Source chroma of a test frame in the layouts cameras deliver, with sample
// values that name their plane, row and column, and the NV21 chroma
// expected from it at each angle.
#ifndef ZV_TESTS_FRAME_ROTATION_CHROMA_SOURCE_H
#define ZV_TESTS_FRAME_ROTATION_CHROMA_SOURCE_H

#include <stdint.h>

#include <utility>
#include <vector>

#include "tests/frame_rotation/frame_desc.h"
#include "zvutils.h"

namespace rotation_test {

// Cr (V) and Cb (U) sample values for rows and columns below 16.
inline uint8_t V(int r, int c) { return static_cast<uint8_t>(0x40 + 16 * r + c); }
inline uint8_t U(int r, int c) { return static_cast<uint8_t>(0x80 + 16 * r + c); }

enum class Layout {
  kPlanar,     // two planes, pixel strides 1
  kNv21,       // one plane of Cr, Cb pairs
  kNv12,       // one plane of Cb, Cr pairs
  kSeparate2,  // two planes, pixel strides 2, not one byte apart
  kCr1Cb2,     // Cr planar, Cb with pixel stride 2
};

// Owns the source bytes; gives the chroma planes of a record. Bytes that
// are not samples hold 0xEE. Rows carry `rowPad` bytes of padding.
class ChromaSource {
 public:
  ChromaSource(Layout layout, int32_t height, int32_t width, int32_t rowPad = 3)
      : h2_((height + 1) / 2), w2_((width + 1) / 2) {
    const int crPs = layout == Layout::kPlanar || layout == Layout::kCr1Cb2 ? 1 : 2;
    const int cbPs = layout == Layout::kPlanar ? 1 : 2;
    const bool shared = layout == Layout::kNv21 || layout == Layout::kNv12;
    const int32_t crRs = crPs * w2_ + rowPad, cbRs = cbPs * w2_ + rowPad;
    cr_.assign(static_cast<size_t>(h2_ * crRs + 2), 0xEE);
    cb_.assign(static_cast<size_t>(h2_ * cbRs + 2), 0xEE);
    uint8_t *crBase = cr_.data(), *cbBase = cb_.data();
    if (shared) {
      crBase = cr_.data() + (layout == Layout::kNv12 ? 1 : 0);
      cbBase = cr_.data() + (layout == Layout::kNv21 ? 1 : 0);
    }
    for (int r = 0; r < h2_; ++r) {
      for (int c = 0; c < w2_; ++c) {
        crBase[r * crRs + c * crPs] = V(r, c);
        cbBase[r * (shared ? crRs : cbRs) + c * cbPs] = U(r, c);
      }
    }
    crBase_ = crBase;
    cbBase_ = cbBase;
    crPs_ = crPs;
    cbPs_ = cbPs;
    crRs_ = crRs;
    cbRs_ = shared ? crRs : cbRs;
  }

  Chroma Planes() const { return {{crBase_, crPs_, crRs_}, {cbBase_, cbPs_, cbRs_}}; }

 private:
  int32_t h2_, w2_;
  std::vector<uint8_t> cr_, cb_;
  const uint8_t *crBase_ = nullptr, *cbBase_ = nullptr;
  int32_t crPs_ = 0, cbPs_ = 0, crRs_ = 0, cbRs_ = 0;
};

// Expected destination chroma, described by the source sample of each pair.
using Sample = std::pair<int, int>;  // chroma row, column
using Rows = std::vector<std::vector<Sample>>;

// Destination bytes that nothing may write keep this value.
constexpr uint8_t kFill = 0x5A;

// Destination bytes for `rows` of pairs, `stride` bytes apart, with every
// byte that is not a pair left at kFill.
inline std::vector<uint8_t> Expected(const Rows &rows, int32_t stride) {
  std::vector<uint8_t> out(rows.size() * static_cast<size_t>(stride), kFill);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t p = 0; p < rows[r].size(); ++p) {
      out[r * stride + 2 * p] = V(rows[r][p].first, rows[r][p].second);
      out[r * stride + 2 * p + 1] = U(rows[r][p].first, rows[r][p].second);
    }
  }
  return out;
}

// Where chroma sample (r, c) of an h2 x w2 grid lands: destination row and
// pair, as seen from the source.
inline std::pair<int, int> Lands(int32_t angle, int r, int c, int h2, int w2) {
  switch (angle) {
    case 90:
      return {c, h2 - 1 - r};
    case 180:
      return {h2 - 1 - r, w2 - 1 - c};
    case 270:
      return {w2 - 1 - c, r};
    default:
      return {r, c};
  }
}

inline Rows ExpectedRows(int32_t angle, int32_t height, int32_t width) {
  const int h2 = (height + 1) / 2, w2 = (width + 1) / 2;
  const bool quarter = angle == 90 || angle == 270;
  Rows rows(quarter ? w2 : h2, std::vector<Sample>(quarter ? h2 : w2));
  for (int r = 0; r < h2; ++r) {
    for (int c = 0; c < w2; ++c) {
      const auto at = Lands(angle, r, c, h2, w2);
      rows[at.first][at.second] = {r, c};
    }
  }
  return rows;
}

}  // namespace rotation_test

#endif  // ZV_TESTS_FRAME_ROTATION_CHROMA_SOURCE_H

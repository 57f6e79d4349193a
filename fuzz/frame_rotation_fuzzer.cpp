// Frame rotation on random geometry within the callers' limits: sizes up to
// 160 x 160 (zero and negative included), pixel strides 1 to 3, row strides
// with slack and of either sign, every chroma layout (pairs whose planes'
// row strides differ included) and angle. Each source
// plane sits in an allocation of exactly its extent (a stray read is caught),
// the destination between guard bytes (a stray write is caught), and the
// result equals a per-sample reference model at every kernel level the
// processor runs.
#include <algorithm>
#include <memory>
#include <vector>

#include "capture_platform.h"
#include "frame_rotation/dispatch.h"
#include "fuzz_input.h"
#include "tests/frame_rotation/frame_desc.h"
#include "zvutils.h"

namespace {

constexpr size_t kGuard = 64;

// A plane in its own allocation of exactly the bytes its samples span.
struct Plane {
  std::unique_ptr<uint8_t[]> storage;
  const uint8_t *base = nullptr;  // sample (0, 0)
  int32_t rowStride = 0;
  int32_t pixelStride = 0;
  uint8_t At(int32_t r, int32_t c) const { return base[r * rowStride + c * pixelStride]; }
};

// Extent of rows x cols samples (plus `extra` bytes after the last one), as
// [lo, hi] offsets from sample (0, 0).
void Extent(int32_t rows, int32_t cols, int32_t rs, int32_t ps, int32_t extra, int32_t *lo,
            int32_t *hi) {
  *lo = 0;
  *hi = extra;
  if (rows < 1 || cols < 1) return;
  const int32_t rEnd = (rows - 1) * rs;
  const int32_t cEnd = (cols - 1) * ps;
  *lo = std::min({0, rEnd, cEnd, rEnd + cEnd});
  *hi = std::max({0, rEnd, cEnd, rEnd + cEnd}) + extra;
}

std::unique_ptr<uint8_t[]> Fill(size_t n, zv_fuzz::Input &in) {
  std::unique_ptr<uint8_t[]> p(new uint8_t[n]);
  const uint8_t seed = in.Byte();
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(seed + 37 * i + (i >> 5));
  return p;
}

Plane MakePlane(int32_t rows, int32_t cols, int32_t ps, int32_t slack, bool flip,
                zv_fuzz::Input &in) {
  Plane p;
  p.pixelStride = ps;
  p.rowStride = std::max(cols, 1) * ps + slack;
  if (flip) p.rowStride = -p.rowStride;  // bottom-up rows
  int32_t lo, hi;
  Extent(rows, cols, p.rowStride, ps, 0, &lo, &hi);
  p.storage = Fill(static_cast<size_t>(hi - lo + 1), in);
  p.base = p.storage.get() - lo;
  return p;
}

int32_t Even(int32_t d) { return ((d + 1) / 2) * 2; }
bool Turns(int32_t angle) { return angle == 90 || angle == 180 || angle == 270; }

// Where the reference puts sample (i, j) of a rows x cols grid at `angle`:
// destination row and column, in a grid of the returned width.
void Map(int32_t angle, int32_t rows, int32_t cols, int32_t i, int32_t j, int32_t *R, int32_t *C) {
  switch (angle) {
    case 90:
      *R = j;
      *C = rows - 1 - i;
      return;
    case 180:
      *R = rows - 1 - i;
      *C = cols - 1 - j;
      return;
    case 270:
      *R = cols - 1 - j;
      *C = i;
      return;
    default:
      *R = i;
      *C = j;
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const int32_t kAngles[] = {0, 90, 180, 270, 45, 360, -90};
  zv_fuzz::Input in(data, size);
  capture::Reset();
  const uint8_t mode = in.Byte();
  logPriorityValue = static_cast<uint16_t>(mode & 0x10);  // traces on or off
  // Mostly small frames; now and then ones that span several of the fast
  // paths' 64 x 64 blocks.
  const int32_t maxSize = (mode & 0x80) != 0 ? 160 : 40;
  const int32_t height = in.Range(-1, maxSize);
  const int32_t width = in.Range(-1, maxSize);
  const uint8_t a = in.Byte();
  const int32_t angle = a < 224 ? kAngles[a % 7] : in.Int<int32_t>();
  const int32_t h2 = (height + 1) / 2;
  const int32_t w2 = (width + 1) / 2;
  const bool direct = (in.Byte() & 3) == 0;  // RotateUVPlane* on a roomier destination

  const Plane y = MakePlane(height, width, in.Range(1, 3), in.Range(0, 8), in.Byte() & 1, in);
  // Chroma: planar, NV21 order, NV12 order, two unrelated planes, or two
  // planes of pixel stride 2 one byte apart whose row strides differ.
  const uint8_t layout = in.Byte() % 5;
  Plane cr, cb, uv;
  if (layout == 4) {
    const bool crFirst = in.Byte() & 1;
    const int32_t rs0 = 2 * std::max(w2, 1) + 2 * in.Range(0, 4);
    const int32_t rs1 = rs0 + 2 * in.Range(1, 4);
    const bool flip = in.Byte() & 1;
    Plane &lead = crFirst ? cr : cb, &next = crFirst ? cb : cr;
    lead.rowStride = flip ? -rs0 : rs0;
    next.rowStride = flip ? -rs1 : rs1;
    lead.pixelStride = next.pixelStride = 2;
    // One allocation spanning both planes, the second one byte after the first.
    int32_t lo0, hi0, lo1, hi1;
    Extent(h2, w2, lead.rowStride, 2, 0, &lo0, &hi0);
    Extent(h2, w2, next.rowStride, 2, 1, &lo1, &hi1);
    const int32_t lo = std::min(lo0, lo1), hi = std::max(hi0, hi1);
    uv.storage = Fill(static_cast<size_t>(hi - lo + 1), in);
    lead.base = uv.storage.get() - lo;
    next.base = lead.base + 1;
  } else if (layout == 1 || layout == 2) {
    uv = MakePlane(h2, w2, 2, 2 * in.Range(0, 4), in.Byte() & 1, in);
    // One allocation for both: one byte more so the second plane fits.
    int32_t lo, hi;
    Extent(h2, w2, uv.rowStride, 2, 1, &lo, &hi);
    uv.storage = Fill(static_cast<size_t>(hi - lo + 1), in);
    uv.base = uv.storage.get() - lo;
    cr.rowStride = cb.rowStride = uv.rowStride;
    cr.pixelStride = cb.pixelStride = 2;
    cr.base = layout == 1 ? uv.base : uv.base + 1;
    cb.base = layout == 1 ? uv.base + 1 : uv.base;
  } else {
    const int32_t crPs = layout == 0 ? 1 : in.Range(1, 3);
    const int32_t cbPs = layout == 0 ? 1 : in.Range(1, 3);
    cr = MakePlane(h2, w2, crPs, in.Range(0, 6), in.Byte() & 1, in);
    cb = MakePlane(h2, w2, cbPs, in.Range(0, 6), in.Byte() & 1, in);
  }

  const auto plane = [](const Plane &p) {
    return rotation_test::Plane{p.base, p.pixelStride, p.rowStride};
  };
  const RotateFrameDesc desc =
      rotation_test::FrameDesc(height, width, plane(y), {plane(cr), plane(cb)});

  const bool valid = height >= 1 && width >= 1;
  const int32_t lumaBytes = valid ? width * height : 0;
  const int32_t rows = Turns(angle) && angle != 180 ? w2 : h2;
  const int32_t pairs = Turns(angle) && angle != 180 ? h2 : w2;
  const int32_t chromaStride = direct ? 2 * std::max(pairs, 0) + in.Range(0, 6)
                                      : (angle == 90 || angle == 270 ? Even(height) : Even(width));
  const int32_t chromaBytes = valid ? (rows - 1) * chromaStride + 2 * pairs : 0;
  const size_t total = kGuard + static_cast<size_t>(lumaBytes + chromaBytes) + kGuard;
  std::vector<uint8_t> out(total);
  for (size_t i = 0; i < total; ++i) out[i] = static_cast<uint8_t>(0xE5 ^ (i * 13));
  std::vector<uint8_t> model = out;
  uint8_t *dst = out.data() + kGuard;
  uint8_t *mdst = model.data() + kGuard;

  // Reference: luma (driver only), then chroma unless the layout is one the
  // driver leaves to the caller.
  if (valid && !direct) {
    for (int32_t i = 0; i < height; ++i) {
      for (int32_t j = 0; j < width; ++j) {
        int32_t R, C;
        Map(Turns(angle) ? angle : 0, height, width, i, j, &R, &C);
        const int32_t outWidth = angle == 90 || angle == 270 ? height : width;
        mdst[R * outWidth + C] = y.At(i, j);
      }
    }
  }
  const bool planar = cr.pixelStride == 1 && cb.pixelStride == 1;
  const bool nv21 = cr.pixelStride == 2 && cb.pixelStride == 2 && cr.rowStride == cb.rowStride &&
                    cb.base == cr.base + 1;
  const bool writesChroma = direct || (!planar && !nv21);
  if (valid && writesChroma) {
    uint8_t *chroma = mdst + lumaBytes;
    for (int32_t r = 0; r < h2; ++r) {
      for (int32_t c = 0; c < w2; ++c) {
        int32_t R, P;
        Map(Turns(angle) ? angle : 0, h2, w2, r, c, &R, &P);
        chroma[R * chromaStride + 2 * P] = cr.At(r, c);
        chroma[R * chromaStride + 2 * P + 1] = cb.At(r, c);
      }
    }
  }

  // Every kernel level the processor runs, each from the same starting bytes.
  const std::vector<uint8_t> initial = out;
  zv::rot::Level levels[zv::rot::kMaxLevels];
  const int levelCount = zv::rot::AvailableLevels(levels);
  for (int li = 0; li < levelCount; ++li) {
    ZV_FUZZ_CHECK(zv::rot::ForceLevel(levels[li]));
    out = initial;
    RotateFrameDesc run = desc;
    if (direct) {
      run.pDstChroma = dst + lumaBytes;
      run.dstChromaRowStride = chromaStride;
      switch (Turns(angle) ? angle : 0) {
        case 90:
          RotateUVPlaneBy90Degrees(&run);
          break;
        case 180:
          RotateUVPlaneBy180Degrees(&run);
          break;
        case 270:
          RotateUVPlaneBy270Degrees(&run);
          break;
        default:
          RotateUVPlaneBy0Degrees(&run);
          break;
      }
    } else {
      RotateYUVPlanesByMountAngle(dst, &run, angle);
      ZV_FUZZ_CHECK(run.dstChromaRowStride == chromaStride);
      ZV_FUZZ_CHECK(run.pDstChroma == dst + lumaBytes);
    }
    for (size_t i = 0; i < kGuard; ++i) {
      ZV_FUZZ_CHECK(out[i] == model[i]);                          // nothing before the frame
      ZV_FUZZ_CHECK(out[total - 1 - i] == model[total - 1 - i]);  // nor after it
    }
    ZV_FUZZ_CHECK(out == model);
  }
  return 0;
}

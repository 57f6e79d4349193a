// The benchmark's cases: every exported rotation function (ours), libyuv's
// routes to the same bytes (the peers), and the physical limit beside them
// (a copy of the same bytes in and out), over one frame's buffers.
//
// Cases (ours | peer routes; the fastest peer of each case is the one the
// ratio is taken against):
//   luma       RotateYPlaneBy*Degrees, pixel stride 1   | CopyPlane (0), RotatePlane
//   luma_rows  RotateYPlaneBy0DegreesContigous          | CopyPlane
//   uv_nv12    RotateUVPlaneBy*Degrees, Cb-first pairs  | SwapUVPlane (0); RotatePlane of
//              the pair bytes (180); SplitRotateUV + MergeUVPlane, RotatePlane_16 +
//              SwapUVPlane (90, 270)
//   uv_nv21    RotateUVPlaneBy*Degrees, Cr-first pairs  | CopyPlane (0); MirrorUVPlane of
//              negative height (180); SplitRotateUV + MergeUVPlane, RotatePlane_16
//   uv_i420    RotateUVPlaneBy*Degrees, planar chroma   | MergeUVPlane (0); 2 x RotatePlane +
//              MergeUVPlane; MergeUVPlane + MirrorUVPlane (180) or + RotatePlane_16
//   frame_nv12 RotateYUVPlanesByMountAngle, NV12 source | NV21ToNV12 (0), NV12ToI420Rotate +
//              MergeUVPlane, luma route + each uv_nv12 route
//   frame_nv21 luma + per-angle chroma, NV21 source     | Android420ToI420Rotate +
//              MergeUVPlane, luma route + each uv_nv21 route
//   frame_i420 luma + per-angle chroma, I420 source     | I420ToNV21 (0), I420Rotate +
//              MergeUVPlane, luma route + each uv_i420 route
// Limits of every case: memcpy (and on x86-64 `rep movsb`) of each plane
// the case reads into the part of dst it writes, the same bytes in and out.
#ifndef ZV_BENCH_ROUTES_H
#define ZV_BENCH_ROUTES_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct Size {
  int w, h;
};

inline std::string SizeName(const Size &s) {
  return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// ZV_BENCH_HUGE_PAGES=1: the frame buffers below are moved into 2 MiB
// pages, as far as they span whole ones (madvise MADV_COLLAPSE).
bool HugePages();
void IntoHugePages(std::vector<uint8_t> &buffer);

// One frame's sources in every layout, the NV21 destination and libyuv's
// intermediate planes.
struct Buffers {
  int w, h, w2, h2;
  std::vector<uint8_t> y, nv12, nv21, u, v;  // sources
  std::vector<uint8_t> dst;                  // NV21 frame: luma, then chroma pairs
  std::vector<uint8_t> tmpU, tmpV, tmpUV;    // libyuv's planar and paired chroma

  Buffers(int width, int height, uint32_t seed)
      : w(width),
        h(height),
        w2((width + 1) / 2),
        h2((height + 1) / 2),
        y(static_cast<size_t>(w) * h),
        nv12(static_cast<size_t>(2) * w2 * h2),
        nv21(nv12.size()),
        u(static_cast<size_t>(w2) * h2),
        v(u.size()),
        dst(y.size() + nv12.size()),
        tmpU(u.size()),
        tmpV(u.size()),
        tmpUV(nv12.size()) {
    for (auto *p : {&y, &nv12, &nv21, &u, &v}) {
      for (auto &b : *p) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    }
    if (HugePages()) {
      for (auto *p : {&y, &nv12, &nv21, &u, &v, &dst, &tmpU, &tmpV, &tmpUV}) IntoHugePages(*p);
    }
  }
  uint8_t *chroma() { return dst.data() + y.size(); }
};

using Fn = std::function<void(Buffers &)>;

struct Route {
  std::string name;
  bool copy;  // a plain copy of the bytes
  Fn fn;
};

// What a case writes, as a part of dst.
enum class Out { kLuma, kChroma, kFrame };

struct Case {
  std::string group;
  int angle;
  Out out;
  Fn ours;
  std::vector<Route> peers;
  std::vector<Route> limits;  // not checked: a copy writes other bytes
};

// Every case at every angle.
std::vector<Case> AllCases();

// The part of dst a case writes.
struct Region {
  size_t offset, bytes;
};
Region RegionOf(const Buffers &b, Out out);

// Ours and the route into the same buffers, each over a different fill, so
// that a byte either leaves unwritten shows too. Empty when they agree.
std::string Check(const Case &c, const Fn &route, Buffers &b);
// Prints "MISMATCH <label>: <why>" and remembers that a route differed.
void NoteMismatch(const std::string &label, const std::string &why);
bool AnyMismatch();

// At least `want` sets of buffers of one size, made once and kept.
std::vector<std::unique_ptr<Buffers>> &SetsOf(const Size &s, size_t want);

}  // namespace bench

#endif  // ZV_BENCH_ROUTES_H

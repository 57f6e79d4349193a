// Every exported rotation function at 640x480, 1280x720 and 1920x1080 and
// every angle, beside its reference twin, libyuv's nearest equivalent and a
// memcpy of the same bytes. The same buffers serve every iteration (warm
// caches). At the end the program prints the ratio table (medians when run
// with repetitions; 5 by default).
//
//   luma       RotateYPlaneBy{0,90,180,270}Degrees, pixel stride 1 | RotatePlane
//   luma_rows  RotateYPlaneBy0DegreesContigous                     | memcpy only
//   uv_nv12    RotateUVPlaneBy*Degrees, Cb-first pairs    | SplitRotateUV + MergeUVPlane
//   uv_nv21    RotateUVPlaneBy*Degrees, Cr-first pairs    | SplitRotateUV + MergeUVPlane
//   uv_i420    RotateUVPlaneBy*Degrees, planar chroma     | 2 x RotatePlane + MergeUVPlane
//   frame_nv12 RotateYUVPlanesByMountAngle, NV12 source   | Android420ToI420Rotate + MergeUVPlane
//   frame_i420 luma + per-angle chroma, I420 source       | Android420ToI420Rotate + MergeUVPlane
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "frame_rotation/rotate_ref.h"
#include "frame_rotation/rotation_twins.h"
#include "ratio_reporter.h"
#include "zvutils.h"

namespace {

struct Size {
  int w, h;
};
const Size kSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};
const int kAngles[] = {0, 90, 180, 270};

// One frame's sources in every layout, and the destinations.
struct Frame {
  int w, h, w2, h2;
  std::vector<uint8_t> y, nv12, nv21, u, v;  // sources
  std::vector<uint8_t> dst, tmpU, tmpV;      // NV21 frame; libyuv's I420 chroma

  Frame(int width, int height)
      : w(width),
        h(height),
        w2((width + 1) / 2),
        h2((height + 1) / 2),
        y(static_cast<size_t>(w * h)),
        nv12(static_cast<size_t>(2 * w2 * h2)),
        nv21(nv12.size()),
        u(static_cast<size_t>(w2 * h2)),
        v(u.size()),
        dst(y.size() + nv12.size()),
        tmpU(u.size()),
        tmpV(u.size()) {
    uint32_t s = 12345;
    for (auto *p : {&y, &nv12, &nv21, &u, &v}) {
      for (auto &b : *p) b = static_cast<uint8_t>((s = s * 1103515245u + 12345u) >> 24);
    }
  }
  uint8_t *chroma() { return dst.data() + y.size(); }
  // Destination chroma row stride and (for libyuv) turned chroma width.
  int turnedW2(int angle) const { return angle == 90 || angle == 270 ? h2 : w2; }
  int turnedH2(int angle) const { return angle == 90 || angle == 270 ? w2 : h2; }
  int turnedW(int angle) const { return angle == 90 || angle == 270 ? h : w; }

  enum class Chroma { kNv12, kNv21, kI420 };
  RotateFrameDesc Desc(Chroma c, int angle) {
    RotateFrameDesc d{};
    d.height = h;
    d.width = w;
    d.pDstChroma = chroma();
    d.dstChromaRowStride = 2 * turnedW2(angle);
    d.pSrcY = y.data();
    d.yPixelStride = 1;
    d.yRowStride = w;
    switch (c) {
      case Chroma::kNv12:
        d.pSrcCb = nv12.data();
        d.pSrcCr = nv12.data() + 1;
        break;
      case Chroma::kNv21:
        d.pSrcCr = nv21.data();
        d.pSrcCb = nv21.data() + 1;
        break;
      case Chroma::kI420:
        d.pSrcCr = v.data();
        d.pSrcCb = u.data();
        break;
    }
    const int ps = c == Chroma::kI420 ? 1 : 2;
    d.crPixelStride = d.cbPixelStride = ps;
    d.crRowStride = d.cbRowStride = ps * w2;
    return d;
  }
};

Frame &FrameOf(const Size &s) {
  static std::vector<std::unique_ptr<Frame>> frames;
  for (auto &f : frames) {
    if (f->w == s.w && f->h == s.h) return *f;
  }
  frames.push_back(std::make_unique<Frame>(s.w, s.h));
  return *frames.back();
}

libyuv::RotationMode Mode(int angle) {
  switch (angle) {
    case 90:
      return libyuv::kRotate90;
    case 180:
      return libyuv::kRotate180;
    case 270:
      return libyuv::kRotate270;
    default:
      return libyuv::kRotate0;
  }
}

using zv::rot::TwinsFor;

// libyuv's I420 chroma (tmpU, tmpV, turned) merged into our NV21 chroma.
void MergeVu(Frame &f, int angle) {
  libyuv::MergeUVPlane(f.tmpV.data(), f.turnedW2(angle), f.tmpU.data(), f.turnedW2(angle),
                       f.chroma(), 2 * f.turnedW2(angle), f.turnedW2(angle), f.turnedH2(angle));
}

template <typename Fn>
void Add(const std::string &group, const Size &s, int angle, const char *impl, size_t bytes,
         Fn fn) {
  const std::string name = group + "/" + std::to_string(s.w) + "x" + std::to_string(s.h) + "/" +
                           std::to_string(angle) + "/" + impl;
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &state) {
    Frame &f = FrameOf(s);
    for (auto _ : state) {
      fn(f);
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  });
}

void RegisterLuma(const Size &s, int angle) {
  const size_t n = static_cast<size_t>(s.w * s.h);
  Add("luma", s, angle, "ours", n,
      [angle](Frame &f) { TwinsFor(angle).luma(f.dst.data(), f.y.data(), f.h, f.w, f.w, 1); });
  Add("luma", s, angle, "ref", n,
      [angle](Frame &f) { TwinsFor(angle).lumaRef(f.dst.data(), f.y.data(), f.h, f.w, f.w, 1); });
  Add("luma", s, angle, "libyuv", n, [angle](Frame &f) {
    libyuv::RotatePlane(f.y.data(), f.w, f.dst.data(), f.turnedW(angle), f.w, f.h, Mode(angle));
  });
  Add("luma", s, angle, "memcpy", n, [n](Frame &f) { memcpy(f.dst.data(), f.y.data(), n); });
  if (angle == 0) {
    Add("luma_rows", s, 0, "ours", n,
        [](Frame &f) { RotateYPlaneBy0DegreesContigous(f.dst.data(), f.y.data(), f.h, f.w, f.w); });
    Add("luma_rows", s, 0, "ref", n,
        [](Frame &f) { zv::ref::RotateY0(f.dst.data(), f.y.data(), f.h, f.w, f.w, 1); });
    Add("luma_rows", s, 0, "memcpy", n, [n](Frame &f) { memcpy(f.dst.data(), f.y.data(), n); });
  }
}

void RegisterChroma(const Size &s, int angle) {
  const size_t n = static_cast<size_t>(2 * ((s.w + 1) / 2) * ((s.h + 1) / 2));
  const struct {
    const char *group;
    Frame::Chroma layout;
  } layouts[] = {{"uv_nv12", Frame::Chroma::kNv12},
                 {"uv_nv21", Frame::Chroma::kNv21},
                 {"uv_i420", Frame::Chroma::kI420}};
  for (const auto &l : layouts) {
    const Frame::Chroma layout = l.layout;
    Add(l.group, s, angle, "ours", n, [=](Frame &f) {
      const RotateFrameDesc d = f.Desc(layout, angle);
      TwinsFor(angle).chroma(&d);
    });
    Add(l.group, s, angle, "ref", n, [=](Frame &f) {
      const RotateFrameDesc d = f.Desc(layout, angle);
      TwinsFor(angle).chromaRef(&d);
    });
    Add(l.group, s, angle, "libyuv", n, [=](Frame &f) {
      if (layout == Frame::Chroma::kI420) {
        libyuv::RotatePlane(f.u.data(), f.w2, f.tmpU.data(), f.turnedW2(angle), f.w2, f.h2,
                            Mode(angle));
        libyuv::RotatePlane(f.v.data(), f.w2, f.tmpV.data(), f.turnedW2(angle), f.w2, f.h2,
                            Mode(angle));
      } else {
        // Split into the two planes in the order that MergeVu expects.
        const bool cbFirst = layout == Frame::Chroma::kNv12;
        libyuv::SplitRotateUV(cbFirst ? f.nv12.data() : f.nv21.data(), 2 * f.w2,
                              cbFirst ? f.tmpU.data() : f.tmpV.data(), f.turnedW2(angle),
                              cbFirst ? f.tmpV.data() : f.tmpU.data(), f.turnedW2(angle), f.w2,
                              f.h2, Mode(angle));
      }
      MergeVu(f, angle);
    });
    Add(l.group, s, angle, "memcpy", n, [=](Frame &f) {
      memcpy(f.chroma(), layout == Frame::Chroma::kI420 ? f.u.data() : f.nv12.data(), n);
    });
  }
}

void RegisterFrames(const Size &s, int angle) {
  const size_t n = static_cast<size_t>(s.w * s.h) + 2 * ((s.w + 1) / 2) * ((s.h + 1) / 2);
  for (const bool planar : {false, true}) {
    const char *group = planar ? "frame_i420" : "frame_nv12";
    const Frame::Chroma layout = planar ? Frame::Chroma::kI420 : Frame::Chroma::kNv12;
    Add(group, s, angle, "ours", n, [=](Frame &f) {
      RotateFrameDesc d = f.Desc(layout, angle);
      if (planar) {
        // The driver leaves planar chroma to its caller: luma and per-angle
        // chroma functions, as such a caller does.
        TwinsFor(angle).luma(f.dst.data(), f.y.data(), f.h, f.w, f.w, 1);
        TwinsFor(angle).chroma(&d);
      } else {
        RotateYUVPlanesByMountAngle(f.dst.data(), &d, angle);
      }
    });
    Add(group, s, angle, "ref", n, [=](Frame &f) {
      const RotateFrameDesc d = f.Desc(layout, angle);
      TwinsFor(angle).lumaRef(f.dst.data(), f.y.data(), f.h, f.w, f.w, 1);
      TwinsFor(angle).chromaRef(&d);
    });
    Add(group, s, angle, "libyuv", n, [=](Frame &f) {
      const uint8_t *u = planar ? f.u.data() : f.nv12.data();
      const uint8_t *v = planar ? f.v.data() : f.nv12.data() + 1;
      const int stride = planar ? f.w2 : 2 * f.w2;
      libyuv::Android420ToI420Rotate(f.y.data(), f.w, u, stride, v, stride, planar ? 1 : 2,
                                     f.dst.data(), f.turnedW(angle), f.tmpU.data(),
                                     f.turnedW2(angle), f.tmpV.data(), f.turnedW2(angle), f.w, f.h,
                                     Mode(angle));
      MergeVu(f, angle);
    });
    Add(group, s, angle, "memcpy", n, [=](Frame &f) {
      memcpy(f.dst.data(), f.y.data(), f.y.size());
      memcpy(f.chroma(), f.nv12.data(), f.nv12.size());
    });
  }
}

}  // namespace

int main(int argc, char **argv) {
  for (const Size &s : kSizes) {
    for (int angle : kAngles) {
      RegisterLuma(s, angle);
      RegisterChroma(s, angle);
      RegisterFrames(s, angle);
    }
  }
  // Medians of 5 short repetitions, interleaved in random order so that a
  // slow spell of a shared machine spreads over all the rows, unless the
  // command line says otherwise.
  std::vector<char *> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=5", aggr = "--benchmark_report_aggregates_only=true",
              minTime = "--benchmark_min_time=0.05",
              interleave = "--benchmark_enable_random_interleaving=true";
  bool hasReps = false, hasMin = false, hasInterleave = false;
  for (int k = 1; k < argc; ++k) {
    hasReps |= strncmp(argv[k], "--benchmark_repetitions", 23) == 0;
    hasMin |= strncmp(argv[k], "--benchmark_min_time", 20) == 0;
    hasInterleave |= strncmp(argv[k], "--benchmark_enable_random_interleaving", 38) == 0;
  }
  if (!hasReps) {
    args.push_back(&reps[0]);
    args.push_back(&aggr[0]);
  }
  if (!hasMin) args.push_back(&minTime[0]);
  if (!hasInterleave) args.push_back(&interleave[0]);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

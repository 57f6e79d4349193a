// Every exported rotation function against libyuv's fastest route to the
// same bytes, at every kernel level this processor runs.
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
// Before a route is timed (or counted) its bytes are compared with ours; a
// mismatch fails that benchmark and the program's exit status.
//
// Timing runs (Google Benchmark), one per case, "<mode>/<level>/<case>/<WxH>/<angle>",
// ours and its peers called in turn within it (see Register):
//   warm    the same buffers every iteration, our best level, libyuv unmasked
//   cold    buffers cycled through more than three times the last-level cache
//   capped  warm at 1920x1080, each of our levels against libyuv masked to it
// Own options (the rest go to Google Benchmark):
//   --modes=warm,cold,capped  --sizes=640x480,...  --ratios=FILE (ratio table as TSV)
//   --count   count mode for qemu-insn-count: one warm call of every route,
//             bracketed by the plugin's markers, at 1920x1080 and 1281x721
//             (or --sizes) and at every level; prints the id -> case table.
//   --count-filter=LABEL  count mode for that route only (a label ending in
//             "/" takes all routes under it), for placing their hot blocks (see CountAll);
//   --count-calls=N      calls of each such route between the markers (1).
#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame_rotation/dispatch.h"
#include "frame_rotation/rotation_twins.h"
#include "ratio_reporter.h"
#include "zvutils.h"

namespace {

using zv::rot::Level;
using zv::rot::TwinsFor;

struct Size {
  int w, h;
};

std::string SizeName(const Size &s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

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
  }
  uint8_t *chroma() { return dst.data() + y.size(); }
};

// Everything an angle changes: turned widths and libyuv's mode.
struct Turn {
  int angle;
  bool quarter;
  int lumaStride;  // destination luma row length
  int pairs;       // destination chroma pairs per row
  int rows;        // destination chroma rows
  libyuv::RotationMode mode;

  Turn(const Buffers &b, int a)
      : angle(a),
        quarter(a == 90 || a == 270),
        lumaStride(quarter ? b.h : b.w),
        pairs(quarter ? b.h2 : b.w2),
        rows(quarter ? b.w2 : b.h2),
        mode(a == 90    ? libyuv::kRotate90
             : a == 180 ? libyuv::kRotate180
             : a == 270 ? libyuv::kRotate270
                        : libyuv::kRotate0) {}
};

enum class Layout { kNv12, kNv21, kI420 };

RotateFrameDesc Desc(Buffers &b, Layout c, const Turn &t) {
  RotateFrameDesc d{};
  d.height = b.h;
  d.width = b.w;
  d.pDstChroma = b.chroma();
  d.dstChromaRowStride = 2 * t.pairs;
  d.pSrcY = b.y.data();
  d.yPixelStride = 1;
  d.yRowStride = b.w;
  switch (c) {
    case Layout::kNv12:
      d.pSrcCb = b.nv12.data();
      d.pSrcCr = b.nv12.data() + 1;
      break;
    case Layout::kNv21:
      d.pSrcCr = b.nv21.data();
      d.pSrcCb = b.nv21.data() + 1;
      break;
    case Layout::kI420:
      d.pSrcCr = b.v.data();
      d.pSrcCb = b.u.data();
      break;
  }
  const int ps = c == Layout::kI420 ? 1 : 2;
  d.crPixelStride = d.cbPixelStride = ps;
  d.crRowStride = d.cbRowStride = ps * b.w2;
  return d;
}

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
};

// libyuv's I420 chroma in tmpU/tmpV (turned) merged into our NV21 chroma.
void MergeTmpVu(Buffers &b, const Turn &t) {
  libyuv::MergeUVPlane(b.tmpV.data(), t.pairs, b.tmpU.data(), t.pairs, b.chroma(), 2 * t.pairs,
                       t.pairs, t.rows);
}

// Chroma pairs as the 16-bit samples RotatePlane_16 turns whole.
uint16_t *Pairs(uint8_t *p) { return reinterpret_cast<uint16_t *>(p); }

// Luma routes of libyuv for one angle.
std::vector<Route> LumaPeers(int angle) {
  if (angle == 0) {
    return {{"CopyPlane", true,
             [](Buffers &b) { libyuv::CopyPlane(b.y.data(), b.w, b.dst.data(), b.w, b.w, b.h); }}};
  }
  return {{"RotatePlane", false, [angle](Buffers &b) {
             const Turn t(b, angle);
             libyuv::RotatePlane(b.y.data(), b.w, b.dst.data(), t.lumaStride, b.w, b.h, t.mode);
           }}};
}

// Chroma routes of libyuv from one layout into NV21 chroma.
std::vector<Route> ChromaPeers(Layout c, int angle) {
  std::vector<Route> r;
  const bool quarter = angle == 90 || angle == 270;
  switch (c) {
    case Layout::kNv12:
      if (angle == 0) {
        r.push_back({"SwapUVPlane", false, [](Buffers &b) {
                       libyuv::SwapUVPlane(b.nv12.data(), 2 * b.w2, b.chroma(), 2 * b.w2, b.w2,
                                           b.h2);
                     }});
      } else if (angle == 180) {
        // Reversing every byte of a row reverses its pairs and swaps U and V.
        r.push_back({"RotatePlane", false, [](Buffers &b) {
                       libyuv::RotatePlane(b.nv12.data(), 2 * b.w2, b.chroma(), 2 * b.w2, 2 * b.w2,
                                           b.h2, libyuv::kRotate180);
                     }});
      } else {
        r.push_back({"SplitRotateUV+MergeUVPlane", false, [angle](Buffers &b) {
                       const Turn t(b, angle);
                       libyuv::SplitRotateUV(b.nv12.data(), 2 * b.w2, b.tmpU.data(), t.pairs,
                                             b.tmpV.data(), t.pairs, b.w2, b.h2, t.mode);
                       MergeTmpVu(b, t);
                     }});
        r.push_back({"RotatePlane_16+SwapUVPlane", false, [angle](Buffers &b) {
                       const Turn t(b, angle);
                       libyuv::RotatePlane_16(Pairs(b.nv12.data()), b.w2, Pairs(b.tmpUV.data()),
                                              t.pairs, b.w2, b.h2, t.mode);
                       libyuv::SwapUVPlane(b.tmpUV.data(), 2 * t.pairs, b.chroma(), 2 * t.pairs,
                                           t.pairs, t.rows);
                     }});
      }
      break;
    case Layout::kNv21:
      if (angle == 0) {
        r.push_back({"CopyPlane", true, [](Buffers &b) {
                       libyuv::CopyPlane(b.nv21.data(), 2 * b.w2, b.chroma(), 2 * b.w2, 2 * b.w2,
                                         b.h2);
                     }});
      } else if (angle == 180) {
        r.push_back({"MirrorUVPlane", false, [](Buffers &b) {
                       libyuv::MirrorUVPlane(b.nv21.data(), 2 * b.w2, b.chroma(), 2 * b.w2, b.w2,
                                             -b.h2);
                     }});
      } else {
        r.push_back({"SplitRotateUV+MergeUVPlane", false, [angle](Buffers &b) {
                       const Turn t(b, angle);
                       libyuv::SplitRotateUV(b.nv21.data(), 2 * b.w2, b.tmpV.data(), t.pairs,
                                             b.tmpU.data(), t.pairs, b.w2, b.h2, t.mode);
                       MergeTmpVu(b, t);
                     }});
        r.push_back({"RotatePlane_16", false, [angle](Buffers &b) {
                       const Turn t(b, angle);
                       libyuv::RotatePlane_16(Pairs(b.nv21.data()), b.w2, Pairs(b.chroma()),
                                              t.pairs, b.w2, b.h2, t.mode);
                     }});
      }
      break;
    case Layout::kI420:
      if (angle == 0) {
        r.push_back({"MergeUVPlane", false, [](Buffers &b) {
                       libyuv::MergeUVPlane(b.v.data(), b.w2, b.u.data(), b.w2, b.chroma(),
                                            2 * b.w2, b.w2, b.h2);
                     }});
        break;
      }
      r.push_back(
          {"2xRotatePlane+MergeUVPlane", false, [angle](Buffers &b) {
             const Turn t(b, angle);
             libyuv::RotatePlane(b.u.data(), b.w2, b.tmpU.data(), t.pairs, b.w2, b.h2, t.mode);
             libyuv::RotatePlane(b.v.data(), b.w2, b.tmpV.data(), t.pairs, b.w2, b.h2, t.mode);
             MergeTmpVu(b, t);
           }});
      if (angle == 180) {
        r.push_back({"MergeUVPlane+MirrorUVPlane", false, [](Buffers &b) {
                       libyuv::MergeUVPlane(b.v.data(), b.w2, b.u.data(), b.w2, b.tmpUV.data(),
                                            2 * b.w2, b.w2, b.h2);
                       libyuv::MirrorUVPlane(b.tmpUV.data(), 2 * b.w2, b.chroma(), 2 * b.w2, b.w2,
                                             -b.h2);
                     }});
      } else if (quarter) {
        r.push_back({"MergeUVPlane+RotatePlane_16", false, [angle](Buffers &b) {
                       const Turn t(b, angle);
                       libyuv::MergeUVPlane(b.v.data(), b.w2, b.u.data(), b.w2, b.tmpUV.data(),
                                            2 * b.w2, b.w2, b.h2);
                       libyuv::RotatePlane_16(Pairs(b.tmpUV.data()), b.w2, Pairs(b.chroma()),
                                              t.pairs, b.w2, b.h2, t.mode);
                     }});
      }
      break;
  }
  return r;
}

// libyuv's whole-frame converters into I420 (or NV21 at 0), chroma merged.
std::vector<Route> FramePeers(Layout c, int angle) {
  std::vector<Route> r;
  switch (c) {
    case Layout::kNv12:
      if (angle == 0) {
        // The swap is its own inverse.
        r.push_back({"NV21ToNV12", false, [](Buffers &b) {
                       libyuv::NV21ToNV12(b.y.data(), b.w, b.nv12.data(), 2 * b.w2, b.dst.data(),
                                          b.w, b.chroma(), 2 * b.w2, b.w, b.h);
                     }});
      } else {
        r.push_back({"NV12ToI420Rotate+MergeUVPlane", false, [angle](Buffers &b) {
                       const Turn t(b, angle);
                       libyuv::NV12ToI420Rotate(b.y.data(), b.w, b.nv12.data(), 2 * b.w2,
                                                b.dst.data(), t.lumaStride, b.tmpU.data(), t.pairs,
                                                b.tmpV.data(), t.pairs, b.w, b.h, t.mode);
                       MergeTmpVu(b, t);
                     }});
      }
      break;
    case Layout::kNv21:
      if (angle != 0) {
        r.push_back({"Android420ToI420Rotate+MergeUVPlane", false, [angle](Buffers &b) {
                       const Turn t(b, angle);
                       libyuv::Android420ToI420Rotate(b.y.data(), b.w, b.nv21.data() + 1, 2 * b.w2,
                                                      b.nv21.data(), 2 * b.w2, 2, b.dst.data(),
                                                      t.lumaStride, b.tmpU.data(), t.pairs,
                                                      b.tmpV.data(), t.pairs, b.w, b.h, t.mode);
                       MergeTmpVu(b, t);
                     }});
      }
      break;
    case Layout::kI420:
      if (angle == 0) {
        r.push_back({"I420ToNV21", false, [](Buffers &b) {
                       libyuv::I420ToNV21(b.y.data(), b.w, b.u.data(), b.w2, b.v.data(), b.w2,
                                          b.dst.data(), b.w, b.chroma(), 2 * b.w2, b.w, b.h);
                     }});
      } else {
        r.push_back({"I420Rotate+MergeUVPlane", false, [angle](Buffers &b) {
                       const Turn t(b, angle);
                       libyuv::I420Rotate(b.y.data(), b.w, b.u.data(), b.w2, b.v.data(), b.w2,
                                          b.dst.data(), t.lumaStride, b.tmpU.data(), t.pairs,
                                          b.tmpV.data(), t.pairs, b.w, b.h, t.mode);
                       MergeTmpVu(b, t);
                     }});
      }
      break;
  }
  // The luma route followed by each chroma route.
  for (const Route &l : LumaPeers(angle)) {
    for (const Route &ch : ChromaPeers(c, angle)) {
      const Fn lf = l.fn, cf = ch.fn;
      r.push_back({l.name + "+" + ch.name, l.copy && ch.copy, [lf, cf](Buffers &b) {
                     lf(b);
                     cf(b);
                   }});
    }
  }
  return r;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  const struct {
    const char *uv, *frame;
    Layout layout;
  } layouts[] = {{"uv_nv12", "frame_nv12", Layout::kNv12},
                 {"uv_nv21", "frame_nv21", Layout::kNv21},
                 {"uv_i420", "frame_i420", Layout::kI420}};
  for (int angle : {0, 90, 180, 270}) {
    cases.push_back(
        {"luma", angle, Out::kLuma,
         [angle](Buffers &b) { TwinsFor(angle).luma(b.dst.data(), b.y.data(), b.h, b.w, b.w, 1); },
         LumaPeers(angle)});
    if (angle == 0) {
      cases.push_back({"luma_rows", 0, Out::kLuma,
                       [](Buffers &b) {
                         RotateYPlaneBy0DegreesContigous(b.dst.data(), b.y.data(), b.h, b.w, b.w);
                       },
                       LumaPeers(0)});
    }
    for (const auto &l : layouts) {
      const Layout layout = l.layout;
      cases.push_back({l.uv, angle, Out::kChroma,
                       [=](Buffers &b) {
                         const RotateFrameDesc d = Desc(b, layout, Turn(b, angle));
                         TwinsFor(angle).chroma(&d);
                       },
                       ChromaPeers(layout, angle)});
    }
    for (const auto &l : layouts) {
      const Layout layout = l.layout;
      Fn ours;
      if (layout == Layout::kNv12) {
        ours = [angle](Buffers &b) {
          RotateFrameDesc d = Desc(b, Layout::kNv12, Turn(b, angle));
          RotateYUVPlanesByMountAngle(b.dst.data(), &d, angle);
        };
      } else {
        // The driver leaves these chroma layouts to its caller: luma and
        // per-angle chroma functions, as such a caller does.
        ours = [=](Buffers &b) {
          const RotateFrameDesc d = Desc(b, layout, Turn(b, angle));
          TwinsFor(angle).luma(b.dst.data(), b.y.data(), b.h, b.w, b.w, 1);
          TwinsFor(angle).chroma(&d);
        };
      }
      cases.push_back({l.frame, angle, Out::kFrame, ours, FramePeers(layout, angle)});
    }
  }
  return cases;
}

// The part of dst a case writes.
struct Region {
  size_t offset, bytes;
};
Region RegionOf(const Buffers &b, Out out) {
  switch (out) {
    case Out::kLuma:
      return {0, b.y.size()};
    case Out::kChroma:
      return {b.y.size(), b.nv12.size()};
    case Out::kFrame:
    default:
      return {0, b.dst.size()};
  }
}

// ---- Levels ---------------------------------------------------------------

// libyuv's CPU flags admitted at each of our levels (kCpuInitialized is 1).
// ERMS (rep movsb) is no vector level: glibc's memcpy, which our copies
// call, uses it at every level, so libyuv may too.
int LibyuvMask(Level level) {
  using namespace libyuv;
  switch (level) {
    case Level::kC:
      return 1;
    case Level::kSse2:
      return 1 | kCpuHasX86 | kCpuHasSSE2 | kCpuHasERMS;
    case Level::kSsse3:
      return 1 | kCpuHasX86 | kCpuHasSSE2 | kCpuHasERMS | kCpuHasSSSE3;
    case Level::kAvx2:
      return 1 | kCpuHasX86 | kCpuHasSSE2 | kCpuHasERMS | kCpuHasSSSE3 | kCpuHasSSE41 |
             kCpuHasSSE42 | kCpuHasAVX | kCpuHasAVX2 | kCpuHasFMA3 | kCpuHasF16C;
    case Level::kNeon:
      return 1 | kCpuHasARM | kCpuHasNEON;
  }
  return 1;
}

std::vector<Level> Levels() {
  Level l[zv::rot::kMaxLevels];
  const int n = zv::rot::AvailableLevels(l);
  return std::vector<Level>(l, l + n);
}

// Our level and libyuv's flags for what follows; mask -1 leaves libyuv
// every feature it detects.
void UseLevel(Level level, int mask) {
  if (!zv::rot::ForceLevel(level)) {
    fprintf(stderr, "rotation_bench: level %s not available\n", zv::rot::LevelName(level));
    exit(2);
  }
  libyuv::MaskCpuFlags(mask);
}

// ---- Buffers per size, and cold sets ----------------------------------------

size_t LastLevelCache() {
  long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
  if (l3 <= 0) l3 = sysconf(_SC_LEVEL2_CACHE_SIZE);
  return l3 > 0 ? static_cast<size_t>(l3) : static_cast<size_t>(32) << 20;
}

// Enough sets that the smallest case's buffers (chroma in and out, w * h
// bytes) cycle through three times the last-level cache.
size_t ColdSets(const Size &s) {
  const size_t perSet = static_cast<size_t>(s.w) * s.h;
  const size_t n = (3 * LastLevelCache() + perSet - 1) / perSet;
  return n < 2 ? 2 : n;
}

std::vector<std::unique_ptr<Buffers>> &SetsOf(const Size &s, size_t want) {
  static std::map<std::pair<int, int>, std::vector<std::unique_ptr<Buffers>>> all;
  auto &sets = all[{s.w, s.h}];
  while (sets.size() < want) {
    sets.push_back(std::make_unique<Buffers>(s.w, s.h, 12345u + 7919u * sets.size()));
  }
  return sets;
}

// ---- Byte check --------------------------------------------------------------

bool g_mismatch = false;

// Ours and the route into the same buffers, each over a different fill, so
// that a byte either leaves unwritten shows too. Empty when they agree.
std::string Check(const Case &c, const Fn &route, Buffers &b) {
  const Region r = RegionOf(b, c.out);
  uint8_t *out = b.dst.data() + r.offset;
  memset(out, 0x11, r.bytes);
  c.ours(b);
  const std::vector<uint8_t> want(out, out + r.bytes);
  memset(out, 0xEE, r.bytes);
  route(b);
  if (memcmp(want.data(), out, r.bytes) == 0) return std::string();
  size_t k = 0;
  while (want[k] == out[k]) ++k;
  char msg[128];
  snprintf(msg, sizeof msg, "differs from ours at byte %zu of %zu (%u, ours %u)", k, r.bytes,
           out[k], want[k]);
  return msg;
}

// ---- Timing runs ---------------------------------------------------------------

enum class Mode { kWarm, kCold, kCapped };

// One benchmark per case: every iteration calls ours and each peer route
// once, in an order that rotates from one iteration to the next, timing each
// call, so that ours and its peers share every moment of a shared
// machine's load. The counters "ns:<impl>" hold the mean time of a call of
// each over the repetition; the iteration time is their sum.
void Register(Mode mode, Level level, int mask, const Size &s, const Case &c) {
  const char *modeName = mode == Mode::kWarm ? "warm" : mode == Mode::kCold ? "cold" : "capped";
  const std::string name = std::string(modeName) + "/" + zv::rot::LevelName(level) + "/" + c.group +
                           "/" + SizeName(s) + "/" + std::to_string(c.angle);
  const size_t sets = mode == Mode::kCold ? ColdSets(s) : 1;
  std::vector<Route> impls{{"ours", false, c.ours}};
  impls.insert(impls.end(), c.peers.begin(), c.peers.end());
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &state) {
    UseLevel(level, mask);
    auto &all = SetsOf(s, sets);
    static std::set<std::string> checked;
    if (checked.insert(name).second) {
      for (size_t i = 1; i < impls.size(); ++i) {
        const std::string why = Check(c, impls[i].fn, *all[0]);
        if (!why.empty()) {
          fprintf(stderr, "MISMATCH %s/%s: %s\n", name.c_str(), impls[i].name.c_str(), why.c_str());
          g_mismatch = true;
          state.SkipWithError(why.c_str());
          return;
        }
      }
    }
    const size_t n = impls.size();
    std::vector<double> total(n, 0.0);
    size_t k = 0, first = 0;
    for (auto _ : state) {
      double sum = 0;
      for (size_t j = 0; j < n; ++j) {
        const size_t i = (first + j) % n;
        const auto t0 = std::chrono::steady_clock::now();
        impls[i].fn(*all[k]);
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        const double dt = std::chrono::duration<double>(t1 - t0).count();
        total[i] += dt;
        sum += dt;
        if (++k == sets) k = 0;
      }
      state.SetIterationTime(sum);
      if (++first == n) first = 0;
    }
    const double iters = static_cast<double>(state.iterations());
    for (size_t i = 0; i < n; ++i) {
      state.counters["ns:" + impls[i].name] = benchmark::Counter(1e9 * total[i] / iters);
    }
    const Region r = RegionOf(*all[0], c.out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.bytes * n));
  })->UseManualTime();
}

// ---- Count mode ------------------------------------------------------------------

// One warm call of every route, bracketed by qemu-insn-count's markers; the
// id -> case table goes to stdout as "CASE <id> <level> <case> <WxH> <angle>
// <impl> <copy>", tab-separated.
// With a filter, only the route labelled "<level>/<case>/<WxH>/<angle>/<impl>"
// so (or all under a filter that ends in "/"), each called once and unchecked (so that
// qemu-insn-count's hot blocks are that route's alone), `calls` times in a row, and the process's
// mappings go to stderr to place those blocks in the binaries.
int CountAll(const std::vector<Size> &sizes, const std::string &filter, int calls) {
  const std::vector<Case> cases = AllCases();
  long id = 0, checks = 0, mismatches = 0;
  for (const Level level : Levels()) {
    for (const Size &s : sizes) {
      Buffers &b = *SetsOf(s, 1)[0];
      for (const Case &c : cases) {
        std::vector<Route> impls{{"ours", false, c.ours}};
        impls.insert(impls.end(), c.peers.begin(), c.peers.end());
        for (const Route &r : impls) {
          const std::string label = std::string(zv::rot::LevelName(level)) + "/" + c.group + "/" +
                                    SizeName(s) + "/" + std::to_string(c.angle) + "/" + r.name;
          if (!filter.empty() && label != filter &&
              !(filter.back() == '/' && label.compare(0, filter.size(), filter) == 0)) {
            continue;
          }
          UseLevel(level, LibyuvMask(level));
          if (r.name != "ours" && filter.empty()) {
            const std::string why = Check(c, r.fn, b);
            ++checks;
            if (!why.empty()) {
              ++mismatches;
              fprintf(stderr, "MISMATCH %s/%s/%s/%d/%s: %s\n", zv::rot::LevelName(level),
                      c.group.c_str(), SizeName(s).c_str(), c.angle, r.name.c_str(), why.c_str());
              g_mismatch = true;
              continue;
            }
          }
          if (filter.empty()) r.fn(b);  // warm
          ++id;
          syscall(4000);
          for (int k = 0; k < calls; ++k) r.fn(b);
          syscall(4001, id);
          printf("CASE\t%ld\t%s\t%s\t%s\t%d\t%s\t%d\n", id, zv::rot::LevelName(level),
                 c.group.c_str(), SizeName(s).c_str(), c.angle, r.name.c_str(), r.copy ? 1 : 0);
        }
      }
    }
  }
  fflush(stdout);
  if (filter.empty()) {
    fprintf(stderr, "rotation_bench: %ld libyuv routes checked against ours, %ld differ\n", checks,
            mismatches);
  }
  if (!filter.empty()) {
    FILE *maps = fopen("/proc/self/maps", "r");
    char line[512];
    while (maps != nullptr && fgets(line, sizeof line, maps) != nullptr) fputs(line, stderr);
    if (maps != nullptr) fclose(maps);
  }
  return g_mismatch ? 1 : 0;
}

// ---- Command line ------------------------------------------------------------

bool ParseSizes(const char *text, std::vector<Size> *out) {
  out->clear();
  while (*text != '\0') {
    char *end;
    const long w = strtol(text, &end, 10);
    if (*end != 'x') return false;
    const long h = strtol(end + 1, &end, 10);
    if (w < 1 || h < 1 || w > 16384 || h > 16384 || (*end != ',' && *end != '\0')) return false;
    out->push_back({static_cast<int>(w), static_cast<int>(h)});
    text = *end == ',' ? end + 1 : end;
  }
  return !out->empty();
}

bool StartsWith(const char *s, const char *prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<Size> sizes;
  bool count = false, sizesGiven = false;
  int calls = 1;
  std::string modes = "warm,cold,capped", ratios, filter;
  std::vector<char *> args{argv[0]};
  bool hasReps = false, hasMin = false, hasInterleave = false;
  for (int k = 1; k < argc; ++k) {
    const char *a = argv[k];
    if (strcmp(a, "--count") == 0) {
      count = true;
    } else if (StartsWith(a, "--sizes=")) {
      if (!ParseSizes(a + 8, &sizes)) {
        fprintf(stderr, "rotation_bench: bad --sizes (want WxH[,WxH...])\n");
        return 2;
      }
      sizesGiven = true;
    } else if (StartsWith(a, "--modes=")) {
      modes = a + 8;
    } else if (StartsWith(a, "--count-filter=")) {
      count = true;
      filter = a + 15;
    } else if (StartsWith(a, "--count-calls=")) {
      calls = atoi(a + 14);
    } else if (StartsWith(a, "--ratios=")) {
      ratios = a + 9;
    } else {
      hasReps |= StartsWith(a, "--benchmark_repetitions");
      hasMin |= StartsWith(a, "--benchmark_min_time");
      hasInterleave |= StartsWith(a, "--benchmark_enable_random_interleaving");
      args.push_back(argv[k]);
    }
  }
  if (count) {
    if (!sizesGiven) sizes = {{1920, 1080}, {1281, 721}};
    return CountAll(sizes, filter, filter.empty() ? 1 : calls);
  }
  if (!sizesGiven) sizes = {{640, 480}, {1280, 720}, {1920, 1080}, {1281, 721}, {3840, 2160}};

  const std::vector<Level> levels = Levels();
  const Level best = levels.back();
  const std::vector<Case> cases = AllCases();
  auto wants = [&](const char *m) {
    return ("," + modes + ",").find("," + std::string(m) + ",") != std::string::npos;
  };
  for (const Size &s : sizes) {
    for (const Case &c : cases) {
      if (wants("warm")) Register(Mode::kWarm, best, -1, s, c);
      if (wants("cold")) Register(Mode::kCold, best, -1, s, c);
      if (wants("capped") && s.w == 1920 && s.h == 1080) {
        for (const Level l : levels) Register(Mode::kCapped, l, LibyuvMask(l), s, c);
      }
    }
  }
  // 5 repetitions of 0.1 s, the cases in random order, unless the command
  // line says otherwise.
  std::string reps = "--benchmark_repetitions=5", minTime = "--benchmark_min_time=0.1",
              interleave = "--benchmark_enable_random_interleaving=true";
  if (!hasReps) args.push_back(&reps[0]);
  if (!hasMin) args.push_back(&minTime[0]);
  if (!hasInterleave) args.push_back(&interleave[0]);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  RatioReporter reporter(ratios, isatty(STDOUT_FILENO) != 0);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (g_mismatch)
    fprintf(stderr, "rotation_bench: some routes differ from ours (MISMATCH above)\n");
  return g_mismatch ? 1 : 0;
}

/*
 * Builds the benchmark's cases: for each angle and source layout, our rotation, the libyuv routes
 * to the same bytes, and plain copies as a bound. A route is a callable on a Buffers that reads
 * the source planes and writes into dst, some by way of the tmp planes, so one set of buffers
 * serves all routes in turn and dst holds the last one's output. AllCases assembles the list and
 * SetsOf hands out buffers; Check compares a route's bytes with ours, and a difference passed to
 * NoteMismatch is remembered for AnyMismatch, from which the programs take their exit status.
 */
#include "routes.h"

#include <libyuv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <map>

#include "frame_rotation/rotation_twins.h"
#include "zvutils.h"

namespace bench {

// The environment is read on the first call only, so a later change of the variable has no effect;
// any value but exactly "1" means ordinary pages.
bool HugePages() {
  static const bool huge = [] {
    const char *v = getenv("ZV_BENCH_HUGE_PAGES");
    return v != nullptr && strcmp(v, "1") == 0;
  }();
  return huge;
}

// Only whole 2 MiB blocks inside the buffer can be collapsed, so the start is rounded up and the
// end down. A buffer from 0x300000 to 0x880000 yields 0x400000 to 0x800000; the 1 MiB before and
// the 512 KiB after keep their pages. A buffer that holds no whole block is left as it is.
void IntoHugePages(std::vector<uint8_t> &buffer) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer.data()) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer.data()) + buffer.size()) & ~(kHuge - 1);
  if (end <= begin) return;
#ifndef MADV_COLLAPSE
  // The Linux value, for headers that don't define it yet. A kernel that doesn't know the advice
  // refuses it, which is printed below and doesn't stop the run.
  constexpr int MADV_COLLAPSE = 25;
#endif
  if (madvise(reinterpret_cast<void *>(begin), end - begin, MADV_COLLAPSE) != 0) {
    perror("rotation_bench: madvise(MADV_COLLAPSE)");
  }
}

namespace {

using zv::rot::TwinsFor;

// Everything an angle changes: turned widths and libyuv's mode.
struct Turn {
  int angle;
  // Stays declared ahead of lumaStride, pairs and rows: members are initialized in declaration
  // order, and those three are computed from it.
  bool quarter;
  int lumaStride;  // destination luma row length
  int pairs;       // destination chroma pairs per row
  int rows;        // destination chroma rows
  libyuv::RotationMode mode;

  // With w 640, h 480, w2 320 and h2 240, an angle of 90 gives lumaStride 480, pairs 240 and rows
  // 320, while 180 keeps 640, 320 and 240. An angle other than 90, 180 or 270 is taken as 0.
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

// The source chroma: kNv12 interleaves with U first, kNv21 with V first, and kI420 keeps U and V
// in planes of their own. The destination is NV21 for all three.
enum class Layout { kNv12, kNv21, kI420 };

// The descriptor for our functions. It points into b and copies no pixels, so it must not outlive
// b or a resize of its planes.
RotateFrameDesc Desc(Buffers &b, Layout c, const Turn &t) {
  RotateFrameDesc d{};
  d.height = b.h;
  d.width = b.w;
  d.pDstChroma = b.chroma();
  // In bytes, two to a pair, and by the turned width; the source strides below follow the unturned
  // one.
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
  // The distance from one sample to the next of the same component: 2 where U and V alternate, 1
  // in separate planes. With w2 320 a chroma row is thus 640 or 320 bytes.
  const int ps = c == Layout::kI420 ? 1 : 2;
  d.crPixelStride = d.cbPixelStride = ps;
  d.crRowStride = d.cbRowStride = ps * b.w2;
  return d;
}

// libyuv's I420 chroma in tmpU/tmpV (turned) merged into our NV21 chroma.
void MergeTmpVu(Buffers &b, const Turn &t) {
  // V goes in as the first source because MergeUVPlane writes its first source to the even bytes,
  // and NV21 starts each pair with V.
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
             // Worked out at call time, since the route is made before any buffer size is known;
             // only the angle is captured.
             const Turn t(b, angle);
             libyuv::RotatePlane(b.y.data(), b.w, b.dst.data(), t.lumaStride, b.w, b.h, t.mode);
           }}};
}

// Chroma routes of libyuv from one layout into NV21 chroma.
std::vector<Route> ChromaPeers(Layout c, int angle) {
  // Each route must end in V before U. An NV12 source therefore needs a swap somewhere on the way,
  // an NV21 source must keep its pairs intact, and I420 needs a merge before or after the turn.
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
                       // U0 V0 U1 V1 becomes V1 U1 V0 U0, so the width given is in bytes, 2 * w2,
                       // and no separate swap is needed.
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
                       // Strides and width count 16-bit samples here, so they are w2 and pairs,
                       // without the factor 2 of the byte functions. The turn leaves each pair as
                       // U, V, hence the swap that follows.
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
                       // The negative height makes libyuv go through the rows from the bottom up;
                       // together with the mirrored rows that is a half turn. Unlike a reversal of
                       // bytes it keeps each pair in V, U order.
                       libyuv::MirrorUVPlane(b.nv21.data(), 2 * b.w2, b.chroma(), 2 * b.w2, b.w2,
                                             -b.h2);
                     }});
      } else {
        r.push_back({"SplitRotateUV+MergeUVPlane", false, [angle](Buffers &b) {
                       const Turn t(b, angle);
                       // The first byte of an NV21 pair is V, so tmpV takes the place of the first
                       // output; with the two exchanged MergeTmpVu would write U first.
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
        // Without a turn the merge is the whole job; the routes below all rotate.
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
                       // Merged before the turn, so tmpUV has the source's shape here, rows of 2 *
                       // w2 bytes, where the NV12 quarter turn fills it with turned rows of 2 *
                       // pairs. Both shapes take the same number of bytes.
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
  // Whole-frame converters come first, then every pairing of a luma route with a chroma route for
  // the same angle.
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
      // At 0 no converter is listed for this layout; its one route is the pairing
      // CopyPlane+CopyPlane from the loop below.
      if (angle != 0) {
        r.push_back({"Android420ToI420Rotate+MergeUVPlane", false, [angle](Buffers &b) {
                       const Turn t(b, angle);
                       // U starts one byte after V in the same plane, and the 2 after the strides
                       // is the step from one chroma sample to the next.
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
      // Copied out of the loop variables, because the stored lambda outlives the temporary route
      // lists that l and ch refer to.
      const Fn lf = l.fn, cf = ch.fn;
      // The pair counts as a copy only if both halves are copies.
      r.push_back({l.name + "+" + ch.name, l.copy && ch.copy, [lf, cf](Buffers &b) {
                     lf(b);
                     cf(b);
                   }});
    }
  }
  return r;
}

// ---- Limits ------------------------------------------------------------------

using Planes = std::vector<std::vector<uint8_t> Buffers::*>;
using CopyFn = void (*)(uint8_t *dst, const uint8_t *src, size_t n);

// Gives memcpy the void result that CopyFn asks for.
void Memcpy(uint8_t *dst, const uint8_t *src, size_t n) { memcpy(dst, src, n); }

#if defined(__x86_64__)
// The string move, which processors with fast strings run a line at a time
// (and glibc's memcpy picks for some sizes).
void RepMovsb(uint8_t *dst, const uint8_t *src, size_t n) {
  // The instruction advances both pointers and counts n down to zero, so all three are read-write
  // operands; the memory clobber tells the compiler that bytes behind dst change.
  __asm__ volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(n) : : "memory");
}
#endif

// The copies of one case's limit: `in`, one plane after the other, into
// the part of dst the case writes (as many bytes as it reads).
std::vector<Route> Limits(Out out, const Planes &in) {
  std::vector<std::pair<const char *, CopyFn>> copies{{"memcpy", Memcpy}};
#if defined(__x86_64__)
  copies.push_back({"rep_movsb", RepMovsb});
#endif
  std::vector<Route> r;
  for (const auto &c : copies) {
    const CopyFn copy = c.second;
    r.push_back({c.first, true, [out, in, copy](Buffers &b) {
                   // The planes land end to end from the start of the case's region, so their
                   // sizes together must not exceed the region's.
                   uint8_t *d = b.dst.data() + RegionOf(b, out).offset;
                   for (const auto plane : in) {
                     const std::vector<uint8_t> &p = b.*plane;
                     copy(d, p.data(), p.size());
                     d += p.size();
                   }
                 }});
  }
  return r;
}

}  // namespace

// Each angle adds one luma case, three chroma cases and three frame cases, and angle 0 also
// luma_rows: 4 * 7 + 1 = 29 cases. Buffers are named by member pointers and reached at call time,
// so the list serves every size.
std::vector<Case> AllCases() {
  std::vector<Case> cases;
  const struct {
    const char *uv, *frame;
    Layout layout;
    Planes in;  // the chroma planes read
  } layouts[] = {{"uv_nv12", "frame_nv12", Layout::kNv12, {&Buffers::nv12}},
                 {"uv_nv21", "frame_nv21", Layout::kNv21, {&Buffers::nv21}},
                 {"uv_i420", "frame_i420", Layout::kI420, {&Buffers::u, &Buffers::v}}};
  for (int angle : {0, 90, 180, 270}) {
    // The functions are looked up here, not in the timed calls: a caller
    // names the function it calls.
    const zv::rot::LumaFn luma = TwinsFor(angle).luma;
    const zv::rot::ChromaFn chroma = TwinsFor(angle).chroma;
    cases.push_back({"luma", angle, Out::kLuma,
                     [luma](Buffers &b) { luma(b.dst.data(), b.y.data(), b.h, b.w, b.w, 1); },
                     LumaPeers(angle), Limits(Out::kLuma, {&Buffers::y})});
    if (angle == 0) {
      cases.push_back({"luma_rows", 0, Out::kLuma,
                       [](Buffers &b) {
                         RotateYPlaneBy0DegreesContigous(b.dst.data(), b.y.data(), b.h, b.w, b.w);
                       },
                       LumaPeers(0), Limits(Out::kLuma, {&Buffers::y})});
    }
    for (const auto &l : layouts) {
      const Layout layout = l.layout;
      cases.push_back({l.uv, angle, Out::kChroma,
                       [=](Buffers &b) {
                         // Built within the call, so the time of ours includes filling in the
                         // descriptor.
                         const RotateFrameDesc d = Desc(b, layout, Turn(b, angle));
                         chroma(&d);
                       },
                       ChromaPeers(layout, angle), Limits(Out::kChroma, l.in)});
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
          luma(b.dst.data(), b.y.data(), b.h, b.w, b.w, 1);
          chroma(&d);
        };
      }
      // A frame's bound copies luma and then the chroma planes this layout reads, one for NV12 and
      // NV21, two for I420.
      Planes in{&Buffers::y};
      in.insert(in.end(), l.in.begin(), l.in.end());
      cases.push_back(
          {l.frame, angle, Out::kFrame, ours, FramePeers(layout, angle), Limits(Out::kFrame, in)});
    }
  }
  return cases;
}

// The part of dst a case writes: luma comes first and chroma follows directly. The chroma length
// is taken from nv12 whatever the source layout, since the output is interleaved pairs in each
// case.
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

// Empty when the route's bytes equal ours, otherwise the first difference. The two fills differ,
// so a byte that one side or both leave unwritten shows up as a difference instead of passing on
// leftovers. Only the case's region is compared, and dst is left with the route's output.
std::string Check(const Case &c, const Fn &route, Buffers &b) {
  const Region r = RegionOf(b, c.out);
  uint8_t *out = b.dst.data() + r.offset;
  memset(out, 0x11, r.bytes);
  c.ours(b);
  const std::vector<uint8_t> want(out, out + r.bytes);
  memset(out, 0xEE, r.bytes);
  route(b);
  if (memcmp(want.data(), out, r.bytes) == 0) return std::string();
  // Needs no bound: memcmp has already found a difference within the region.
  size_t k = 0;
  while (want[k] == out[k]) ++k;
  char msg[128];
  snprintf(msg, sizeof msg, "differs from ours at byte %zu of %zu (%u, ours %u)", k, r.bytes,
           out[k], want[k]);
  return msg;
}

namespace {
// Set by NoteMismatch and not cleared again, so one difference marks the whole run.
bool g_mismatch = false;
}  // namespace

void NoteMismatch(const std::string &label, const std::string &why) {
  fprintf(stderr, "MISMATCH %s: %s\n", label.c_str(), why.c_str());
  g_mismatch = true;
}

bool AnyMismatch() { return g_mismatch; }

// Sets are kept per size for the life of the program and only added here, so the result may hold
// more than `want`. The seeds run 12345, 20264, 28183 and so on, which gives each set of a size
// its own seed and repeats them from run to run. Each Buffers sits behind a pointer and stays in
// place when the vector grows, so a reference to one remains valid across later calls.
std::vector<std::unique_ptr<Buffers>> &SetsOf(const Size &s, size_t want) {
  static std::map<std::pair<int, int>, std::vector<std::unique_ptr<Buffers>>> all;
  auto &sets = all[{s.w, s.h}];
  while (sets.size() < want) {
    sets.push_back(std::make_unique<Buffers>(s.w, s.h, 12345u + 7919u * sets.size()));
  }
  return sets;
}

}  // namespace bench

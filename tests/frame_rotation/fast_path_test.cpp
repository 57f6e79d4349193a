// Every exported rotation function against its reference twin, byte for
// byte, over random frames: sizes across several tiles and blocks with
// every tail length, padded and negative row strides, pixel strides 1 to 3,
// both chroma orders and separate planes. Sources sit against inaccessible
// pages (reads outside them fault); destinations are pre-filled with a
// different sentinel for each run, and every byte outside the written area
// (guards before, between and after the rows) must keep its sentinel.
//
// Each test runs once per kernel level the processor has, with that level
// forced, so every level's kernels are checked through the exported
// functions on every host. Replay a failure with ZV_ROTATION_SEED=<printed
// seed>.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frame_rotation/rotate_ref.h"
#include "frame_rotation/rotation_twins.h"
#include "tests/fakes/guarded_buffer.h"
#include "tests/frame_rotation/frame_desc.h"
#include "tests/frame_rotation/kernel_levels.h"
#include "zvutils.h"

namespace {

using RotationFastPaths = rotation_test::AtEveryLevel;
using rotation_test::Chroma;
using rotation_test::ChromaDesc;
using rotation_test::FrameDesc;
using rotation_test::PairChroma;
using rotation_test::PlanarChroma;
using test_support::GuardedBuffer;
using zv::rot::kTwinsByAngle;
using zv::rot::LumaFn;
using zv::rot::TwinsFor;

constexpr uint8_t kSentinelFast = 0xA5, kSentinelRef = 0x3C;
constexpr size_t kGuard = 40;
constexpr size_t kSourceArena = 1 << 20;

// xorshift64*: small, seedable, the same sequence everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed != 0 ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 0x2545F4914F6CDD1Dull;
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
  void Fill(uint8_t *p, size_t n) {
    for (size_t k = 0; k < n; ++k) p[k] = static_cast<uint8_t>(Next() >> 56);
  }

 private:
  uint64_t s_;
};

uint64_t Seed() {
  static const uint64_t seed = [] {
    const char *env = getenv("ZV_ROTATION_SEED");
    const uint64_t s = env != nullptr ? strtoull(env, nullptr, 0)
                                      : static_cast<uint64_t>(time(nullptr)) * 2654435761u;
    printf("ZV_ROTATION_SEED=%llu\n", static_cast<unsigned long long>(s));
    return s;
  }();
  return seed;
}

// Sizes up past several 16-wide tiles and 64-wide blocks: every tail length
// of a tile, odd and even, and the block edges; 203 and 230 make planes
// larger than L1, which some levels' row kernels leave to another level's.
std::vector<int32_t> Sizes() {
  std::vector<int32_t> s;
  for (int32_t k = 1; k <= 34; ++k) s.push_back(k);
  for (int32_t k : {47, 48, 49, 63, 64, 65, 66, 79, 97, 128, 129, 131, 150, 203, 230}) {
    s.push_back(k);
  }
  return s;
}

// Sources are placed flush against a guard page: after the buffer on even
// runs, before it on odd ones.
class Arenas {
 public:
  Arenas()
      : after_(kSourceArena, GuardedBuffer::Guard::kAfter),
        before_(kSourceArena, GuardedBuffer::Guard::kBefore) {}
  // `span` random bytes, ending flush against the guard page after them
  // (atEnd) or starting flush behind the one before them.
  uint8_t *Place(size_t span, bool atEnd, Rng &rng) {
    uint8_t *p = atEnd ? after_.data() + kSourceArena - span : before_.data();
    rng.Fill(p, span);
    return p;
  }

 private:
  GuardedBuffer after_, before_;
};

// One destination for both runs, with guard bytes around it.
// `shift` more guard bytes before the area (below 64) start it at any
// alignment, odd ones too: the row kernels align their stores, and pair
// kernels must still start on a whole pair.
struct Dest {
  std::vector<uint8_t> fast, ref;
  size_t lead;  // guard bytes before the area
  explicit Dest(size_t n, size_t shift = 0)
      : fast(n + 2 * kGuard + shift, kSentinelFast),
        ref(n + 2 * kGuard + shift, kSentinelRef),
        lead(kGuard + shift) {}
  uint8_t *Fast() { return fast.data() + lead; }
  uint8_t *Ref() { return ref.data() + lead; }
};

// Compares the two runs: bytes for which written(k) holds must match, all
// others (k relative to the area's start, guards included) must keep their
// sentinels. Returns an empty text or the first difference.
template <typename Written>
std::string Compare(const Dest &d, Written written) {
  for (size_t k = 0; k < d.fast.size(); ++k) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(k) - static_cast<ptrdiff_t>(d.lead);
    const bool w =
        at >= 0 && static_cast<size_t>(at) < d.fast.size() - d.lead - kGuard && written(at);
    if (w ? d.fast[k] != d.ref[k] : d.fast[k] != kSentinelFast || d.ref[k] != kSentinelRef) {
      return (w ? "byte differs at " : "guard byte changed at ") + std::to_string(at);
    }
  }
  return "";
}

struct Failures {
  int count = 0;
  void Report(const std::string &what) {
    if (++count <= 10) ADD_FAILURE() << what << " (ZV_ROTATION_SEED=" << Seed() << ")";
  }
};

// ---- luma -----------------------------------------------------------------

void Contiguous(uint8_t *dst, const uint8_t *src, int32_t h, int32_t w, int32_t rs, int32_t) {
  RotateYPlaneBy0DegreesContigous(dst, src, h, w, rs);
}

struct LumaEntry {
  const char *name;
  LumaFn fast, ref;
  bool pixelStrideOneOnly;
};

// The four per-angle functions, and the row copy, which takes no pixel stride.
std::vector<LumaEntry> LumaEntries() {
  std::vector<LumaEntry> entries;
  for (const auto &t : kTwinsByAngle) entries.push_back({t.lumaName, t.luma, t.lumaRef, false});
  entries.push_back({"RotateYPlaneBy0DegreesContigous", Contiguous, zv::ref::RotateY0, true});
  return entries;
}

TEST_P(RotationFastPaths, LumaMatchesReference) {
  Rng rng(Seed());
  Arenas arenas;
  Failures failures;
  const auto sizes = Sizes();
  const auto lumaEntries = LumaEntries();
  int run = 0;
  for (int32_t h : sizes) {
    for (int32_t w : sizes) {
      // All small planes; larger ones on a sample of the size pairs.
      if (h > 34 && w > 34 && rng.Below(3) != 0) continue;
      for (int32_t ps : {1, 2, 3}) {
        for (int variant = 0; variant < 3; ++variant) {  // tight, padded, negative
          const int32_t pad = variant == 0 ? 0 : 1 + rng.Below(40);
          const int32_t absRs = w * ps + pad;
          const int32_t rs = variant == 2 ? -absRs : absRs;
          const size_t span = static_cast<size_t>((h - 1) * absRs + (w - 1) * ps + 1);
          const uint8_t *base = arenas.Place(span, ++run % 2 == 0, rng);
          const uint8_t *src = variant == 2 ? base + static_cast<size_t>(h - 1) * absRs : base;
          for (const auto &e : lumaEntries) {
            if (e.pixelStrideOneOnly && ps != 1) continue;
            Dest d(static_cast<size_t>(h * w), static_cast<size_t>(rng.Below(64)));
            e.fast(d.Fast(), src, h, w, rs, ps);
            e.ref(d.Ref(), src, h, w, rs, ps);
            const std::string diff = Compare(d, [](ptrdiff_t) { return true; });
            if (!diff.empty()) {
              failures.Report(std::string(e.name) + " " + std::to_string(h) + "x" +
                              std::to_string(w) + " rowStride " + std::to_string(rs) +
                              " pixelStride " + std::to_string(ps) + ": " + diff);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(failures.count, 0);
}

// ---- chroma ---------------------------------------------------------------

enum class Layout { kNv21Pairs, kNv12Pairs, kPlanar, kSeparate2, kStride3, kCr1Cb2 };
const char *Name(Layout l) {
  switch (l) {
    case Layout::kNv21Pairs:
      return "NV21 pairs";
    case Layout::kNv12Pairs:
      return "NV12 pairs";
    case Layout::kPlanar:
      return "planar";
    case Layout::kSeparate2:
      return "separate, stride 2";
    case Layout::kStride3:
      return "separate, stride 3";
    default:
      return "Cr 1, Cb 2";
  }
}

// Chroma planes of h2 x w2 random samples in `layout`.
Chroma PlaceChroma(Layout layout, int32_t h2, int32_t w2, bool negative, bool crAtGuard,
                   Arenas &arenas, Rng &rng) {
  auto plane = [&](int32_t ps, int32_t rsAbs, bool atEnd, size_t extra) {
    const size_t span = static_cast<size_t>((h2 - 1) * rsAbs + (w2 - 1) * ps + 1) + extra;
    return arenas.Place(span, atEnd, rng);
  };
  auto start = [&](const uint8_t *p, int32_t rsAbs) {
    return negative ? p + static_cast<size_t>(h2 - 1) * rsAbs : p;
  };
  const int32_t sign = negative ? -1 : 1;
  if (layout == Layout::kNv21Pairs || layout == Layout::kNv12Pairs) {
    const int32_t rs = 2 * w2 + rng.Below(3) * (1 + rng.Below(20));
    const uint8_t *p = start(plane(2, rs, crAtGuard, 1), rs);
    return PairChroma(p, sign * rs, /*crFirst=*/layout == Layout::kNv21Pairs);
  }
  const int32_t crPs = layout == Layout::kPlanar || layout == Layout::kCr1Cb2 ? 1
                       : layout == Layout::kStride3                           ? 3
                                                                              : 2;
  const int32_t cbPs = layout == Layout::kPlanar ? 1 : layout == Layout::kStride3 ? 3 : 2;
  const int32_t crRs = crPs * w2 + rng.Below(2) * (1 + rng.Below(20));
  const int32_t cbRs = cbPs * w2 + rng.Below(2) * (1 + rng.Below(20));
  // The two planes share an arena, one of them (Cr when crAtGuard) flush
  // against its guard page, after it or before it at random.
  const size_t crSpan = static_cast<size_t>((h2 - 1) * crRs + (w2 - 1) * crPs + 1);
  const size_t cbSpan = static_cast<size_t>((h2 - 1) * cbRs + (w2 - 1) * cbPs + 1);
  const bool atEnd = rng.Below(2) == 0;
  uint8_t *both = arenas.Place(crSpan + cbSpan + 7, atEnd, rng);
  const bool crFirst = atEnd != crAtGuard;  // the plane flush at the end comes second
  const uint8_t *cr = crFirst ? both : both + cbSpan + 7;
  const uint8_t *cb = crFirst ? both + crSpan + 7 : both;
  return {{start(cr, crRs), crPs, sign * crRs}, {start(cb, cbRs), cbPs, sign * cbRs}};
}

TEST_P(RotationFastPaths, ChromaMatchesReference) {
  Rng rng(Seed() ^ 0xC4);
  Arenas arenas;
  Failures failures;
  const auto sizes = Sizes();
  int run = 0;
  for (int32_t h2 : sizes) {
    for (int32_t w2 : sizes) {
      if (h2 > 34 && w2 > 34 && rng.Below(4) != 0) continue;
      for (Layout layout : {Layout::kNv21Pairs, Layout::kNv12Pairs, Layout::kPlanar,
                            Layout::kSeparate2, Layout::kStride3, Layout::kCr1Cb2}) {
        // The slow layouts only need a sample; they take the reference loops.
        const bool fastLayout = layout == Layout::kNv21Pairs || layout == Layout::kNv12Pairs ||
                                layout == Layout::kPlanar;
        if (!fastLayout && rng.Below(6) != 0) continue;
        // Small planes of the fast layouts take every stride sign with either
        // plane against the guard page; the rest one of them at random.
        const bool every = fastLayout && h2 <= 34 && w2 <= 34;
        for (int placement = 0; placement < (every ? 4 : 1); ++placement) {
          // Odd luma sizes round up to the same chroma size.
          const int32_t height = 2 * h2 - rng.Below(2);
          const int32_t width = 2 * w2 - rng.Below(2);
          ++run;
          const bool negative = every ? (placement & 1) != 0 : rng.Below(3) == 0;
          const bool crAtGuard = every ? (placement & 2) != 0 : run % 2 == 0;
          const RotateFrameDesc d = ChromaDesc(
              height, width, PlaceChroma(layout, h2, w2, negative, crAtGuard, arenas, rng));
          for (const auto &t : kTwinsByAngle) {
            const int32_t rows = t.quarterTurn ? w2 : h2, pairs = t.quarterTurn ? h2 : w2;
            const int32_t pad = rng.Below(2) == 0 ? 0 : 1 + rng.Below(17);
            const int32_t ds = 2 * pairs + pad;
            Dest dst(static_cast<size_t>((rows - 1) * ds + 2 * pairs),
                     static_cast<size_t>(rng.Below(64)));
            RotateFrameDesc fast = d, ref = d;
            fast.pDstChroma = dst.Fast();
            ref.pDstChroma = dst.Ref();
            fast.dstChromaRowStride = ref.dstChromaRowStride = ds;
            t.chroma(&fast);
            t.chromaRef(&ref);
            const std::string diff =
                Compare(dst, [&](ptrdiff_t at) { return at % ds < 2 * pairs; });
            if (!diff.empty()) {
              failures.Report(std::string(t.chromaName) + " " + Name(layout) + " chroma " +
                              std::to_string(h2) + "x" + std::to_string(w2) + " rowStrides " +
                              std::to_string(d.crRowStride) + "/" + std::to_string(d.cbRowStride) +
                              " dstRowStride " + std::to_string(ds) + ": " + diff);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(failures.count, 0);
}

// ---- the whole frame --------------------------------------------------------

// The driver end to end: luma and chroma as the reference twins give them.
TEST_P(RotationFastPaths, FrameMatchesReference) {
  Rng rng(Seed() ^ 0xF7);
  Arenas arenas, chromaArenas;
  Failures failures;
  const int32_t sizes[] = {1, 2, 5, 16, 17, 31, 32, 33, 48, 64, 65, 97, 130, 161};
  int run = 0;
  for (int32_t h : sizes) {
    for (int32_t w : sizes) {
      for (Layout layout :
           {Layout::kNv12Pairs, Layout::kNv21Pairs, Layout::kPlanar, Layout::kSeparate2}) {
        for (int32_t angle : {0, 90, 180, 270, 45}) {
          const int32_t h2 = (h + 1) / 2, w2 = (w + 1) / 2;
          const int32_t yPs = rng.Below(4) == 0 ? 2 : 1;
          const int32_t yRs = w * yPs + rng.Below(2) * 8;
          const uint8_t *y = arenas.Place(static_cast<size_t>((h - 1) * yRs + (w - 1) * yPs + 1),
                                          ++run % 2 == 0, rng);
          // The chroma in arenas of its own, so that luma and chroma can both
          // sit against a guard page.
          const RotateFrameDesc d =
              FrameDesc(h, w, {y, yPs, yRs},
                        PlaceChroma(layout, h2, w2, false, run % 2 == 1, chromaArenas, rng));

          const size_t lumaBytes = static_cast<size_t>(h * w);
          Dest dst(lumaBytes + 2 * static_cast<size_t>(h2 * w2),
                   static_cast<size_t>(rng.Below(64)));
          RotateFrameDesc fast = d;
          RotateYUVPlanesByMountAngle(dst.Fast(), &fast, angle);

          const bool quarter = angle == 90 || angle == 270;
          const zv::rot::Twins &twins = TwinsFor(angle);
          twins.lumaRef(dst.Ref(), d.pSrcY, h, w, yRs, yPs);
          const bool writesChroma = layout == Layout::kNv12Pairs || layout == Layout::kSeparate2;
          RotateFrameDesc ref = d;
          ref.pDstChroma = dst.Ref() + lumaBytes;
          ref.dstChromaRowStride = 2 * (quarter ? h2 : w2);
          if (writesChroma) twins.chromaRef(&ref);
          const size_t written = lumaBytes + (writesChroma ? 2 * static_cast<size_t>(h2 * w2) : 0);
          std::string diff =
              Compare(dst, [&](ptrdiff_t at) { return static_cast<size_t>(at) < written; });
          if (fast.pDstChroma != dst.Fast() + lumaBytes ||
              fast.dstChromaRowStride != ref.dstChromaRowStride) {
            diff += " record fields";
          }
          if (!diff.empty()) {
            failures.Report(std::string("RotateYUVPlanesByMountAngle ") + Name(layout) + " " +
                            std::to_string(h) + "x" + std::to_string(w) + " angle " +
                            std::to_string(angle) + " yPixelStride " + std::to_string(yPs) + ": " +
                            diff);
          }
        }
      }
    }
  }
  EXPECT_EQ(failures.count, 0);
}

// ---- layouts that only look like pairs -------------------------------------

// Two planes of pixel stride 2, one byte apart, whose row strides differ:
// only their first rows interleave, so no pair kernel may take them, and
// RotateUVPlane must not take the Cr-first order for chroma that is already
// NV21.
TEST_P(RotationFastPaths, PlanesOneByteApartWithUnequalRowStrides) {
  Rng rng(Seed() ^ 0x1B);
  constexpr int32_t h2 = 12, w2 = 18;  // past one pair tile each way
  std::vector<uint8_t> bytes(static_cast<size_t>((h2 - 1) * 48 + 2 * w2 + 1));
  rng.Fill(bytes.data(), bytes.size());
  Failures failures;
  for (bool crFirst : {true, false}) {
    for (const auto &strides : {std::make_pair(40, 48), std::make_pair(48, 40)}) {
      const uint8_t *first = bytes.data(), *second = bytes.data() + 1;
      const Chroma chroma = crFirst
                                ? Chroma{{first, 2, strides.first}, {second, 2, strides.second}}
                                : Chroma{{second, 2, strides.first}, {first, 2, strides.second}};
      const RotateFrameDesc d = ChromaDesc(2 * h2, 2 * w2, chroma);
      for (const auto &t : kTwinsByAngle) {
        const int32_t rows = t.quarterTurn ? w2 : h2, pairs = t.quarterTurn ? h2 : w2;
        const int32_t ds = 2 * pairs + 6;
        const std::string what = std::string(crFirst ? "Cr" : "Cb") + " first, row strides " +
                                 std::to_string(strides.first) + "/" +
                                 std::to_string(strides.second) + " angle " +
                                 std::to_string(t.angle);
        for (bool viaLayoutTest : {false, true}) {
          Dest dst(static_cast<size_t>((rows - 1) * ds + 2 * pairs));
          RotateFrameDesc fast = d, ref = d;
          fast.pDstChroma = dst.Fast();
          ref.pDstChroma = dst.Ref();
          fast.dstChromaRowStride = ref.dstChromaRowStride = ds;
          if (viaLayoutTest) {
            RotateUVPlane(&fast, t.angle);
          } else {
            t.chroma(&fast);
          }
          t.chromaRef(&ref);
          const std::string diff = Compare(dst, [&](ptrdiff_t at) { return at % ds < 2 * pairs; });
          if (!diff.empty()) {
            failures.Report((viaLayoutTest ? "RotateUVPlane " : t.chromaName) + (" " + what) +
                            ": " + diff);
          }
        }
      }
    }
  }
  EXPECT_EQ(failures.count, 0);
}

// ---- sizes below 1 ----------------------------------------------------------

// A frame with a size below 1 has no sample: every function returns without
// reading or writing, and without forming a pointer from its null planes
// and buffers (the sanitized build reports any such pointer arithmetic).
TEST_P(RotationFastPaths, SizesBelowOneWithNullBuffers) {
  const int32_t sizes[][2] = {{0, 0},   {0, 40},  {40, 0},         {-1, 40},
                              {40, -1}, {-7, -9}, {INT32_MIN, 40}, {40, INT32_MIN}};
  // Null planes in each layout the fast paths tell apart: planar, pairs in
  // either order (the planes at addresses 0 and 1), and any other.
  const uint8_t *one = reinterpret_cast<const uint8_t *>(uintptr_t{1});
  const Chroma layouts[] = {
      {{nullptr, 1, 64}, {nullptr, 1, 64}},
      {{nullptr, 2, 64}, {one, 2, 64}},
      {{one, 2, -64}, {nullptr, 2, -64}},
      {{nullptr, 3, 64}, {nullptr, 2, 32}},
  };
  for (const auto &s : sizes) {
    const int32_t h = s[0], w = s[1];
    SCOPED_TRACE(std::to_string(h) + "x" + std::to_string(w));
    for (const auto &t : kTwinsByAngle) {
      for (int32_t ps : {1, 2}) {
        for (int32_t rs : {64, -64}) t.luma(nullptr, nullptr, h, w, rs, ps);
      }
    }
    RotateYPlaneBy0DegreesContigous(nullptr, nullptr, h, w, 64);
    for (const Chroma &chroma : layouts) {
      for (int32_t ps : {1, 2}) {
        for (int32_t angle : {0, 90, 180, 270, 45}) {
          RotateFrameDesc d = FrameDesc(h, w, {nullptr, ps, 64}, chroma);
          d.pDstChroma = reinterpret_cast<uint8_t *>(&d);  // must be replaced
          RotateYUVPlanesByMountAngle(nullptr, &d, angle);
          const bool quarter = angle == 90 || angle == 270;
          const int64_t turned = quarter ? h : w;
          EXPECT_EQ(d.pDstChroma, nullptr);
          EXPECT_EQ(d.dstChromaRowStride, static_cast<int32_t>((turned + 1) / 2 * 2));
        }
      }
      for (int32_t ds : {64, -64, 0}) {
        RotateFrameDesc d = ChromaDesc(h, w, chroma);
        d.dstChromaRowStride = ds;
        for (const auto &t : kTwinsByAngle) {
          t.chroma(&d);
          RotateUVPlane(&d, t.angle);
        }
      }
    }
  }
}

// ---- one row with a large stride ------------------------------------------

// A half turn reads the source from its last row upwards. With one row and
// a row stride far larger than the plane, a kernel that steps its row
// pointers once more after the last row forms a pointer before the plane:
// placed at the bottom of the address space, that pointer wraps, which the
// sanitized build reports. The bytes must also match the reference.
TEST_P(RotationFastPaths, LastRowStepsNoPointerPastThePlane) {
  constexpr uintptr_t kLow = 0x10000;  // the lowest address Linux maps by default
  void *page = mmap(reinterpret_cast<void *>(kLow), 4096, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (page != reinterpret_cast<void *>(kLow)) {
    if (page != MAP_FAILED) munmap(page, 4096);
    GTEST_SKIP() << "no page at 0x10000 here";
  }
  uint8_t *plane = static_cast<uint8_t *>(page);
  for (int i = 0; i < 4096; ++i) plane[i] = static_cast<uint8_t>(i * 37 + 11);
  constexpr int32_t kWidth = 200, kStride = 1 << 20;
  std::vector<uint8_t> out(1024, 0xEE), ref(1024, 0xEE);

  RotateYPlaneBy180Degrees(out.data(), plane, 1, kWidth, kStride, 1);
  zv::ref::RotateY180(ref.data(), plane, 1, kWidth, kStride, 1);
  EXPECT_EQ(out, ref) << "luma";

  // Chroma of a 2-row frame is one row: pairs in either order, and planar.
  const Chroma layouts[] = {PairChroma(plane, kStride, /*crFirst=*/true),
                            PairChroma(plane, kStride, /*crFirst=*/false),
                            PlanarChroma(plane, kStride, plane + 2048, kStride)};
  for (const Chroma &chroma : layouts) {
    for (auto fn : {RotateUVPlaneBy0Degrees, RotateUVPlaneBy180Degrees}) {
      std::fill(out.begin(), out.end(), 0xEE);
      std::fill(ref.begin(), ref.end(), 0xEE);
      RotateFrameDesc d = ChromaDesc(2, kWidth, chroma), r = d;
      d.pDstChroma = out.data();
      r.pDstChroma = ref.data();
      d.dstChromaRowStride = r.dstChromaRowStride = kWidth;
      fn(&d);
      (fn == RotateUVPlaneBy0Degrees ? zv::ref::RotateUV0 : zv::ref::RotateUV180)(&r);
      EXPECT_EQ(out, ref) << "chroma pixel stride " << chroma.cr.pixelStride;
    }
  }
  munmap(page, 4096);
}

INSTANTIATE_TEST_SUITE_P(Levels, RotationFastPaths,
                         ::testing::ValuesIn(rotation_test::AvailableLevels()),
                         rotation_test::LevelParamName);

}  // namespace

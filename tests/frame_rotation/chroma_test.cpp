// RotateUVPlane's layout tests and dispatch, and the four per-angle chroma
// functions: pair order, half-size geometry, destination row stride, traces.
#include <unistd.h>

#include <string>
#include <vector>

#include "frame_rotation/dispatch.h"
#include "tests/fakes/guarded_buffer.h"
#include "tests/fakes/library_fixture.h"
#include "tests/frame_rotation/chroma_source.h"

namespace {

using rotation_test::ChromaDesc;
using rotation_test::ChromaSource;
using rotation_test::Layout;
using rotation_test::U;
using rotation_test::V;
using test_support::GuardedBuffer;

using rotation_test::Expected;
using rotation_test::ExpectedRows;
using rotation_test::kFill;
using rotation_test::Rows;
using rotation_test::Sample;
using zv::rot::ChromaFn;

// One angle with the function that handles it, which the tests call directly to bypass
// RotateUVPlane's layout tests.
struct AngleCase {
  int32_t angle;
  ChromaFn fn;
};
// WorkedExampleAtEveryAngle pairs entry k here with entry k of its table, so the order of the two
// must stay the same.
const AngleCase kAngles[] = {{0, RotateUVPlaneBy0Degrees},
                             {90, RotateUVPlaneBy90Degrees},
                             {180, RotateUVPlaneBy180Degrees},
                             {270, RotateUVPlaneBy270Degrees}};

class ChromaTest : public LibraryTest {
 protected:
  // Runs `call` on a kFill destination of `rows` rows `stride` bytes apart.
  template <typename Call>
  std::vector<uint8_t> Rotate(RotateFrameDesc d, size_t rows, int32_t stride, Call call) {
    // The last 8 bytes lie beyond the rows and catch an overrun; they are cut off again before the
    // result is returned, so it has the size that Expected gives.
    std::vector<uint8_t> dst(rows * static_cast<size_t>(stride) + 8, kFill);
    d.pDstChroma = dst.data();
    d.dstChromaRowStride = stride;
    call(&d);
    EXPECT_EQ(std::vector<uint8_t>(dst.end() - 8, dst.end()), std::vector<uint8_t>(8, kFill))
        << "wrote past the chroma area";
    dst.resize(dst.size() - 8);
    return dst;
  }

  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const auto &l : fake::LogLinesWithTag("REVIZE")) out.push_back(l.message);
    return out;
  }
};

TEST_F(ChromaTest, WorkedExampleAtEveryAngle) {
  // A 4 x 6 frame has a 2 x 3 chroma grid, written out by hand here so that the check does not
  // lean on ExpectedRows. At 90 degrees the first row is {1, 0}, {0, 0}: column 0 read from the
  // bottom up, giving bytes 0x50 0x90 0x40 0x80.
  const Rows worked[] = {
      {{{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}},
      {{{1, 0}, {0, 0}}, {{1, 1}, {0, 1}}, {{1, 2}, {0, 2}}},
      {{{1, 2}, {1, 1}, {1, 0}}, {{0, 2}, {0, 1}, {0, 0}}},
      {{{0, 2}, {1, 2}}, {{0, 1}, {1, 1}}, {{0, 0}, {1, 0}}},
  };
  for (Layout layout :
       {Layout::kSeparate2, Layout::kNv12, Layout::kCr1Cb2, Layout::kPlanar, Layout::kNv21}) {
    const ChromaSource src(layout, 4, 6);
    const RotateFrameDesc d = ChromaDesc(4, 6, src.Planes());
    for (size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE("layout " + std::to_string(static_cast<int>(layout)) + " angle " +
                   std::to_string(kAngles[k].angle));
      const Rows &rows = worked[k];
      // Two bytes per pair: 6 for the three-pair rows at 0 and 180 degrees, 4 for the two-pair
      // rows at 90 and 270.
      const int32_t tight = static_cast<int32_t>(2 * rows[0].size());
      // The per-angle functions take every layout; bytes behind the pairs of
      // a wider destination row keep their contents.
      for (int32_t stride : {tight, tight + 5}) {
        EXPECT_EQ(Rotate(d, rows.size(), stride, kAngles[k].fn), Expected(rows, stride));
      }
      // RotateUVPlane writes nothing for these two layouts, so comparing its output with the
      // turned pairs would fail.
      if (layout == Layout::kPlanar || layout == Layout::kNv21) continue;
      EXPECT_EQ(Rotate(d, rows.size(), tight,
                       [&](const RotateFrameDesc *p) { RotateUVPlane(p, kAngles[k].angle); }),
                Expected(rows, tight));
    }
  }
}

TEST_F(ChromaTest, OddSizesRoundTheHalfSizeUp) {
  // 1 x 1 (one pair), 5 x 3 (3 rows of 2 pairs unturned), 3 x 5, 7 x 1.
  const int32_t sizes[][2] = {{1, 1}, {5, 3}, {3, 5}, {7, 1}, {2, 9}};
  for (const auto &s : sizes) {
    const ChromaSource src(Layout::kNv12, s[0], s[1]);
    const RotateFrameDesc d = ChromaDesc(s[0], s[1], src.Planes());
    for (const auto &a : kAngles) {
      SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]) + " angle " +
                   std::to_string(a.angle));
      const Rows rows = ExpectedRows(a.angle, d.height, d.width);
      const int32_t stride = static_cast<int32_t>(2 * rows[0].size());
      EXPECT_EQ(Rotate(d, rows.size(), stride, a.fn), Expected(rows, stride));
    }
  }
  // The loop sizes its buffers from ExpectedRows too, so the helper's own rounding is pinned here:
  // 5 x 3 gives a 3 x 2 grid, which a quarter turn makes 2 rows of 3.
  EXPECT_EQ(ExpectedRows(0, 5, 3).size(), 3u);
  EXPECT_EQ(ExpectedRows(90, 5, 3).size(), 2u);
  EXPECT_EQ(ExpectedRows(90, 5, 3)[0].size(), 3u);
}

TEST_F(ChromaTest, EveryOtherAngleIsUnturned) {
  const ChromaSource src(Layout::kSeparate2, 4, 6);
  const RotateFrameDesc d = ChromaDesc(4, 6, src.Planes());
  const auto unturned = Expected(ExpectedRows(0, 4, 6), 6);
  // Angles are matched exactly and not reduced modulo 360: -270 is not taken as 90, nor 540 as
  // 180.
  for (int32_t angle : {0, 45, 360, -90, -270, 1, 89, 540}) {
    SCOPED_TRACE(angle);
    EXPECT_EQ(Rotate(d, 2, 6, [&](const RotateFrameDesc *p) { RotateUVPlane(p, angle); }),
              unturned);
  }
}

constexpr char kPlanar[] = "H263 RoatateUVPlane:NV21 : input data was I420/YV12 or similar";
constexpr char kNv21[] = "H263 RoatateUVPlane: NV21 cb/cr planes happened to be laid out in same";
constexpr char kGeneric[] = "H263 RoatateUVPlane:NV21 : Generic data copying into NV21";

struct LayoutCase {
  const char *name;
  int32_t crPs, cbPs, crRs, cbRs;
  int cbMinusCr;      // pSrcCb - pSrcCr
  const char *trace;  // the Android text its record quotes
  bool writes;
};

TEST_F(ChromaTest, LayoutTestsInOrderWithTheirTraces) {
  // One chroma row (height 2), so row strides only matter to the test.
  const LayoutCase cases[] = {
      {"planar", 1, 1, 16, 16, 64, kPlanar, false},
      {"planar, unequal rows, 1 apart", 1, 1, 16, 20, 1, kPlanar, false},
      {"NV21", 2, 2, 16, 16, 1, kNv21, false},
      {"NV12", 2, 2, 16, 16, -1, kGeneric, true},
      {"pairs, unequal rows", 2, 2, 16, 18, 1, kGeneric, true},
      {"pairs 3 apart", 2, 2, 16, 16, 3, kGeneric, true},
      {"Cr 1, Cb 2", 1, 2, 16, 16, 64, kGeneric, true},
      {"Cr 2, Cb 1", 2, 1, 16, 16, 64, kGeneric, true},
      {"strides 3", 3, 3, 16, 16, 64, kGeneric, true},
  };
  std::vector<uint8_t> src(160);
  for (size_t k = 0; k < src.size(); ++k) src[k] = static_cast<uint8_t>(k);
  for (const auto &c : cases) {
    for (int32_t angle : {0, 90, 180, 270, 45}) {
      SCOPED_TRACE(std::string(c.name) + " angle " + std::to_string(angle));
      StartLogging(0x10, /*mirror=*/true);
      const uint8_t *cr = src.data() + 8;
      const RotateFrameDesc d =
          ChromaDesc(2, 4, {{cr, c.crPs, c.crRs}, {cr + c.cbMinusCr, c.cbPs, c.cbRs}});
      const bool quarter = angle == 90 || angle == 270;
      const size_t rows = quarter ? 2 : 1;
      const int32_t stride = quarter ? 2 : 4;
      const auto dst =
          Rotate(d, rows, stride, [&](const RotateFrameDesc *p) { RotateUVPlane(p, angle); });
      EXPECT_EQ(dst != std::vector<uint8_t>(dst.size(), kFill), c.writes);

      const auto sends = fake::DiagSends();
      ASSERT_FALSE(sends.empty());
      EXPECT_EQ(fake::QuotedText(sends[0]), c.trace);
      EXPECT_EQ(sends[0].values, (std::vector<int64_t>{getpid(), gettid()}));
      const auto lines = Lines();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], c.trace);
      EXPECT_EQ(lines.size(), c.writes && angle == 180 ? 2u : 1u);
    }
  }
}

TEST_F(ChromaTest, HalfTurnTracesWidthAndHeightAfterTheLayoutTrace) {
  StartLogging(0x10, /*mirror=*/true);
  const ChromaSource src(Layout::kNv12, 4, 6);
  const RotateFrameDesc d = ChromaDesc(4, 6, src.Planes());
  Rotate(d, 2, 6, [](const RotateFrameDesc *p) { RotateUVPlane(p, 180); });
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"H263 RoatateUVPlane:NV21 : Generic data copying into NV21",
                                      "RotateUVPlaneBy180Degrees width 6, height 4"}));
  const auto sends = fake::DiagSends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(fake::QuotedText(sends[1]), "RotateUVPlaneBy180Degrees width %d, height %d");
  EXPECT_EQ(sends[1].values, (std::vector<int64_t>{getpid(), gettid(), 6, 4}));

  // The other per-angle functions trace nothing.
  fake::Reset();
  for (auto fn : {RotateUVPlaneBy0Degrees, RotateUVPlaneBy90Degrees, RotateUVPlaneBy270Degrees}) {
    Rotate(d, 3, 6, fn);
  }
  EXPECT_TRUE(fake::DiagSends().empty());
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ChromaTest, EmptyFrameWritesNothingButStillTraces) {
  StartLogging(0x10, /*mirror=*/true);
  std::vector<uint8_t> src(64, 1);
  const int32_t sizes[][2] = {{0, 6}, {4, 0}, {-3, 6}, {4, -1}};
  for (const auto &s : sizes) {
    // Clears what earlier sizes recorded but leaves logging on, since the lines below are still
    // expected.
    fake::Reset();
    const RotateFrameDesc d =
        ChromaDesc(s[0], s[1], {{src.data(), 2, 12}, {src.data() + 32, 2, 12}});
    for (const auto &a : kAngles) {
      EXPECT_EQ(Rotate(d, 4, 16, a.fn), std::vector<uint8_t>(64, kFill));
    }
    EXPECT_EQ(Rotate(d, 4, 16, [](const RotateFrameDesc *p) { RotateUVPlane(p, 180); }),
              std::vector<uint8_t>(64, kFill));
    // The first line comes from the direct half-turn call in the loop, the other two from
    // RotateUVPlane, which traces the layout and then calls the half-turn function.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"RotateUVPlaneBy180Degrees width " + std::to_string(s[1]) +
                                            ", height " + std::to_string(s[0]),
                                        "H263 RoatateUVPlane:NV21 : Generic data copying into NV21",
                                        "RotateUVPlaneBy180Degrees width " + std::to_string(s[1]) +
                                            ", height " + std::to_string(s[0])}));
  }
}

TEST_F(ChromaTest, ReadsNoByteOutsideEitherPlane) {
  // Separate planes with pixel stride 2 flush against an inaccessible page,
  // in front (the 270 case: row 0 takes chroma column 1, offset 2) and
  // behind (the 180 case: the first pair comes from the last sample).
  constexpr int32_t height = 5, width = 3, h2 = 3, w2 = 2, ps = 2, rs = 5;
  // Ends on the last sample: 2 * 5 + 1 * 2 + 1 = 13 bytes with no padding behind, so that sample
  // touches the page after it.
  constexpr size_t planeBytes = (h2 - 1) * rs + (w2 - 1) * ps + 1;
  for (auto guard : {GuardedBuffer::Guard::kBefore, GuardedBuffer::Guard::kAfter}) {
    GuardedBuffer cr(planeBytes, guard), cb(planeBytes, guard);
    for (int r = 0; r < h2; ++r) {
      for (int c = 0; c < w2; ++c) {
        cr.data()[r * rs + c * ps] = V(r, c);
        cb.data()[r * rs + c * ps] = U(r, c);
      }
    }
    const RotateFrameDesc d = ChromaDesc(height, width, {{cr.data(), ps, rs}, {cb.data(), ps, rs}});
    for (const auto &a : kAngles) {
      SCOPED_TRACE(a.angle);
      const Rows rows = ExpectedRows(a.angle, height, width);
      const int32_t stride = static_cast<int32_t>(2 * rows[0].size());
      EXPECT_EQ(Rotate(d, rows.size(), stride, a.fn), Expected(rows, stride));
    }
    const Rows r270 = ExpectedRows(270, height, width);
    // This check and the one for 180 fail if a change of sizes or geometry moves the first pair
    // away from the samples named above.
    EXPECT_EQ(r270[0][0], (Sample{0, 1}));
    const Rows r180 = ExpectedRows(180, height, width);
    EXPECT_EQ(r180[0][0], (Sample{h2 - 1, w2 - 1}));
  }
}

}  // namespace

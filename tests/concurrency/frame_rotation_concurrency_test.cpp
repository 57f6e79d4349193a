// Frame rotation is reentrant: every thread turns its own frame, over and
// over, with its traces on, and each result matches the one the same call
// gave on a quiet thread beforehand.
#include <vector>

#include "tests/concurrency/stress.h"
#include "tests/fakes/library_fixture.h"
#include "tests/frame_rotation/frame_desc.h"
#include "zvlog/trace.h"

namespace {

class ConcurrencyRotation : public LibraryTest {};

// A frame of its own for each thread: size and angle differ by thread, the
// chroma is NV12-ordered so that the generic interleave runs.
struct Frame {
  int32_t height, width, angle;
  std::vector<uint8_t> y, uv, out;
  RotateFrameDesc Desc() const {
    const int32_t w2 = (width + 1) / 2;
    return rotation_test::FrameDesc(height, width, {y.data(), 1, width + 3},
                                    rotation_test::PairChroma(uv.data(), 2 * w2 + 2, false));
  }
  explicit Frame(int t)
      : height(8 + 2 * t + t % 2),
        width(12 + 3 * t),
        angle((t % 5) * 90),  // 360 unturned
        y(static_cast<size_t>(height * (width + 3))),
        uv(static_cast<size_t>((height + 1) / 2 * (2 * ((width + 1) / 2) + 2))),
        out(static_cast<size_t>(width * height + 2 * ((height + 1) / 2) * ((width + 1) / 2))) {
    for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(i * 7 + t);
    for (size_t i = 0; i < uv.size(); ++i) uv[i] = static_cast<uint8_t>(i * 11 + 3 * t);
  }
  std::vector<uint8_t> Rotate() {
    RotateFrameDesc d = Desc();
    std::fill(out.begin(), out.end(), 0);
    RotateYUVPlanesByMountAngle(out.data(), &d, angle);
    return out;
  }
};

TEST_F(ConcurrencyRotation, EveryThreadTurnsItsOwnFrameAsAlone) {
  std::vector<Frame> frames;
  std::vector<std::vector<uint8_t>> expected;
  for (int t = 0; t < stress::kThreads; ++t) {
    frames.emplace_back(t);
    expected.push_back(frames.back().Rotate());  // traces off: nothing else runs
  }
  StartLogging(zv::kTraceBit16, /*mirror=*/true);
  constexpr int kRounds = 60;
  std::vector<int> mismatches(stress::kThreads, 0);
  stress::RunTogether(stress::kThreads, [&](int t) {
    for (int i = 0; i < kRounds; ++i) {
      if (frames[static_cast<size_t>(t)].Rotate() != expected[static_cast<size_t>(t)]) {
        ++mismatches[static_cast<size_t>(t)];
      }
    }
  });
  for (int t = 0; t < stress::kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  // One driver trace per call, sent under the lock.
  int driverTraces = 0;
  for (const auto &send : fake::DiagSends()) {
    EXPECT_TRUE(send.logLockHeld);
    if (fake::QuotedText(send) == "H263 RotateYUVPlanesByMountAngle: %d") ++driverTraces;
  }
  EXPECT_EQ(driverTraces, stress::kThreads * kRounds);
}

}  // namespace

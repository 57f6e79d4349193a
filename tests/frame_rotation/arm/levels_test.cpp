// The AArch64 level choice from the hardware capabilities, for processors
// this machine is not: each must get the level its features allow, no
// higher.
#include <gtest/gtest.h>

#include "frame_rotation/arm/cpu_features.h"
#include "frame_rotation/dispatch.h"
#include "tests/frame_rotation/levels_test_cases.h"

namespace {

using zv::rot::arm::Hwcaps;

// AT_HWCAP bits as Linux numbers them.
constexpr uint64_t kFp = 1u << 0, kAsimd = 1u << 1, kAes = 1u << 3, kCrc32 = 1u << 7,
                   kAsimdDp = 1u << 20;
// AT_HWCAP2: SVE2.
constexpr uint64_t kSve2 = 1u << 1;

struct Case {
  const char *processor;
  Hwcaps caps;
  const char *want;
};

const Case kCases[] = {
    {"no capabilities", {0, 0}, "c"},
    {"floating point without Advanced SIMD", {kFp | kCrc32, 0}, "c"},
    {"HWCAP2 only", {0, kSve2}, "c"},
    {"Advanced SIMD", {kFp | kAsimd, 0}, "neon"},
    {"Cortex-A55", {kFp | kAsimd | kAes | kCrc32 | kAsimdDp, 0}, "neon"},
    {"with SVE2", {kFp | kAsimd | kAsimdDp, kSve2}, "neon"},
};

TEST(ArmKernelLevels, EachProcessorGetsTheLevelItsFeaturesAllow) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.processor);
    rotation_test::ExpectChoice(zv::rot::arm::FeaturesOf(c.caps), c.want);
  }
}

TEST(ArmKernelLevels, CapsAreTheLevelNamesInLowerCase) {
  EXPECT_EQ(rotation_test::LevelNames(), (std::vector<std::string>{"c", "neon"}));
  const uint32_t simd = zv::rot::arm::FeaturesOf({kFp | kAsimd, 0});
  ASSERT_STREQ(zv::rot::LevelName(zv::rot::ChooseLevel(simd, nullptr)), "neon");
  rotation_test::ExpectNoLevel(simd, {"NEON", "Neon", "sse2", "avx2", "asimd", ""});
}

}  // namespace

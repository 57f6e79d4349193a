// Choosing the kernel level on this processor: the processor's best, capped
// by ZVUTILS_ISA's value, and every level the processor runs can be forced.
// The choice for other processors' features: x86/, arm/levels_test.cpp.
#include "frame_rotation/dispatch.h"

#include <gtest/gtest.h>

#include "tests/frame_rotation/kernel_levels.h"
#include "tests/frame_rotation/levels_test_cases.h"

namespace {

using zv::rot::Level;

// The highest level the processor runs (the list always holds c).
Level Best() {
  Level best = Level::kC;
  for (Level l : rotation_test::AvailableLevels()) best = l;
  return best;
}

TEST(KernelLevels, CapNamesALevelAndAnythingElseIsIgnored) {
  const uint32_t f = zv::rot::ProcessorFeatures();
  EXPECT_EQ(zv::rot::ChooseLevel(f, nullptr), Best());
  EXPECT_EQ(zv::rot::ChooseLevel(f, "c"), Level::kC);
  // Names that are no level (checked so, not assumed) leave the best.
  rotation_test::ExpectNoLevel(f, {"", "C", "avx1024", "neon2", "sse2 ", "fast"});
  // A cap at a level the processor runs gives exactly that level.
  for (Level l : rotation_test::AvailableLevels()) {
    EXPECT_EQ(zv::rot::ChooseLevel(f, zv::rot::LevelName(l)), l) << zv::rot::LevelName(l);
  }
}

TEST(KernelLevels, EveryLevelOfTheBuildHasOneNameAndItsOwnTable) {
  for (int k = 0; k < zv::rot::kMaxLevels; ++k) {
    const Level l = static_cast<Level>(k);
    SCOPED_TRACE(zv::rot::LevelName(l));
    Level parsed;
    ASSERT_TRUE(zv::rot::ParseLevel(zv::rot::LevelName(l), &parsed));
    EXPECT_EQ(parsed, l);
    // Features holding everything run every level.
    const zv::rot::Table *t = zv::rot::TableFor(l, ~0u);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->level, l);
  }
}

TEST(KernelLevels, EachAvailableLevelCanBeForced) {
  const Level saved = zv::rot::Active().level;
  for (Level l : rotation_test::AvailableLevels()) {
    ASSERT_TRUE(zv::rot::ForceLevel(l));
    EXPECT_EQ(&zv::rot::Active(), zv::rot::TableFor(l, zv::rot::ProcessorFeatures()));
    EXPECT_EQ(zv::rot::Active().level, l);
  }
  zv::rot::ForceLevel(saved);
}

// A level value no row of this build names (another processor family's)
// is no level: nothing forced, no table, no name.
TEST(KernelLevels, ALevelOutsideTheBuildIsRefused) {
  const Level before = zv::rot::Active().level;
  const Level outside = static_cast<Level>(zv::rot::kMaxLevels);
  EXPECT_FALSE(zv::rot::ForceLevel(outside));
  EXPECT_EQ(zv::rot::Active().level, before);
  EXPECT_EQ(zv::rot::TableFor(outside, ~0u), nullptr);
  EXPECT_STREQ(zv::rot::LevelName(outside), "?");
}

}  // namespace

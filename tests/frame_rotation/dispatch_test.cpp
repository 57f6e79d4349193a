// Choosing the kernel level: the processor's best, capped by ZVUTILS_ISA's
// value, and every level the processor runs can be forced.
#include "frame_rotation/dispatch.h"

#include <gtest/gtest.h>

#include "frame_rotation/kernel_levels.h"

namespace {

using zv::rot::Level;

// The highest level the processor runs (the list always holds c).
Level Best() {
  Level best = Level::kC;
  for (Level l : rotation_test::AvailableLevels()) best = l;
  return best;
}

TEST(KernelLevels, CapNamesALevelAndAnythingElseIsIgnored) {
  EXPECT_EQ(zv::rot::ChooseLevel(nullptr), Best());
  EXPECT_EQ(zv::rot::ChooseLevel("c"), Level::kC);
  for (const char *ignored : {"", "C", "avx512", "neon2", "sse2 ", "fast"}) {
    SCOPED_TRACE(ignored);
    EXPECT_EQ(zv::rot::ChooseLevel(ignored), Best());
  }
  // A cap at a level the processor runs gives exactly that level.
  for (Level l : rotation_test::AvailableLevels()) {
    EXPECT_EQ(zv::rot::ChooseLevel(zv::rot::LevelName(l)), l) << zv::rot::LevelName(l);
  }
#if defined(__x86_64__)
  EXPECT_EQ(zv::rot::ChooseLevel("sse2"), Level::kSse2);  // the x86-64 baseline
#elif defined(__aarch64__)
  EXPECT_EQ(zv::rot::ChooseLevel("neon"), Level::kNeon);
#endif
}

TEST(KernelLevels, EachAvailableLevelHasItsOwnTable) {
  const Level saved = zv::rot::Active().level;
  for (Level l : rotation_test::AvailableLevels()) {
    const zv::rot::Table *t = zv::rot::TableFor(l);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->level, l);
    ASSERT_TRUE(zv::rot::ForceLevel(l));
    EXPECT_EQ(&zv::rot::Active(), t);
  }
  zv::rot::ForceLevel(saved);
}

}  // namespace

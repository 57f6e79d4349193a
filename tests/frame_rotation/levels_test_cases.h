// The checks a processor family's level test runs on each of its table's
// processors: the level chosen, what TableFor hands out, and each cap.
#ifndef ZV_TESTS_FRAME_ROTATION_LEVELS_TEST_CASES_H
#define ZV_TESTS_FRAME_ROTATION_LEVELS_TEST_CASES_H

#include <gtest/gtest.h>
#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "frame_rotation/dispatch.h"

namespace rotation_test {

// The build's level names, lowest first.
inline std::vector<std::string> LevelNames() {
  std::vector<std::string> names;
  for (int k = 0; k < zv::rot::kMaxLevels; ++k) {
    names.push_back(zv::rot::LevelName(static_cast<zv::rot::Level>(k)));
  }
  return names;
}

// A processor whose features are `features` must get the level named
// `want`; it runs that level and every lower one, no higher one, and a cap
// at any level gives the lower of the two.
inline void ExpectChoice(uint32_t features, const char *want) {
  zv::rot::Level best;
  ASSERT_TRUE(zv::rot::ParseLevel(want, &best)) << want;
  EXPECT_STREQ(zv::rot::LevelName(zv::rot::ChooseLevel(features, nullptr)), want);
  zv::rot::Level avail[zv::rot::kMaxLevels];
  const int n = zv::rot::AvailableLevels(features, avail);
  EXPECT_EQ(n, static_cast<int>(best) + 1);
  for (int k = 0; k < zv::rot::kMaxLevels; ++k) {
    const zv::rot::Level l = static_cast<zv::rot::Level>(k);
    SCOPED_TRACE(zv::rot::LevelName(l));
    EXPECT_EQ(zv::rot::TableFor(l, features) != nullptr, l <= best);
    EXPECT_EQ(zv::rot::ChooseLevel(features, zv::rot::LevelName(l)), l < best ? l : best);
  }
}

// Names that are no level of the build: refused, and ignored as a cap.
inline void ExpectNoLevel(uint32_t features, std::initializer_list<const char *> names) {
  const zv::rot::Level best = zv::rot::ChooseLevel(features, nullptr);
  for (const char *name : names) {
    SCOPED_TRACE(name);
    zv::rot::Level l;
    EXPECT_FALSE(zv::rot::ParseLevel(name, &l));
    EXPECT_EQ(zv::rot::ChooseLevel(features, name), best);
  }
}

}  // namespace rotation_test

#endif  // ZV_TESTS_FRAME_ROTATION_LEVELS_TEST_CASES_H

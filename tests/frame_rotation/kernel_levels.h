// The rotation kernel levels this processor runs, as a GoogleTest parameter:
// a suite instantiated over them runs each test once per level, through
// the exported functions, with that level forced for the test.
#ifndef ZV_TESTS_FRAME_ROTATION_KERNEL_LEVELS_H
#define ZV_TESTS_FRAME_ROTATION_KERNEL_LEVELS_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frame_rotation/dispatch.h"

namespace zv {
namespace rot {
// GoogleTest prints a level by its name.
inline void PrintTo(Level level, std::ostream *os) { *os << LevelName(level); }
}  // namespace rot
}  // namespace zv

namespace rotation_test {

inline std::vector<zv::rot::Level> AvailableLevels() {
  zv::rot::Level levels[zv::rot::kMaxLevels];
  const int n = zv::rot::AvailableLevels(levels);
  return std::vector<zv::rot::Level>(levels, levels + n);
}

inline std::string LevelParamName(const ::testing::TestParamInfo<zv::rot::Level> &info) {
  return zv::rot::LevelName(info.param);
}

// Forces the parameter's level for the test and puts back the one chosen
// for the process afterwards.
class AtEveryLevel : public ::testing::TestWithParam<zv::rot::Level> {
 protected:
  void SetUp() override {
    saved_ = zv::rot::Active().level;
    ASSERT_TRUE(zv::rot::ForceLevel(GetParam()));
    ASSERT_EQ(zv::rot::Active().level, GetParam());
  }
  void TearDown() override { zv::rot::ForceLevel(saved_); }

 private:
  zv::rot::Level saved_ = zv::rot::Level::kC;
};

}  // namespace rotation_test

#endif  // ZV_TESTS_FRAME_ROTATION_KERNEL_LEVELS_H

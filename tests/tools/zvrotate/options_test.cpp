// zvrotate's option parser in the test's own process, where it can be
// called more than once, as the fuzz target does.
#include "zvrotate/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The words stay the caller's: getopt may keep pointing into them.
zvrotate::Options Parse(std::vector<std::string> &words) {
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  return zvrotate::ParseOptions(static_cast<int>(words.size()), argv.data());
}

TEST(ZvrotateOptionParser, EachCallStartsAFreshScan) {
  // The first scan stops inside a cluster of short options, and a second
  // one that carried on from there would read the old cluster's "V".
  std::vector<std::string> first = {"zvrotate", "-hV"};
  EXPECT_TRUE(Parse(first).help);
  std::vector<std::string> second = {"zvrotate", "in.yuv", "-s4x2", "-li420", "-a90", "out.nv21"};
  const zvrotate::Options o = Parse(second);
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
  EXPECT_EQ(o.angle, 90);
  EXPECT_EQ(o.width, 4);
  EXPECT_EQ(o.input, "in.yuv");
  EXPECT_EQ(o.output, "out.nv21");
  // And again after an operand was moved behind the options.
  std::vector<std::string> third = {"zvrotate", "a", "-a", "180", "-s", "2x2", "-l", "nv12", "b"};
  const zvrotate::Options again = Parse(third);
  EXPECT_EQ(again.angle, 180);
  EXPECT_EQ(again.input, "a");
  EXPECT_EQ(again.output, "b");
}

}  // namespace

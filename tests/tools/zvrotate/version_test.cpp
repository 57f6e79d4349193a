// zvrotate --version: the tool's name and the library's version, which the
// build takes from the header.
#include <gtest/gtest.h>
#include <zvutils.h>

#include <string>

#include "tests/tools/zvrotate/tool_runner.h"

namespace {

using namespace zvtest;

TEST(ZvrotateVersion, NamesTheToolAndTheLibraryVersion) {
  EXPECT_STREQ(ZVUTILS_VERSION_STRING, ZV_PROJECT_VERSION);  // the build took the header's
  EXPECT_EQ(std::to_string(ZVUTILS_VERSION_MAJOR) + "." + std::to_string(ZVUTILS_VERSION_MINOR) +
                "." + std::to_string(ZVUTILS_VERSION_PATCH),
            ZVUTILS_VERSION_STRING);
  ScratchDir dir;
  for (const char *command : {"zvrotate --version", "zvrotate -V", "zvrotate -s 4x2 --version"}) {
    const RunResult r = dir.Run(command);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("zvrotate (zvutils) ") + ZV_PROJECT_VERSION + "\n") << command;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace

// zvlevel: the rotation kernel level that libzvutils's frame rotation runs
// on this machine, under ZVUTILS_ISA as the library reads it.
//
// It is built from the library's own rotation objects (the level list, the
// processor test and the choice; not the exported functions), as the
// library's tests are, so it asks the very code the library runs and needs
// no exported symbol of it. Its answer is the library's for the same build.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "common/command_line.h"
#include "common/rotation_levels.h"
#include "frame_rotation/dispatch.h"

namespace {

const char kUsage[] =
    "Usage: zvlevel [--list | --available]\n"
    "\n"
    "Prints the rotation kernel level that libzvutils's frame rotation runs\n"
    "here: the highest this processor has, capped by ZVUTILS_ISA when that\n"
    "names a level (a value that names none is ignored, with a warning).\n"
    "\n"
    "  -l, --list       every level of this build, lowest first\n"
    "  -a, --available  the levels this processor runs, lowest first\n"
    "  -h, --help       this text\n"
    "  -V, --version    the program's and the library's version\n"
    "\n"
    "Exit status: 0, or 2 for bad arguments with one line on stderr.\n";

const option kLongOptions[] = {
    {"list", no_argument, nullptr, 'l'},
    {"available", no_argument, nullptr, 'a'},
    {nullptr, 0, nullptr, 0},
};
const zvtool::Tool kTool = {"zvlevel", "la", kLongOptions};

}  // namespace

int main(int argc, char **argv) {
  using namespace zv::rot;
  int what = 0;
  const zvtool::Scan scan =
      zvtool::ScanOptions(kTool, argc, argv, [&what](int c, const std::string &) {
        what = c;
        return std::string();
      });
  if (scan.ending == zvtool::Ending::kRefused) return zvtool::Fail(kTool, scan.refusal);
  if (scan.ending != zvtool::Ending::kOperands) return zvtool::Answer(kTool, scan.ending, kUsage);
  if (scan.first < argc) {
    return zvtool::Fail(kTool,
                        "unexpected operand '" + std::string(argv[scan.first]) + "' (see --help)");
  }
  if (what == 'l') {
    for (int k = 0; k < kMaxLevels; ++k) printf("%s\n", LevelName(static_cast<Level>(k)));
    return 0;
  }
  if (what == 'a') {
    Level levels[kMaxLevels];
    const int n = AvailableLevels(levels);
    for (int k = 0; k < n; ++k) printf("%s\n", LevelName(levels[k]));
    return 0;
  }
  const std::string warning = zvtool::IsaWarning(getenv("ZVUTILS_ISA"));
  if (!warning.empty()) zvtool::Warn(kTool, warning);
  printf("%s\n", LevelName(Active().level));
  return 0;
}

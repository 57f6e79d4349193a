// The rotation levels the tools name, against zvlevel, which asks the
// library's own rotation code; and zvlevel's answers under each cap.
#include "common/rotation_levels.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Answer {
  // The exit status, or -1 when the shell could not be started or did not exit normally.
  int status;
  std::vector<std::string> lines;  // stdout
  std::string err;
};

// zvlevel with `args`, after `env` (a shell command, may be empty).
Answer Zvlevel(const std::string &env, const std::string &args) {
  // popen() with "r" hands back stdout alone, so stderr goes through a file of its own and the two
  // can be checked apart.
  char errPath[] = "/tmp/zvlevel-err-XXXXXX";
  const int fd = mkstemp(errPath);
  EXPECT_GE(fd, 0);
  close(fd);
  // One shell runs both parts, so an export or unset in `env` reaches zvlevel but leaves the
  // test's own environment as it was for the next call.
  const std::string line =
      env + (env.empty() ? "" : "; ") + ZVLEVEL_COMMAND " " + args + " 2>'" + errPath + "'";
  Answer a{-1, {}, ""};
  FILE *p = popen(line.c_str(), "r");
  if (p == nullptr) return a;
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  // Waits for the shell to end, so the stderr file is complete before it is read below.
  const int status = pclose(p);
  a.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(out);
  // "c\n" gives one line, not a second empty one; no output gives no lines.
  for (std::string l; std::getline(lines, l);) a.lines.push_back(l);
  std::ifstream err(errPath);
  a.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  unlink(errPath);
  return a;
}

TEST(RotationLevels, TheToolsNamesAreTheLibrarysLevels) {
  const Answer list = Zvlevel("", "--list");
  ASSERT_EQ(list.status, 0) << list.err;
  // Compared as whole vectors: the order must agree too, since the ranks in the next test are
  // positions in this list.
  EXPECT_EQ(list.lines, zvtool::RotationLevels());
  EXPECT_EQ(list.err, "");
}

TEST(RotationLevels, ZvlevelNamesTheHighestLevelUnderEachCap) {
  const std::vector<std::string> levels = zvtool::RotationLevels();
  const Answer available = Zvlevel("unset ZVUTILS_ISA", "--available");
  ASSERT_EQ(available.status, 0) << available.err;
  ASSERT_FALSE(available.lines.empty());
  EXPECT_EQ(available.lines.front(), "c");  // every processor runs the reference
  // A name that is not in the list ranks as levels.size(), which the check below rejects.
  auto rank = [&](const std::string &name) {
    return std::find(levels.begin(), levels.end(), name) - levels.begin();
  };
  for (const std::string &name : available.lines) EXPECT_LT(rank(name), levels.size()) << name;
  struct Case {
    std::string env;
    std::string want;
    // Whether a warning is expected on stderr.
    bool told;
  };
  // An unset or empty variable sets no cap, silently; an unknown name sets none either, but is
  // warned about.
  std::vector<Case> cases = {{"unset ZVUTILS_ISA", available.lines.back(), false},
                             {"export ZVUTILS_ISA=", available.lines.back(), false},
                             {"export ZVUTILS_ISA=nonesuch", available.lines.back(), true}};
  for (const std::string &cap : levels) {
    std::string want = "c";  // the highest level the processor runs, up to the cap
    // The last match wins, so this relies on --available listing lowest first. With levels c, p, q
    // and a processor that runs c and q, cap p gives c.
    for (const std::string &a : available.lines) {
      if (rank(a) <= rank(cap)) want = a;
    }
    cases.push_back({"export ZVUTILS_ISA=" + cap, want, false});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.env);
    const Answer a = Zvlevel(c.env, "");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.lines, std::vector<std::string>{c.want});
    // IsaWarning() returns the bare text; the tool's name and the newline are added around it. The
    // exit status stays 0 even then.
    EXPECT_EQ(a.err, c.told ? "zvlevel: " + zvtool::IsaWarning("nonesuch") + "\n" : "");
  }
}

TEST(RotationLevels, ZvlevelRefusesOperands) {
  const Answer a = Zvlevel("", "--list extra");
  EXPECT_EQ(a.status, 2);
  EXPECT_TRUE(a.lines.empty());
  EXPECT_EQ(a.err, "zvlevel: unexpected operand 'extra' (see --help)\n");
}

TEST(RotationLevels, AWarningNamesEveryLevelAndNothingForALevel) {
  const std::vector<std::string> levels = zvtool::RotationLevels();
  for (const std::string &level : levels) EXPECT_EQ(zvtool::IsaWarning(level.c_str()), "") << level;
  // Null is what getenv() gives for an unset variable.
  EXPECT_EQ(zvtool::IsaWarning(nullptr), "");
  EXPECT_EQ(zvtool::IsaWarning(""), "");
  const std::string told = zvtool::IsaWarning("avx9x");
  // Position 0 means the warning starts with this text.
  EXPECT_EQ(told.find("ZVUTILS_ISA=avx9x names no rotation level ("), 0u) << told;
  for (const std::string &level : levels) EXPECT_NE(told.find(level), std::string::npos) << told;
}

}  // namespace

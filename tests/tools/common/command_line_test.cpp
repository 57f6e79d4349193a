// The tools' shared command-line scan in the test's own process, where it
// can be run more than once, on a small tool of its own.
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using zvtool::Ending;

enum { kFrames = 256, kFrameRate };

const option kLongOptions[] = {
    {"angle", required_argument, nullptr, 'a'},
    {"angle-degrees", required_argument, nullptr, 'a'},  // the same option under a second name
    {"ask", no_argument, nullptr, 'k'},
    {"follow", no_argument, nullptr, 'f'},
    {"frames", required_argument, nullptr, kFrames},
    {"frame-rate", required_argument, nullptr, kFrameRate},
    // A second name listed after other options that share its prefix.
    {"follow-file", no_argument, nullptr, 'f'},
    {nullptr, 0, nullptr, 0},
};
const zvtool::Tool kTool = {"tool", "a:f", kLongOptions};

// What one scan came to: each option taken as "code=value", in order.
struct Outcome {
  zvtool::Scan scan;
  std::string taken;
  std::vector<std::string> operands;
};

// A command line that outlives its scan, as getopt may keep pointing into
// it, and what a scan of it comes to. The tool refuses the value "bad" and
// throws on "throw".
class CommandLine {
 public:
  explicit CommandLine(std::vector<std::string> words) : words_(std::move(words)) {
    words_.insert(words_.begin(), "tool");
    for (std::string &w : words_) argv_.push_back(&w[0]);
    argv_.push_back(nullptr);
  }

  Outcome Scan() {
    Outcome o;
    o.scan = zvtool::ScanOptions(kTool, static_cast<int>(words_.size()), argv_.data(),
                                 [&o](int c, const std::string &value) {
                                   if (value == "throw") throw std::runtime_error("thrown");
                                   if (!o.taken.empty()) o.taken += " ";
                                   o.taken += c < 256 ? std::string(1, static_cast<char>(c))
                                                      : std::to_string(c);
                                   o.taken += "=" + value;
                                   return value == "bad" ? "bad value" : "";
                                 });
    if (o.scan.ending == Ending::kOperands) {
      o.operands.assign(argv_.begin() + o.scan.first, argv_.end() - 1);
    }
    return o;
  }

 private:
  std::vector<std::string> words_;
  std::vector<char *> argv_;
};

struct Case {
  const char *name;
  std::vector<std::string> words;
  Ending ending;
  const char *taken;
  std::vector<std::string> operands;  // kOperands
  const char *refusal;                // kRefused
};

const Case kCases[] = {
    // Each way of giving a value, and values that look like something else.
    {"long_equals", {"--angle=90"}, Ending::kOperands, "a=90", {}, ""},
    {"long_next_word", {"--angle", "90"}, Ending::kOperands, "a=90", {}, ""},
    {"short_attached", {"-a90"}, Ending::kOperands, "a=90", {}, ""},
    {"short_next_word", {"-a", "90"}, Ending::kOperands, "a=90", {}, ""},
    {"empty_after_equals", {"--angle="}, Ending::kOperands, "a=", {}, ""},
    {"second_equals_kept", {"--angle==5"}, Ending::kOperands, "a==5", {}, ""},
    {"next_word_with_dash", {"--angle", "-1"}, Ending::kOperands, "a=-1", {}, ""},
    {"cluster_then_value", {"-fa90"}, Ending::kOperands, "f= a=90", {}, ""},
    {"unique_prefix", {"--ang=90", "--fol"}, Ending::kOperands, "a=90 f=", {}, ""},
    {"exact_name_over_longer", {"--frames=3"}, Ending::kOperands, "256=3", {}, ""},
    // Operands anywhere, and after "--" whatever they look like.
    {"operands_moved_last",
     {"in", "-f", "--angle=90", "out"},
     Ending::kOperands,
     "f= a=90",
     {"in", "out"},
     ""},
    {"dashes_end_options",
     {"-f", "--", "-a90", "--help"},
     Ending::kOperands,
     "f=",
     {"-a90", "--help"},
     ""},
    // --help and --version end the scan wherever they stand.
    {"help_first", {"--help", "--bogus"}, Ending::kHelp, "", {}, ""},
    {"help_after_options", {"in", "-a90", "--help", "-x"}, Ending::kHelp, "a=90", {}, ""},
    {"version_short_in_cluster", {"-fV", "-h"}, Ending::kVersion, "f=", {}, ""},
    {"help_prefix", {"--hel"}, Ending::kHelp, "", {}, ""},
    {"word_before_help_refused",
     {"--bogus", "--help"},
     Ending::kRefused,
     "",
     {},
     "unknown option --bogus (see --help)"},
    // Words getopt refuses.
    {"unknown_long",
     {"--bogus=3"},
     Ending::kRefused,
     "",
     {},
     "unknown option --bogus=3 (see --help)"},
    {"ambiguous_prefix",
     {"--frame=3"},
     Ending::kRefused,
     "",
     {},
     "option --frame is ambiguous: --frames, --frame-rate (see --help)"},
    {"no_name", {"--=1"}, Ending::kRefused, "", {}, "unknown option --=1 (see --help)"},
    {"alias_is_not_ambiguous", {"--angle-d=5", "--ang=6"}, Ending::kOperands, "a=5 a=6", {}, ""},
    {"ambiguous_counts_an_alias_once",
     {"--a"},
     Ending::kRefused,
     "",
     {},
     "option --a is ambiguous: --angle, --ask (see --help)"},
    {"ambiguous_prefix_without_value",
     {"--f"},
     Ending::kRefused,
     "",
     {},
     "option --f is ambiguous: --follow, --frames, --frame-rate (see --help)"},
    {"unknown_short", {"-x"}, Ending::kRefused, "", {}, "unknown option -x (see --help)"},
    {"unknown_short_ending_cluster",
     {"-fx"},
     Ending::kRefused,
     "f=",
     {},
     "unknown option -x (see --help)"},
    // optind stays on a cluster until its last letter: the word before it
    // (here a long option with '=', or an operand) is not the one refused.
    {"unknown_short_after_long_equals",
     {"--angle=1", "-xf"},
     Ending::kRefused,
     "a=1",
     {},
     "unknown option -x (see --help)"},
    {"unknown_short_after_operand",
     {"in", "-xf"},
     Ending::kRefused,
     "",
     {},
     "unknown option -x (see --help)"},
    {"value_to_flag",
     {"--follow=1"},
     Ending::kRefused,
     "",
     {},
     "option --follow takes no value (see --help)"},
    {"value_to_flag_prefix",
     {"in", "--fol=1"},
     Ending::kRefused,
     "",
     {},
     "option --fol takes no value (see --help)"},
    {"value_to_help",
     {"--help="},
     Ending::kRefused,
     "",
     {},
     "option --help takes no value (see --help)"},
    {"missing_long_value",
     {"-f", "--angle"},
     Ending::kRefused,
     "f=",
     {},
     "option --angle needs a value (see --help)"},
    {"missing_short_value",
     {"in", "-a"},
     Ending::kRefused,
     "",
     {},
     "option -a needs a value (see --help)"},
    // The tool's own refusal ends the scan there.
    {"tool_refuses", {"-abad", "-f"}, Ending::kRefused, "a=bad", {}, "bad value"},
};

class CommandLineScan : public testing::TestWithParam<Case> {};

TEST_P(CommandLineScan, TakesRefusesOrEndsAsGetoptLongReadsIt) {
  const Case &c = GetParam();
  CommandLine line(c.words);
  const Outcome o = line.Scan();
  EXPECT_EQ(static_cast<int>(o.scan.ending), static_cast<int>(c.ending));
  EXPECT_EQ(o.taken, c.taken);
  EXPECT_EQ(o.operands, c.operands);
  EXPECT_EQ(o.scan.refusal, c.refusal);
}

INSTANTIATE_TEST_SUITE_P(Words, CommandLineScan, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

TEST(CommandLineScanAgain, EachScanStartsAfresh) {
  // The first scan ends inside a cluster; one that carried on from there
  // would read its "V", then take "-a" from the old words.
  CommandLine first({"-hVa1"});
  EXPECT_EQ(first.Scan().scan.ending, Ending::kHelp);
  CommandLine second({"-f", "in"});
  const Outcome o = second.Scan();
  EXPECT_EQ(o.scan.ending, Ending::kOperands);
  EXPECT_EQ(o.taken, "f=");
  EXPECT_EQ(o.operands, std::vector<std::string>{"in"});
  // And after a scan the tool left by throwing inside a cluster.
  CommandLine thrown({"in", "-fathrow", "-f"});
  EXPECT_THROW(thrown.Scan(), std::runtime_error);
  CommandLine third({"-a2", "x", "y"});
  const Outcome again = third.Scan();
  EXPECT_EQ(again.taken, "a=2");
  EXPECT_EQ(again.operands, (std::vector<std::string>{"x", "y"}));
}

}  // namespace

// zvrotate --help against what the tool takes and what its manual page says.
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/zvrotate/tool_runner.h"
#include "zvrotate/output_format.h"

namespace {

using namespace zvtest;

TEST(ZvrotateHelp, NamesEveryOptionAndTheExitStatus) {
  ScratchDir dir;
  for (const char *command : {"zvrotate --help", "zvrotate -h"}) {
    const RunResult r = dir.Run(command);
    EXPECT_EQ(r.status, 0);
    for (const char *word :
         {"--size", "--layout", "--angle", "--output-format", "--frame-rate", "--frames", "--skip",
          "--preview", "--preview-frame", "--generate-sample", "--y", "--u", "--v", "--frame-bytes",
          "--version", "Exit status"}) {
      EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
  }
}

TEST(ZvrotateHelp, HelpAndManPageNameEveryOutputFormat) {
  ScratchDir dir;
  const RunResult r = dir.Run("zvrotate --help");
  std::ifstream in(ZVROTATE_MAN_PAGE);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The formats in the page's paragraph on --output-format, each in bold.
  const size_t from = page.find("\\-\\-output\\-format");
  ASSERT_NE(from, std::string::npos);
  const std::string paragraph = page.substr(from, page.find(".TP", from) - from);
  for (size_t i = 0; i < zvrotate::kOutputFormatCount; ++i) {
    const zvrotate::OutputFormat &f = zvrotate::kOutputFormats[i];
    SCOPED_TRACE(f.name);
    EXPECT_NE(r.out.find(std::string(" ") + f.name + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(f.help), std::string::npos) << r.out;
    // One row a line, indented below the option, each help in one column.
    const size_t at = r.out.find(f.help);
    const size_t begin = r.out.rfind('\n', at) + 1;
    const std::string line = r.out.substr(begin, r.out.find('\n', at) - begin);
    EXPECT_EQ(line.find(f.name), 30u) << line;
    EXPECT_EQ(line.find(f.help), 36u) << line;
    EXPECT_EQ(line.size(), 36u + strlen(f.help)) << line;
    // ".B name" or ".BR name ..." at the start of a line.
    const bool bold = paragraph.find("\n.B " + std::string(f.name) + "\n") != std::string::npos ||
                      paragraph.find("\n.BR " + std::string(f.name) + " ") != std::string::npos;
    EXPECT_TRUE(bold) << paragraph;
  }
}

}  // namespace

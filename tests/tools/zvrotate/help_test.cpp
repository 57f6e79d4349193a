// zvrotate --help against what the tool takes and what its manual page says.
#include <ctype.h>
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/rotation_levels.h"
#include "tests/tools/zvrotate/tool_runner.h"
#include "zvrotate/output/output_format.h"

namespace {

using namespace zvtest;

std::string ReadText(const std::string &path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Prose with each run of blanks and line ends as one blank, as it reads.
std::string AsRead(const std::string &text) {
  std::string read;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || read.empty() || read.back() != ' ') read += blank ? ' ' : c;
  }
  return read;
}

// A file of the source tree, found from the manual page's place in it.
std::string SourceFile(const std::string &path) {
  const std::string page = ZVROTATE_MAN_PAGE;
  return page.substr(0, page.size() - std::string("tools/zvrotate/zvrotate.1").size()) + path;
}

// The table's format names as a sentence lists them, each spelled by
// `spell`: "a, b, c or d".
template <typename Spell>
std::string Listed(Spell spell) {
  std::string text;
  for (size_t i = 0; i < zvrotate::kOutputFormatCount; ++i) {
    if (i > 0) text += i + 1 == zvrotate::kOutputFormatCount ? " or " : ", ";
    text += spell(i, std::string(zvrotate::kOutputFormats[i].name));
  }
  return text;
}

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
  // And no other word in bold there, in the table's order, the first the default.
  std::vector<std::string> bold;
  for (size_t at = paragraph.find("\n.B"); at != std::string::npos;
       at = paragraph.find("\n.B", at + 1)) {
    const size_t word = paragraph.find(' ', at) + 1;
    bold.push_back(paragraph.substr(word, paragraph.find_first_of(" \n", word) - word));
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < zvrotate::kOutputFormatCount; ++i) {
    names.push_back(zvrotate::kOutputFormats[i].name);
  }
  EXPECT_EQ(bold, names) << paragraph;
  EXPECT_NE(paragraph.find(".B " + names[0] + "\n(the default)"), std::string::npos) << paragraph;
}

TEST(ZvrotateHelp, ManPageNamesEveryRotationLevelForZvutilsIsa) {
  const std::string page = ReadText(ZVROTATE_MAN_PAGE);
  const size_t from = page.find("\n.SH ENVIRONMENT\n");
  ASSERT_NE(from, std::string::npos);
  const std::string section = page.substr(from, page.find("\n.SH ", from + 1) - from);
  EXPECT_NE(section.find("\n.B ZVUTILS_ISA\n"), std::string::npos) << section;
  for (const std::string &level : zvtool::RotationLevels()) {
    // ".B name" or ".BR name ," at the start of a line.
    EXPECT_TRUE(section.find("\n.B " + level + "\n") != std::string::npos ||
                section.find("\n.BR " + level + " ") != std::string::npos)
        << level << " unnamed in " << section;
  }
}

// The lists of formats in prose, in the table's order, and the message for
// a format that is none of them.
TEST(ZvrotateHelp, EveryListOfTheFormatsIsTheTables) {
  ScratchDir dir;
  const std::string plain = Listed([](size_t, std::string name) { return name; });
  const struct {
    const char *where;
    std::string text;
    std::string list;
  } kLists[] = {
      {"README.md", AsRead(ReadText(SourceFile("README.md"))), Listed([](size_t, std::string name) {
         for (char &c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
         return name;
       })},
      {"docs/zvrotate.md", AsRead(ReadText(SourceFile("docs/zvrotate.md"))),
       "| `-o`, `--output-format FMT` | " + Listed([](size_t i, const std::string &name) {
         return "`" + name + "`" + (i == 0 ? " (default)" : "");
       }) + " |"},
      {"the message", dir.Run("zvrotate -a 0 -o rgb in out").err,
       "zvrotate: unknown output format 'rgb' (" + plain + ")\n"},
  };
  for (const auto &l : kLists) {
    SCOPED_TRACE(l.where);
    ASSERT_FALSE(l.text.empty());
    EXPECT_NE(l.text.find(l.list), std::string::npos) << "no \"" << l.list << "\"";
  }
}

}  // namespace

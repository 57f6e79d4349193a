// property_get as the host adapter answers it from ZV_PROPERTIES_FILE: the
// file's value or the default, cut to 91 bytes, and its length as the result.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "zv_platform/properties.h"

namespace {

// One row of the table. Since want is a std::string, its size doubles as the expected return
// value, so a row can't state a length that disagrees with its text.
struct GetCase {
  const char *what;
  const char *file;  // contents of ZV_PROPERTIES_FILE; nullptr: variable unset
  const char *key;
  const char *defaultValue;
  std::string want;
};

// gtest finds this through argument-dependent lookup and prints the label in place of the struct's
// raw bytes.
void PrintTo(const GetCase &c, std::ostream *os) { *os << c.what; }

class PropertyGet : public ::testing::TestWithParam<GetCase> {};

TEST_P(PropertyGet, AnswersTheValueOrTheDefaultWithItsLength) {
  const GetCase &c = GetParam();
  char path[] = "/tmp/zvprop_get_XXXXXX";
  // mkstemp writes the generated name over the X's, which is why path is a writable array and not
  // a pointer to a literal.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  if (c.file != nullptr) {
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // closed before property_get opens the file.
    std::ofstream(path) << c.file;
    setenv("ZV_PROPERTIES_FILE", path, 1);
  } else {
    // Clears a value inherited from the environment too, which could otherwise answer in place of
    // the default.
    unsetenv("ZV_PROPERTIES_FILE");
  }
  // Eight bytes more than the callee may use, prefilled with 'Z', so that a write one past the
  // limit changes value[PROP_VALUE_MAX] instead of corrupting the stack.
  char value[PROP_VALUE_MAX + 8];
  memset(value, 'Z', sizeof value);
  const int length = property_get(c.key, value, c.defaultValue);
  unsetenv("ZV_PROPERTIES_FILE");
  unlink(path);
  EXPECT_EQ(std::string(value), c.want);
  EXPECT_EQ(length, static_cast<int>(c.want.size()));
  EXPECT_EQ(value[PROP_VALUE_MAX], 'Z');  // nothing written past the buffer
}

// The cases keep c_str() pointers into these strings, so they need static lifetime. 91 is the
// longest text that comes back whole; 92 and 200 both come back as k91.
const std::string k90(90, 'd'), k91(91, 'd'), k92(92, 'd'), k200(200, 'd');

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyGet,
    ::testing::Values(GetCase{"unset variable", nullptr, "a", "50", "50"},
                      GetCase{"null default", nullptr, "a", nullptr, ""},
                      GetCase{"empty default", nullptr, "a", "", ""},
                      GetCase{"default of 90", nullptr, "a", k90.c_str(), k90},
                      GetCase{"default of 91", nullptr, "a", k91.c_str(), k91},
                      GetCase{"default of 92 is cut", nullptr, "a", k92.c_str(), k91},
                      GetCase{"default of 200 is cut", nullptr, "a", k200.c_str(), k91},
                      GetCase{"value from the file", "a=0.25\n", "a", "0.1", "0.25"},
                      GetCase{"value of 200 is cut",
                              "a=dddddddddddddddddddddddddddddddddddddddddddddddddd"
                              "dddddddddddddddddddddddddddddddddddddddddddddddddd"
                              "dddddddddddddddddddddddddddddddddddddddddddddddddd"
                              "dddddddddddddddddddddddddddddddddddddddddddddddddd\n",
                              "a", "0", k91},
                      GetCase{"empty value takes the default", "a=\n", "a", "50", "50"},
                      GetCase{"empty value, null default", "a=  \n", "a", nullptr, ""},
                      GetCase{"key not in the file", "b=1\n", "a", "50", "50"},
                      GetCase{"null key", "a=1\n", nullptr, "50", "50"}));

TEST(PropertyGetPaths, UnreadableOrEmptyPathGivesTheDefault) {
  // The variable is set in each round, unlike the nullptr rows above. /dev/zero never reaches an
  // end of file, and /tmp exists but is a directory.
  for (const char *path : {"", "/dev/zero", "/nonexistent/props", "/tmp"}) {
    SCOPED_TRACE(path);
    setenv("ZV_PROPERTIES_FILE", path, 1);
    char value[PROP_VALUE_MAX];
    EXPECT_EQ(property_get("a", value, "0.1"), 3);
    EXPECT_STREQ(value, "0.1");
  }
  unsetenv("ZV_PROPERTIES_FILE");
}

}  // namespace

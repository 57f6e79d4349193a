#include "properties_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

using zv_host::FindProperty;
using zv_host::FindPropertyInFile;

std::string Find(const std::string &file, const char *key, bool *found = nullptr) {
  char value[92];
  memset(value, 'Z', sizeof value);
  const bool ok = FindProperty(file.data(), file.size(), key, value, sizeof value);
  if (found != nullptr) *found = ok;
  return ok ? std::string(value) : std::string("<unset>");
}

TEST(PropertiesFile, ReadsBuildPropLines) {
  const std::string file =
      "# a comment\n"
      "\n"
      "   \n"
      "a.b=1\r\n"
      "  spaced.key  =  two words  \n"
      "no equals sign here\n"
      "=orphan value\n"
      "#a.c=commented\n"
      "a.c=first\n"
      "a.c=last\n"
      "empty=\n"
      "eq=x=y\n"
      "tail=no newline";
  EXPECT_EQ(Find(file, "a.b"), "1");
  EXPECT_EQ(Find(file, "spaced.key"), "two words");
  EXPECT_EQ(Find(file, "a.c"), "last");
  EXPECT_EQ(Find(file, "eq"), "x=y");
  EXPECT_EQ(Find(file, "tail"), "no newline");
  EXPECT_EQ(Find(file, "a"), "<unset>");
  EXPECT_EQ(Find(file, "no equals sign here"), "<unset>");
  bool found = false;
  EXPECT_EQ(Find(file, "empty", &found), "");
  EXPECT_TRUE(found);
}

TEST(PropertiesFile, OverlongValueIsCutAndTerminated) {
  const std::string file = "long=" + std::string(500, 'v') + "\nafter=ok\n";
  EXPECT_EQ(Find(file, "long"), std::string(91, 'v'));
  EXPECT_EQ(Find(file, "after"), "ok");
}

class PropertiesFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/zvprops_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    path_ = name;
    // Longer than the reader's chunk, with a line longer than its line buffer.
    std::string text = "x=" + std::string(5000, 'y') + "\n";
    for (int i = 0; i < 300; ++i) text += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\n";
    text += "persist.vendor.ims.vt.enableadb=1\r\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }
  void TearDown() override { unlink(path_.c_str()); }
  std::string path_;
};

TEST_F(PropertiesFileOnDisk, FindsKeysAcrossChunks) {
  char value[92];
  ASSERT_TRUE(
      FindPropertyInFile(path_.c_str(), "persist.vendor.ims.vt.enableadb", value, sizeof value));
  EXPECT_STREQ(value, "1");
  ASSERT_TRUE(FindPropertyInFile(path_.c_str(), "k299", value, sizeof value));
  EXPECT_STREQ(value, "v299");
  ASSERT_TRUE(FindPropertyInFile(path_.c_str(), "x", value, sizeof value));
  EXPECT_EQ(std::string(value), std::string(91, 'y'));
  EXPECT_FALSE(FindPropertyInFile(path_.c_str(), "missing", value, sizeof value));
  EXPECT_FALSE(FindPropertyInFile("/nonexistent/props", "x", value, sizeof value));
}

}  // namespace

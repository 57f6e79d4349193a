// Property files on disk for the adapter's tests, and lookups in them.
#ifndef ZV_TESTS_PLATFORM_PROPERTY_FILE_FIXTURE_H
#define ZV_TESTS_PLATFORM_PROPERTY_FILE_FIXTURE_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/properties_file.h"
#include "zv_platform/properties.h"

namespace property_test {

// A file on disk, removed at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::string &text) {
    char name[] = "/tmp/zvprops_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    path_ = name;
    Write(fd, text);
    close(fd);
  }
  ~TempFile() { unlink(path_.c_str()); }
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;

  const char *path() const { return path_.c_str(); }
  // Replaces the contents in place: same file, maybe the same size.
  void Rewrite(const std::string &text) const {
    const int fd = open(path_.c_str(), O_WRONLY | O_TRUNC);
    EXPECT_GE(fd, 0);
    Write(fd, text);
    close(fd);
  }
  // Waits until the file's times lie a timestamp step in the past, so that
  // its table may be reused.
  void WaitUntilSettled() const;

  static void Write(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<size_t>(n);
    }
  }

 private:
  std::string path_;
};

// Waits until the times of the file at `path` lie a timestamp step in the
// past, so that its table may be reused.
inline void WaitUntilSettled(const char *path) {
  struct stat st;
  ASSERT_EQ(stat(path, &st), 0);
  for (int i = 0; i < 1000; ++i) {  // 2 s steps at most, whatever the filesystem
    struct timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (zv_host::TimesSettled(st.st_mtim, st.st_ctim, now)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FAIL() << "the times of " << path << " never settled";
}

inline void TempFile::WaitUntilSettled() const { property_test::WaitUntilSettled(path()); }

inline std::string FindOnDisk(const char *path, const char *key) {
  char value[PROP_VALUE_MAX];
  memset(value, 'Z', sizeof value);
  return zv_host::FindPropertyInFile(path, key, value) ? std::string(value)
                                                       : std::string("<unset>");
}

}  // namespace property_test

#endif  // ZV_TESTS_PLATFORM_PROPERTY_FILE_FIXTURE_H

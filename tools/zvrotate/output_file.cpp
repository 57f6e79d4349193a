#include "output_file.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "tool_error.h"

namespace zvrotate {

bool OutputFile::WritesDirectly(const std::string &path) {
  struct stat st;
  return path == "-" ||
         (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
}

OutputFile::OutputFile(const std::string &path) : path_(path) {
  if (path == "-") {
    stream_ = stdout;
    return;
  }
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) Fail(EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    stream_ = fopen(path.c_str(), "wb");
    if (stream_ == nullptr) Fail(errno);
    return;
  }

  // The file a link names is the one replaced.
  std::string target = path;
  if (exists) {
    char *resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) Fail(errno);
    target = resolved;
    free(resolved);
  }
  // Same folder as the target, so the final rename cannot cross file systems.
  std::string pattern = target + ".tmp.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) Fail(errno);
  temp_ = name.data();
  target_ = target;
  // mkstemp creates the file 0600; give it the mode a plain fopen would.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const int error = errno;
    close(fd);
    Fail(error);
  }
}

OutputFile::~OutputFile() {
  if (committed_ || stream_ == stdout) return;
  if (stream_ != nullptr) fclose(stream_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

void OutputFile::Write(const void *data, size_t size) {
  if (fwrite(data, 1, size, stream_) != size) Fail(errno);
}

void OutputFile::Commit() {
  if (fflush(stream_) != 0) Fail(errno);
  if (stream_ == stdout) {
    committed_ = true;
    return;
  }
  FILE *file = stream_;
  stream_ = nullptr;
  if (fclose(file) != 0) Fail(errno);
  if (!temp_.empty() && rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
  committed_ = true;
}

void OutputFile::Fail(int error) {
  throw ToolError("cannot write " + (path_ == "-" ? std::string("stdout") : path_) + ": " +
                  strerror(error));
}

}  // namespace zvrotate

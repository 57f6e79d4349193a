// An output that appears whole or not at all: written to a temporary file
// beside the target and renamed over it by Commit(). Dropped without
// Commit() (an error, an exception), the temporary file is removed and an
// existing target keeps its contents. A symbolic link is followed, so the
// file it names is replaced and the link stays.
//
// What cannot be replaced by a rename, stdout ("-") and an existing device or
// pipe (/dev/null, a FIFO), is written directly: renaming a file over
// /dev/null would replace the device.
#ifndef ZV_TOOLS_ZVROTATE_OUTPUT_FILE_H
#define ZV_TOOLS_ZVROTATE_OUTPUT_FILE_H

#include <stddef.h>
#include <stdio.h>

#include <string>

namespace zvrotate {

class OutputFile {
 public:
  // Throws ToolError when the target's folder takes no new file.
  explicit OutputFile(const std::string &path);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // True when `path` is written directly, so whatever is written cannot be
  // taken back.
  static bool WritesDirectly(const std::string &path);

  FILE *stream() const { return stream_; }
  void Write(const void *data, size_t size);  // throws ToolError
  void Commit();                              // throws ToolError

 private:
  [[noreturn]] void Fail(int error);

  std::string path_;
  std::string target_;  // the file renamed over: `path_`, or the file it links to
  std::string temp_;    // empty when written directly
  FILE *stream_ = nullptr;
  bool committed_ = false;
};

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_OUTPUT_FILE_H

// Runs zvrotate as a person would, in a scratch folder of its own.
#ifndef ZV_TESTS_TOOLS_ZVROTATE_TOOL_RUNNER_H
#define ZV_TESTS_TOOLS_ZVROTATE_TOOL_RUNNER_H

#include <stdint.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zvtest {

struct RunResult {
  int status;  // exit status, or -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

class ScratchDir {
 public:
  // A new folder in `parent` (/tmp, or /dev/shm where a test needs tmpfs).
  explicit ScratchDir(const char *parent = "/tmp");
  ~ScratchDir();
  const std::string &path() const { return path_; }
  std::string File(const std::string &name) const { return path_ + "/" + name; }
  void Write(const std::string &name, const std::vector<uint8_t> &bytes) const;
  std::vector<uint8_t> Read(const std::string &name) const;
  bool Exists(const std::string &name) const;
  std::set<std::string> Names() const;
  static std::set<std::string> Listing(const std::string &folder);
  // Every regular file's contents by name (links followed), to show that a
  // run changed nothing.
  std::map<std::string, std::vector<uint8_t>> Contents() const;
  // stat() of a file in the folder; st_mode 0 when it does not exist.
  struct stat Status(const std::string &name) const;
  // `name` in the folder as the machine's /dev/`name` (null, zero, full) for
  // the tool to use, so that a fault that replaces its output can never
  // replace the machine's own node: as root, a node of the same device made
  // here; as any other user, a link to the machine's node, which that user
  // cannot replace. Returns false where root cannot make a usable node (a
  // nodev mount, no CAP_MKNOD).
  bool MakeDevice(const std::string &name) const;

  // `command` is a shell command line run inside the folder, where
  // "zvrotate" names the tool under test.
  RunResult Run(const std::string &command) const;

 private:
  std::string path_;
};

}  // namespace zvtest

#endif  // ZV_TESTS_TOOLS_ZVROTATE_TOOL_RUNNER_H

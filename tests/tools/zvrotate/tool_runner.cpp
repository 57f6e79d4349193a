/*
 * Gives a test a folder of its own and runs shell lines in it as a user would type them. The
 * constructor makes the folder under a unique name, the file helpers resolve names against it, and
 * the destructor deletes the whole tree. Run defines `zvrotate` as a shell function, sends the
 * streams to files beside the folder, then reads those back into a RunResult and removes them.
 */
#include "tests/tools/zvrotate/tool_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace zvtest {
namespace {

std::string Slurp(const std::string &path) {
  // A file that cannot be opened yields an empty string, so Read gives the same result for a
  // missing file as for an empty one; Exists or Status tells them apart.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ScratchDir::ScratchDir(const char *parent) {
  std::string name = std::string(parent) + "/zvrotate_test.XXXXXX";
  // mkdtemp replaces the XXXXXX in place, hence the writable buffer that becomes path_ afterwards.
  if (mkdtemp(&name[0]) == nullptr) fprintf(stderr, "could not make %s\n", name.c_str());
  path_ = name;
}

ScratchDir::~ScratchDir() {
  const std::string command = "rm -rf '" + path_ + "'";
  if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void ScratchDir::Write(const std::string &name, const std::vector<uint8_t> &bytes) const {
  std::ofstream out(File(name), std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ScratchDir::Read(const std::string &name) const {
  const std::string s = Slurp(File(name));
  return std::vector<uint8_t>(s.begin(), s.end());
}

bool ScratchDir::Exists(const std::string &name) const {
  std::ifstream in(File(name));
  return in.good();
}

std::set<std::string> ScratchDir::Names() const { return Listing(path_); }

std::set<std::string> ScratchDir::Listing(const std::string &folder) {
  std::set<std::string> names;
  DIR *d = opendir(folder.c_str());
  if (d == nullptr) return names;
  while (dirent *e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.insert(n);
  }
  closedir(d);
  return names;
}

std::map<std::string, std::vector<uint8_t>> ScratchDir::Contents() const {
  std::map<std::string, std::vector<uint8_t>> contents;
  for (const std::string &n : Names()) {
    // Opening a FIFO with no writer would block, so only regular files are read; a dangling link
    // has mode 0 here and is skipped too.
    if (S_ISREG(Status(n).st_mode)) contents[n] = Read(n);
  }
  return contents;
}

struct stat ScratchDir::Status(const std::string &name) const {
  struct stat st = {};
  if (stat(File(name).c_str(), &st) != 0) st.st_mode = 0;
  return st;
}

bool ScratchDir::MakeDevice(const std::string &name) const {
  const std::string machine = "/dev/" + name;
  const std::string here = File(name);
  if (geteuid() != 0) return symlink(machine.c_str(), here.c_str()) == 0;
  struct stat s = {};
  if (stat(machine.c_str(), &s) != 0 || !S_ISCHR(s.st_mode)) return false;
  if (mknod(here.c_str(), S_IFCHR | 0666, s.st_rdev) != 0) return false;
  // On a nodev mount mknod succeeds but opening the node fails, so only an open proves it usable.
  const int fd = open(here.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) {
    unlink(here.c_str());
    return false;
  }
  close(fd);
  return true;
}

RunResult ScratchDir::Run(const std::string &command) const {
  // The captured streams live beside the scratch folder, not in it, so that
  // the folder shows exactly what the tool left behind. Stdin is empty
  // unless the command says otherwise, whatever the test runner was given.
  const std::string out = path_ + ".stdout";
  const std::string err = path_ + ".stderr";
  // The redirections on the braces are defaults: one inside `command`, such as `> out.nv21`, still
  // wins.
  const std::string line = "cd '" + path_ + "' && { zvrotate() { " ZVROTATE_COMMAND " \"$@\"; }; " +
                           command + "; } </dev/null >'" + out + "' 2>'" + err + "'";
  const int raw = system(line.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  remove(out.c_str());
  remove(err.c_str());
  return r;
}

}  // namespace zvtest

// Runs a fuzz target over saved inputs without the fuzzing engine: every
// file named, and every file in every folder named (missing folders are
// skipped). The seed corpus and the crashes found so far become regression
// tests of every build this way, the cross build under qemu-user included.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool RunFile(const std::string &path) {
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) {
    fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(f);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  int ran = 0;
  bool ok = true;
  for (int a = 1; a < argc; ++a) {
    struct stat st;
    if (stat(argv[a], &st) != 0) continue;  // no regressions saved yet
    if (!S_ISDIR(st.st_mode)) {
      ok &= RunFile(argv[a]);
      ++ran;
      continue;
    }
    DIR *dir = opendir(argv[a]);
    if (dir == nullptr) continue;
    std::vector<std::string> names;
    while (const dirent *e = readdir(dir)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const auto &name : names) {
      ok &= RunFile(std::string(argv[a]) + "/" + name);
      ++ran;
    }
  }
  printf("%d inputs replayed\n", ran);
  return ok && ran > 0 ? 0 : 1;
}

// The host properties-file parser on any file and any key, against a plain
// statement of the format that splits the whole file into whole lines: the
// streaming parser in memory (value cut to any buffer size), the file reader
// on disk and the table of definitions that later lookups use (or a pass of
// its own for a key it cannot hold) answer the same, and the value always
// fits its buffer.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "fuzz_input.h"
#include "host/properties_file.h"
#include "zv_platform/properties.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Each line trimmed; not blank, not a comment, with '=': the key before the
// first '=', the value after it, both trimmed. The last definition wins.
bool Reference(const std::string &file, const std::string &key, size_t size, std::string *value) {
  bool found = false;
  size_t start = 0;
  while (start <= file.size()) {
    size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    const std::string line = Trim(file.substr(start, end - start));
    const size_t eq = line.find('=');
    if (!line.empty() && line[0] != '#' && eq != std::string::npos &&
        Trim(line.substr(0, eq)) == key) {
      *value = Trim(line.substr(eq + 1)).substr(0, size - 1);
      found = true;
    }
    start = end + 1;
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zv_fuzz::Input in(data, size);
  const size_t valueSize = 1 + in.Byte() % 100;  // 92 in real use
  std::string key = in.Until('\n');
  key = key.substr(0, key.find('\0'));  // a C text
  const std::string file = in.Rest();

  std::string want;
  const bool wanted = Reference(file, key, valueSize, &want);
  char *inMemory = new char[valueSize];  // exact size: an overrun is caught
  const bool found =
      zv_host::FindProperty(file.data(), file.size(), key.c_str(), inMemory, valueSize);
  ZV_FUZZ_CHECK(found == wanted);
  if (found) {
    ZV_FUZZ_CHECK(strnlen(inMemory, valueSize) < valueSize);
    ZV_FUZZ_CHECK(std::string(inMemory) == want.substr(0, want.find('\0')));
  }
  delete[] inMemory;

  // The same bytes as a regular file, read through the chunked reader.
  std::string wantOnDisk;
  Reference(file, key, PROP_VALUE_MAX, &wantOnDisk);
  const int fd = memfd_create("zv-props", MFD_CLOEXEC);
  ZV_FUZZ_CHECK(fd >= 0);
  ZV_FUZZ_CHECK(write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()));
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  char *fromFile = new char[PROP_VALUE_MAX];
  const bool foundInFile = zv_host::FindPropertyInFile(path.c_str(), key.c_str(), fromFile);
  close(fd);
  ZV_FUZZ_CHECK(foundInFile == wanted);
  if (foundInFile) {
    ZV_FUZZ_CHECK(strnlen(fromFile, PROP_VALUE_MAX) < PROP_VALUE_MAX);
    ZV_FUZZ_CHECK(std::string(fromFile) == wantOnDisk.substr(0, wantOnDisk.find('\0')));
  }
  delete[] fromFile;

  // As a later lookup of the unchanged file: from the table of definitions.
  char *fromTable = new char[PROP_VALUE_MAX];
  const bool foundInTable =
      zv_host::FindPropertyThroughTable(file.data(), file.size(), key.c_str(), fromTable);
  ZV_FUZZ_CHECK(foundInTable == wanted);
  if (foundInTable) {
    ZV_FUZZ_CHECK(strnlen(fromTable, PROP_VALUE_MAX) < PROP_VALUE_MAX);
    ZV_FUZZ_CHECK(std::string(fromTable) == wantOnDisk.substr(0, wantOnDisk.find('\0')));
  }
  delete[] fromTable;
  return 0;
}

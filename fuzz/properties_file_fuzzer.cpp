// The host properties-file parser on any file and any key: the value always
// fits its buffer and is terminated, and reading the file from disk in
// chunks answers exactly what parsing it in memory does.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "fuzz_input.h"
#include "properties_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zv_fuzz::Input in(data, size);
  const size_t valueSize = 1 + in.Byte() % 100;  // 92 in real use
  std::string key = in.Until('\n');
  key = key.substr(0, key.find('\0'));  // a C text
  const std::string file = in.Rest();

  char *inMemory = new char[valueSize];  // exact size: an overrun is caught
  const bool found =
      zv_host::FindProperty(file.data(), file.size(), key.c_str(), inMemory, valueSize);
  if (found) {
    ZV_FUZZ_CHECK(strnlen(inMemory, valueSize) < valueSize);
    const std::string value(inMemory);
    ZV_FUZZ_CHECK(value.find('\n') == std::string::npos);
    ZV_FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.front() != '\t'));
  }

  // The same bytes as a file, read through the chunked reader.
  const int fd = memfd_create("zv-props", MFD_CLOEXEC);
  ZV_FUZZ_CHECK(fd >= 0);
  ZV_FUZZ_CHECK(write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()));
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  char *fromFile = new char[valueSize];
  const bool foundInFile =
      zv_host::FindPropertyInFile(path.c_str(), key.c_str(), fromFile, valueSize);
  close(fd);
  ZV_FUZZ_CHECK(found == foundInFile);
  if (found) ZV_FUZZ_CHECK(strcmp(inMemory, fromFile) == 0);
  delete[] inMemory;
  delete[] fromFile;
  return 0;
}

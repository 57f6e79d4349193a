#include "properties_file.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace zv_host {
namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Lines longer than this keep their first kLineMax bytes: more than any key
// and any value a 92-byte buffer can hold.
constexpr size_t kLineMax = 1024;

}  // namespace

bool MatchPropertyLine(const char *line, size_t len, const char *key, char *value, size_t size) {
  size_t b = 0;
  size_t e = len;
  while (b < e && IsBlank(line[b])) ++b;
  while (e > b && IsBlank(line[e - 1])) --e;
  if (b == e || line[b] == '#') return false;
  const char *eq = static_cast<const char *>(memchr(line + b, '=', e - b));
  if (eq == nullptr) return false;
  size_t keyEnd = static_cast<size_t>(eq - line);
  while (keyEnd > b && IsBlank(line[keyEnd - 1])) --keyEnd;
  const size_t keyLen = strlen(key);
  if (keyEnd - b != keyLen || memcmp(line + b, key, keyLen) != 0) return false;
  size_t v = static_cast<size_t>(eq - line) + 1;
  while (v < e && IsBlank(line[v])) ++v;
  size_t n = e - v;
  if (n > size - 1) n = size - 1;
  memcpy(value, line + v, n);
  value[n] = '\0';
  return true;
}

bool FindProperty(const char *data, size_t len, const char *key, char *value, size_t size) {
  bool found = false;
  size_t start = 0;
  while (start < len) {
    const char *nl = static_cast<const char *>(memchr(data + start, '\n', len - start));
    const size_t end = nl != nullptr ? static_cast<size_t>(nl - data) : len;
    const size_t lineLen = end - start < kLineMax ? end - start : kLineMax;
    found |= MatchPropertyLine(data + start, lineLen, key, value, size);
    start = end + 1;
  }
  return found;
}

bool FindPropertyInFile(const char *path, const char *key, char *value, size_t size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char line[kLineMax];
  size_t lineLen = 0;
  bool found = false;
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) {
    for (ssize_t i = 0; i < got; ++i) {
      const char c = chunk[i];
      if (c == '\n') {
        found |= MatchPropertyLine(line, lineLen, key, value, size);
        lineLen = 0;
      } else if (lineLen < kLineMax) {  // the tail of an overlong line is dropped
        line[lineLen++] = c;
      }
    }
  }
  if (lineLen > 0) found |= MatchPropertyLine(line, lineLen, key, value, size);
  close(fd);
  return found;
}

}  // namespace zv_host

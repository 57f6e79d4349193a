// build.prop-style property files: "key=value" lines, "#" comments.
#ifndef ZV_PLATFORM_HOST_PROPERTIES_FILE_H
#define ZV_PLATFORM_HOST_PROPERTIES_FILE_H

#include <stddef.h>

namespace zv_host {

// Looks `key` up in one line (no newline in it). Blanks around the key and
// the value, and a trailing '\r', are ignored. On a match stores the value,
// cut to `size` - 1 bytes and terminated, and returns true; comments, blank
// lines and lines without '=' never match.
bool MatchPropertyLine(const char *line, size_t len, const char *key, char *value, size_t size);

// Looks `key` up in a whole file held in memory; the last definition wins.
// Returns true when found (the value may be empty).
bool FindProperty(const char *data, size_t len, const char *key, char *value, size_t size);

// Reads the file at `path` in fixed chunks (no heap); false when the file
// cannot be read or holds no definition of `key`.
bool FindPropertyInFile(const char *path, const char *key, char *value, size_t size);

}  // namespace zv_host

#endif  // ZV_PLATFORM_HOST_PROPERTIES_FILE_H

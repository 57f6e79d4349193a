// build.prop-style property files: "key=value" lines, "#" comments. Blanks
// (space, tab, '\r') around a key and around a value are ignored, the last
// definition of a key wins, and a value is cut to its buffer. Lines of any
// length are parsed as they stream past: no line is split or cut short, so
// long blanks never hide a key or a value.
#ifndef ZV_PLATFORM_HOST_PROPERTIES_FILE_H
#define ZV_PLATFORM_HOST_PROPERTIES_FILE_H

#include <stddef.h>
#include <sys/types.h>
#include <time.h>

namespace zv_host {

// Looks `key` up in a file held in memory. On a match stores the value, cut
// to `size` - 1 bytes and terminated, and returns true (the value may be
// empty); comments, blank lines and lines without '=' never match.
bool FindProperty(const char *data, size_t len, const char *key, char *value, size_t size);

// The same for the file at `path`, into a PROP_VALUE_MAX-byte `value`. Only a
// regular file is read (a FIFO, a device or a folder counts as unreadable),
// and only the bytes it held when opened. One pass stores every definition in
// a fixed table, so further keys of the same unchanged file are answered
// without reading it again. False when the file cannot be read or does not
// define `key`.
bool FindPropertyInFile(const char *path, const char *key, char *value);

// Looks `key` up as a later lookup of an unchanged file does: in the table of
// the definitions of `data` (or with a pass of its own, for a key the table
// cannot hold), into a PROP_VALUE_MAX-byte `value`. For tests: it replaces
// the table of the file last read.
bool FindPropertyThroughTable(const char *data, size_t len, const char *key, char *value);

// Whether every later change of a file with these times must show in them:
// both lie at least one timestamp step before `start`, a reading of the
// coarse clock that stamps files, taken before the file was measured. The
// step is judged from the decimal zeros that end both nanosecond fields, and
// 2 s when nothing else is left (FAT), so it is never finer than the
// filesystem's.
bool TimesSettled(const struct timespec &mtime, const struct timespec &ctime,
                  const struct timespec &start);

// What a lookup sees of the file it opened.
struct FileStamp {
  dev_t dev;
  ino_t ino;
  off_t size;
  struct timespec mtime, ctime;
};

// Whether the table made from the file seen as `read`, with `readStart` the
// coarse clock's reading before it was measured, still answers for the file
// now seen as `now`: the same file by device, inode, size and both times, and
// those times settled when it was read, so no change since can have kept them.
bool TableStillAnswers(const FileStamp &read, const struct timespec &readStart,
                       const FileStamp &now);

// The slot of the table where the probe chain of `key` starts; for tests that
// need keys sharing a chain.
size_t PropertyTableHome(const char *key);

// Passes over files made so far by FindPropertyInFile.
unsigned long PropertyFilePasses();

}  // namespace zv_host

#endif  // ZV_PLATFORM_HOST_PROPERTIES_FILE_H

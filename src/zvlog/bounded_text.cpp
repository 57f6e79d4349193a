/*
 * Builds text in a caller's buffer piece by piece: each append starts at the length the previous
 * call returned, and once the buffer is full further appends change nothing.
 */
#include "zvlog/bounded_text.h"

#include <stdio.h>
#include <string.h>

namespace zv {

size_t CopyBounded(char *dst, size_t size, const char *src) {
  // strnlen, not strlen: never reads further than it can keep.
  const size_t n = strnlen(src, size - 1);
  memcpy(dst, src, n);
  dst[n] = '\0';
  return n;
}

size_t AppendFormatV(char *dst, size_t size, size_t len, const char *format, va_list args) {
  if (len + 1 >= size) return len;
  const int wrote = vsnprintf(dst + len, size - len, format, args);
  if (wrote < 0) {
    dst[len] = '\0';
    return len;
  }
  // vsnprintf returns the uncut length: with size 8, len 5 and wrote 4, room is 2 and the result
  // 7.
  const size_t room = size - len - 1;
  return len + (static_cast<size_t>(wrote) < room ? static_cast<size_t>(wrote) : room);
}

size_t AppendFormat(char *dst, size_t size, size_t len, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const size_t n = AppendFormatV(dst, size, len, format, args);
  va_end(args);
  return n;
}

}  // namespace zv

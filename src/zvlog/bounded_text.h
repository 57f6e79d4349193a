// Truncating, always-terminating text helpers over fixed buffers.
#ifndef ZV_SRC_ZVLOG_BOUNDED_TEXT_H
#define ZV_SRC_ZVLOG_BOUNDED_TEXT_H

#include <stdarg.h>
#include <stddef.h>

namespace zv {

// strlcpy semantics: copies at most size - 1 bytes and terminates; returns
// the length stored (not the source length). size must be at least 1.
size_t CopyBounded(char *dst, size_t size, const char *src);

// Formats at dst + len with the room size - len (snprintf semantics) and
// returns the new length of the text, which stays below size.
size_t AppendFormat(char *dst, size_t size, size_t len, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
size_t AppendFormatV(char *dst, size_t size, size_t len, const char *format, va_list args)
    __attribute__((format(printf, 4, 0)));

}  // namespace zv

#endif  // ZV_SRC_ZVLOG_BOUNDED_TEXT_H

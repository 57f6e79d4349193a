// Expands a diagnostic record's format with its values, as the host
// stand-in of the diagnostic service shows them. Integer conversions take the
// next value (already widened to 64 bits), "%s" the next text verbatim: the
// text is never read as a format. The output is cut to `size` - 1 bytes and
// always terminated.
#ifndef ZV_PLATFORM_HOST_DIAG_FORMAT_H
#define ZV_PLATFORM_HOST_DIAG_FORMAT_H

#include <inttypes.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

namespace zv_host {

class BoundedWriter {
 public:
  BoundedWriter(char *out, size_t size) : out_(out), size_(size) { out_[0] = '\0'; }
  void Put(char c) {
    if (len_ + 1 < size_) {
      out_[len_++] = c;
      out_[len_] = '\0';
    }
  }
  void Put(const char *s) {
    while (*s != '\0') Put(*s++);
  }
  size_t length() const { return len_; }

 private:
  char *out_;
  size_t size_;
  size_t len_ = 0;
};

// Args provides int64_t NextInt() and const char *NextText(); a reader that
// runs out answers 0 and "".
template <typename Args>
size_t FormatDiagMessage(char *out, size_t size, const char *format, Args &args) {
  BoundedWriter w(out, size);
  for (const char *p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      w.Put(*p);
      continue;
    }
    const char *conv = p++;
    while (*p == 'l' || *p == 'h' || *p == 'z' || *p == 'j' || *p == 't') ++p;  // length
    char num[32];
    switch (*p) {
      case '%':
        w.Put('%');
        break;
      case 'd':
      case 'i':
        snprintf(num, sizeof num, "%" PRId64, args.NextInt());
        w.Put(num);
        break;
      case 'u':
        snprintf(num, sizeof num, "%" PRIu64, static_cast<uint64_t>(args.NextInt()));
        w.Put(num);
        break;
      case 'x':
        snprintf(num, sizeof num, "%" PRIx64, static_cast<uint64_t>(args.NextInt()));
        w.Put(num);
        break;
      case 'c':
        w.Put(static_cast<char>(args.NextInt()));
        break;
      case 's': {
        const char *text = args.NextText();
        w.Put(text != nullptr ? text : "(null)");
        break;
      }
      default:  // unknown or cut conversion: shown as written
        for (const char *q = conv; q <= p && *q != '\0'; ++q) w.Put(*q);
        if (*p == '\0') return w.length();
        break;
    }
  }
  return w.length();
}

}  // namespace zv_host

#endif  // ZV_PLATFORM_HOST_DIAG_FORMAT_H

#include "host/properties_file.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "zv_platform/properties.h"

namespace zv_host {
namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The table holds keys of up to kKeyMax bytes, each within kProbeMax slots of
// its hash; a key it cannot hold is looked up with a pass of its own.
constexpr size_t kKeyMax = 127;
constexpr size_t kSlots = 1024;
constexpr size_t kProbeMax = 64;

struct Slot {
  bool used;
  unsigned char keyLen;
  char key[kKeyMax];  // not terminated
  char value[PROP_VALUE_MAX];
};

// The last definition of each key of one file.
struct Table {
  Slot slots[kSlots];
  bool overflow;  // some definition found no slot

  void Clear() {
    for (Slot &s : slots) s.used = false;
    overflow = false;
  }

  // The slot where the probe chain of a key starts.
  static size_t Home(const char *key, size_t len) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < len; ++i) h = (h ^ static_cast<unsigned char>(key[i])) * 16777619u;
    return h % kSlots;
  }

  Slot *Find(const char *key, size_t len, bool insert) {
    const size_t home = Home(key, len);
    for (size_t i = 0; i < kProbeMax; ++i) {
      Slot &s = slots[(home + i) % kSlots];
      if (!s.used) {
        if (!insert) return nullptr;
        s.used = true;
        s.keyLen = static_cast<unsigned char>(len);
        memcpy(s.key, key, len);
        s.value[0] = '\0';
        return &s;
      }
      if (s.keyLen == len && memcmp(s.key, key, len) == 0) return &s;
    }
    if (insert) overflow = true;
    return nullptr;
  }
};

// Takes a file byte by byte in chunks of any size, so a line of any length is
// seen whole; sends the values either of one wanted key or of every key that
// fits the table. Blanks inside a key count only once a non-blank follows
// them, so they are matched (or stored) as they come and never buffered.
class Parser {
 public:
  Parser(const char *key, char *value, size_t size)
      : wanted_(key), wantedLen_(strlen(key)), value_(value), size_(size) {}
  explicit Parser(Table *table) : table_(table) {}

  void Feed(const char *data, size_t len) {
    for (size_t i = 0; i < len; ++i) Put(data[i]);
  }
  void Finish() { Put('\n'); }  // the last line may lack its newline
  bool found() const { return found_; }

 private:
  enum class State { kLead, kKey, kValueLead, kValue, kSkip };

  void Put(char c) {
    switch (state_) {
      case State::kLead:
        if (c == '\n' || IsBlank(c)) return;
        if (c == '#') {
          state_ = State::kSkip;
          return;
        }
        state_ = State::kKey;
        [[fallthrough]];
      case State::kKey:
        if (c == '\n') {
          StartLine();  // no '=': not a definition
        } else if (c == '=') {
          EndKey();
        } else if (IsBlank(c)) {
          if (blanksOk_ && Accept(c)) {
            ++tent_;
          } else {
            blanksOk_ = false;
          }
        } else {
          KeyChar(c);
        }
        return;
      case State::kValueLead:
        if (IsBlank(c)) return;
        state_ = State::kValue;
        [[fallthrough]];
      case State::kValue:
        if (c != '\n') {
          ValueChar(c);
          return;
        }
        out_[over_ ? n_ : keep_] = '\0';  // trailing blanks trimmed
        StartLine();
        return;
      case State::kSkip:
        if (c == '\n') StartLine();
        return;
    }
  }

  void StartLine() {
    state_ = State::kLead;
    pos_ = tent_ = 0;
    blanksOk_ = true;
  }

  // Whether `c` can be the key's byte at tent_: the wanted key's byte there,
  // or room for it in the table's key.
  bool Accept(char c) {
    if (wanted_ != nullptr) return tent_ < wantedLen_ && wanted_[tent_] == c;
    if (tent_ >= kKeyMax) return false;
    key_[tent_] = c;
    return true;
  }

  void KeyChar(char c) {
    if (blanksOk_ && Accept(c)) {
      pos_ = ++tent_;
    } else {
      state_ = State::kSkip;  // another key, or one longer than the table's
    }
  }

  void EndKey() {
    out_ = nullptr;
    if (wanted_ != nullptr) {
      if (pos_ == wantedLen_) {
        out_ = value_;
        cap_ = size_ - 1;
        found_ = true;
      }
    } else if (Slot *s = table_->Find(key_, pos_, /*insert=*/true)) {
      out_ = s->value;
      cap_ = sizeof s->value - 1;
    }
    n_ = keep_ = 0;
    over_ = false;
    state_ = out_ != nullptr ? State::kValueLead : State::kSkip;
  }

  void ValueChar(char c) {
    if (n_ < cap_) {
      out_[n_++] = c;
      if (!IsBlank(c)) keep_ = n_;
    } else if (!IsBlank(c)) {
      over_ = true;  // the value goes on past the cut: keep all cap_ bytes
    }
  }

  const char *wanted_ = nullptr;
  size_t wantedLen_ = 0;
  char *value_ = nullptr;
  size_t size_ = 0;
  Table *table_ = nullptr;
  bool found_ = false;

  State state_ = State::kLead;
  size_t pos_ = 0;        // key bytes taken up to the last non-blank
  size_t tent_ = 0;       // ... and the blanks after it
  bool blanksOk_ = true;  // those blanks fit the key
  char key_[kKeyMax];

  char *out_ = nullptr;
  size_t cap_ = 0;
  size_t n_ = 0;     // value bytes stored
  size_t keep_ = 0;  // ... up to the last non-blank
  bool over_ = false;
};

bool SameTime(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t Ns(const struct timespec &t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
unsigned long g_passes = 0;
// The table of the file last read, seen as g_read from g_readStart on.
bool g_valid = false;
FileStamp g_read;
struct timespec g_readStart;
Table g_table;

// Reads the first `size` bytes of `fd` into `parser` (and `also`); false on a
// read error.
bool Pass(int fd, off_t size, Parser &parser, Parser *also = nullptr) {
  ++g_passes;
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  char chunk[4096];
  off_t left = size;
  while (left > 0) {
    const size_t want =
        left < static_cast<off_t>(sizeof chunk) ? static_cast<size_t>(left) : sizeof chunk;
    const ssize_t got = read(fd, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;  // shrank since it was measured
    parser.Feed(chunk, static_cast<size_t>(got));
    if (also != nullptr) also->Feed(chunk, static_cast<size_t>(got));
    left -= got;
  }
  parser.Finish();
  if (also != nullptr) also->Finish();
  return true;
}

// Answers `key` from the table into `found` (and `value`); false when the
// table cannot tell: the key is longer than it holds, or it is not there and
// some definition found no slot.
bool FromTable(const char *key, char *value, bool *found) {
  const size_t len = strlen(key);
  const Slot *s = len <= kKeyMax ? g_table.Find(key, len, /*insert=*/false) : nullptr;
  *found = s != nullptr;
  if (s != nullptr) memcpy(value, s->value, sizeof s->value);
  return s != nullptr || (len <= kKeyMax && !g_table.overflow);
}

bool LookUp(const char *path, const char *key, char *value) {
  // The coarse clock, which stamps files: a finer one runs ahead of the
  // current tick's stamps and would call a file settled while a write in the
  // same tick can still leave its times unchanged. Its one call here is the
  // seam the tests hold it through (they link with --wrap=clock_gettime).
  struct timespec start;
  clock_gettime(CLOCK_REALTIME_COARSE, &start);
  // Non-blocking in case a FIFO took the file's place since it was checked.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool readable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const FileStamp seen = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  bool found = false;
  if (readable && !(g_valid && TableStillAnswers(g_read, g_readStart, seen))) {
    g_table.Clear();
    Parser all(&g_table);
    // The key asked for rides along, in case the table cannot hold it.
    Parser one(key, value, PROP_VALUE_MAX);
    g_valid = Pass(fd, st.st_size, all, &one);
    g_read = seen;
    g_readStart = start;
    found = g_valid && one.found();
  } else if (readable && !FromTable(key, value, &found)) {
    Parser one(key, value, PROP_VALUE_MAX);
    found = Pass(fd, st.st_size, one) && one.found();
  }
  close(fd);
  return found;
}

}  // namespace

bool TimesSettled(const struct timespec &mtime, const struct timespec &ctime,
                  const struct timespec &start) {
  int64_t step = 1;
  while (step < 1000000000 && mtime.tv_nsec % (step * 10) == 0 &&
         ctime.tv_nsec % (step * 10) == 0) {
    step *= 10;
  }
  if (step == 1000000000) step = 2000000000;
  return Ns(mtime) + step <= Ns(start) && Ns(ctime) + step <= Ns(start);
}

bool TableStillAnswers(const FileStamp &read, const struct timespec &readStart,
                       const FileStamp &now) {
  return TimesSettled(read.mtime, read.ctime, readStart) && read.dev == now.dev &&
         read.ino == now.ino && read.size == now.size && SameTime(read.mtime, now.mtime) &&
         SameTime(read.ctime, now.ctime);
}

size_t PropertyTableHome(const char *key) { return Table::Home(key, strlen(key)); }

bool FindProperty(const char *data, size_t len, const char *key, char *value, size_t size) {
  if (size == 0) return false;
  Parser parser(key, value, size);
  parser.Feed(data, len);
  parser.Finish();
  return parser.found();
}

bool FindPropertyInFile(const char *path, const char *key, char *value) {
  // Only a regular file: opening a FIFO waits for a writer, and a device or
  // a folder has no size to read up to.
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  pthread_mutex_lock(&g_mutex);
  const bool found = LookUp(path, key, value);
  pthread_mutex_unlock(&g_mutex);
  return found;
}

bool FindPropertyThroughTable(const char *data, size_t len, const char *key, char *value) {
  pthread_mutex_lock(&g_mutex);
  g_valid = false;  // the table no longer holds a file's definitions
  g_table.Clear();
  Parser all(&g_table);
  all.Feed(data, len);
  all.Finish();
  bool found;
  if (!FromTable(key, value, &found)) found = FindProperty(data, len, key, value, PROP_VALUE_MAX);
  pthread_mutex_unlock(&g_mutex);
  return found;
}

unsigned long PropertyFilePasses() {
  pthread_mutex_lock(&g_mutex);
  const unsigned long passes = g_passes;
  pthread_mutex_unlock(&g_mutex);
  return passes;
}

}  // namespace zv_host

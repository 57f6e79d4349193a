#include "zvrotate/input/frame_input.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "zvrotate/run/pipe_io.h"
#include "zvrotate/run/tool_error.h"

namespace zvrotate {
namespace {

std::string Plural(int64_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

FrameInput::FrameInput(const std::string &path) : name_(path == "-" ? "stdin" : path) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throw ToolError("cannot open " + name_ + ": " + strerror(errno));
    ownsFd_ = true;
  }
  if (fstat(fd_, &status_) != 0) ReadFailed(errno);
  if (S_ISDIR(status_.st_mode)) ReadFailed(EISDIR);
  // So that the writer need not wait while a frame is turned.
  EnlargePipe(fd_);

  // A Y4M stream starts with its signature; raw frames are told apart at the
  // first byte that differs, so a live raw stream is not held up.
  while (aheadEnd_ < kY4mSignatureBytes && memcmp(ahead_, kY4mSignature, aheadEnd_) == 0) {
    const size_t got = ReadSome(ahead_ + aheadEnd_, sizeof ahead_ - aheadEnd_);
    if (got == 0) break;
    aheadEnd_ += got;
  }
  if (aheadEnd_ >= kY4mSignatureBytes && memcmp(ahead_, kY4mSignature, kY4mSignatureBytes) == 0) {
    std::string line;
    if (ReadLine(&line) != 1) throw ToolError(name_ + ": Y4M header is cut short or too long");
    y4m_ = ParseY4mHeader(line, name_);
    isY4m_ = true;
  }
}

FrameInput::~FrameInput() {
  if (ownsFd_) close(fd_);
}

void FrameInput::Begin(int64_t frameBytes, int64_t skip) {
  frameBytes_ = frameBytes;
  if (S_ISREG(status_.st_mode)) {
    // stdin redirected from a file may start anywhere in it.
    const off_t now = lseek(fd_, 0, SEEK_CUR);
    const int64_t at =
        now < 0 ? 0 : static_cast<int64_t>(now) - static_cast<int64_t>(aheadEnd_ - aheadBegin_);
    const int64_t length = std::max<int64_t>(0, static_cast<int64_t>(status_.st_size) - at);
    if (!isY4m_) {
      // A regular file holds the frames it was measured with, even when a
      // camera keeps appending to it meanwhile.
      if (length == 0) throw ToolError(name_ + " is empty: no frame to rotate");
      if (length % frameBytes_ != 0) throw ToolError(NotWhole(length, frameBytes_));
      const int64_t total = length / frameBytes_;
      if (skip >= total) {
        throw ToolError(name_ + " has " + Plural(total, "frame", "frames") + ": --skip " +
                        std::to_string(skip) + " leaves none");
      }
      if (lseek(fd_, static_cast<off_t>(at + skip * frameBytes_), SEEK_SET) < 0) {
        ReadFailed(errno);
      }
      aheadBegin_ = aheadEnd_ = 0;
      measured_ = true;
      framesRead_ = skip;
      knownFrames_ = total - skip;
      remaining_ = knownFrames_;
    } else {
      // Measured against the header before a frame's memory is taken: a
      // tiny file may claim frames of gigabytes.
      const int64_t smallest = frameBytes_ + kY4mFrameHeaderBytes;
      if (length == 0) throw ToolError(name_ + " is empty: no frame to rotate");
      if (length < smallest) throw ToolError(NotWhole(length, smallest));
      // Frame headers without parameters: an estimate for the progress line.
      if (length % smallest == 0) knownFrames_ = std::max<int64_t>(0, length / smallest - skip);
    }
  }
  frame_ = FrameBuffer(static_cast<size_t>(frameBytes_));
  if (measured_) return;
  while (framesRead_ < skip && Next() != nullptr) {
  }
}

const uint8_t *FrameInput::Next() {
  if (ended_) return nullptr;
  if (measured_ && remaining_ == 0) {
    ended_ = true;
    return nullptr;
  }
  const int64_t frameNumber = framesRead_ + 1;
  if (isY4m_) {
    std::string line;
    const int r = ReadLine(&line);
    if (r == 0) {
      ended_ = true;
      if (framesRead_ == 0) truncated_ = name_ + " is empty: no frame to rotate";
      return nullptr;
    }
    if (r < 0 || !IsY4mFrameHeader(line)) {
      ended_ = true;
      truncated_ = name_ + ": frame " + std::to_string(frameNumber) +
                   (r < 0 ? " has a cut-short frame header" : " does not start with FRAME");
      return nullptr;
    }
  }
  const size_t got = Read(frame_.data(), static_cast<size_t>(frameBytes_));
  if (got == static_cast<size_t>(frameBytes_)) {
    ++framesRead_;
    if (measured_) --remaining_;
    return frame_.data();
  }
  ended_ = true;
  if (measured_) {
    truncated_ = name_ + " ended early, in frame " + std::to_string(frameNumber);
  } else if (isY4m_) {
    truncated_ = name_ + ": frame " + std::to_string(frameNumber) + " is cut short (" +
                 std::to_string(got) + " of " + Plural(frameBytes_, "byte", "bytes") + ")";
  } else if (got > 0) {
    truncated_ = NotWhole(framesRead_ * frameBytes_ + static_cast<int64_t>(got), frameBytes_);
  } else if (framesRead_ == 0) {
    truncated_ = name_ + " is empty: no frame to rotate";
  }
  return nullptr;
}

size_t FrameInput::ReadSome(uint8_t *data, size_t size) {
  for (;;) {
    const ssize_t n = read(fd_, data, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    // A descriptor handed over non-blocking is waited on, not given up.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && AwaitReady(fd_, false)) continue;
    ReadFailed(errno);
  }
}

size_t FrameInput::Read(uint8_t *data, size_t size) {
  size_t got = std::min(size, aheadEnd_ - aheadBegin_);
  memcpy(data, ahead_ + aheadBegin_, got);
  aheadBegin_ += got;
  // A pipe hands over what it holds: read on until the frame is whole.
  while (got < size) {
    const size_t n = ReadSome(data + got, size - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

int FrameInput::ReadLine(std::string *line) {
  line->clear();
  for (;;) {
    if (aheadBegin_ == aheadEnd_) {
      const size_t n = ReadSome(ahead_, sizeof ahead_);
      if (n == 0) return line->empty() ? 0 : -1;
      aheadBegin_ = 0;
      aheadEnd_ = n;
    }
    const uint8_t *begin = ahead_ + aheadBegin_;
    const uint8_t *end = ahead_ + aheadEnd_;
    const uint8_t *newline = std::find(begin, end, '\n');
    line->append(begin, newline);
    aheadBegin_ = static_cast<size_t>(newline - ahead_);
    if (newline != end) {
      ++aheadBegin_;
      // Some writers end their header lines with CR LF.
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return 1;
    }
    if (line->size() > kY4mMaxLine) return -1;
  }
}

std::string FrameInput::NotWhole(int64_t length, int64_t frameSize) const {
  const int64_t rest = length % frameSize;
  return name_ + ": " + std::to_string(length) + " bytes are not a whole number of " +
         std::to_string(frameSize) + "-byte frames (" + Plural(rest, "byte", "bytes") +
         " left over after " + Plural(length / frameSize, "frame", "frames") + ")";
}

void FrameInput::ReadFailed(int error) const {
  throw ToolError("cannot read " + name_ + ": " + strerror(error));
}

}  // namespace zvrotate

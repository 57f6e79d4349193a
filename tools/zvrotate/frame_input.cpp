/*
 * Reads raw frames from a file or stdin and hands them out one by one through Next, turning bad
 * lengths and read errors into ToolError. The constructor picks one of three modes: a regular file
 * is measured up front, a stream may be read whole into buffer_, and otherwise a stream is read a
 * frame at a time, its length checked at its end. The frame counters tell Next where it stands.
 */
#include "frame_input.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool_error.h"

namespace zvrotate {

FrameInput::FrameInput(const std::string &path, int64_t frameBytes, bool readAllFirst)
    : name_(path == "-" ? "stdin" : path), frameBytes_(frameBytes) {
  if (path == "-") {
    stream_ = stdin;
  } else {
    stream_ = fopen(path.c_str(), "rb");
    if (stream_ == nullptr) {
      throw ToolError("cannot open " + name_ + ": " + strerror(errno));
    }
    // The destructor closes only a file opened here, so stdin stays open.
    ownsStream_ = true;
  }
  struct stat st;
  if (fstat(fileno(stream_), &st) != 0) ReadFailed(errno);
  if (S_ISDIR(st.st_mode)) ReadFailed(EISDIR);

  if (S_ISREG(st.st_mode)) {
    // stdin redirected from a file may start anywhere in it.
    const off_t at = lseek(fileno(stream_), 0, SEEK_CUR);
    // A failed lseek gives -1 and counts as position 0. With 600 bytes, position 200 and 100-byte
    // frames, 400 bytes and so 4 frames remain.
    const int64_t length = static_cast<int64_t>(st.st_size) - (at > 0 ? at : 0);
    CheckLength(length);
    knownFrames_ = length / frameBytes_;
    buffer_.resize(static_cast<size_t>(frameBytes_));
  } else if (readAllFirst) {
    uint8_t chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, stream_)) > 0) {
      buffer_.insert(buffer_.end(), chunk, chunk + got);
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart.
    if (ferror(stream_)) ReadFailed(errno);
    CheckLength(static_cast<int64_t>(buffer_.size()));
    knownFrames_ = static_cast<int64_t>(buffer_.size()) / frameBytes_;
    buffered_ = true;
  } else {
    buffer_.resize(static_cast<size_t>(frameBytes_));
  }
}

FrameInput::~FrameInput() {
  if (ownsStream_) fclose(stream_);
}

// The pointer leads into buffer_; unless the whole stream is buffered, the next call overwrites
// that frame.
const uint8_t *FrameInput::Next() {
  if (buffered_) {
    if (framesRead_ == knownFrames_) return nullptr;
    return buffer_.data() + frameBytes_ * framesRead_++;
  }
  // A regular file holds the frames it was measured with, even when a
  // camera keeps appending to it meanwhile.
  const bool measured = knownFrames_ > 0;
  if (measured && framesRead_ == knownFrames_) return nullptr;
  const size_t got = ReadFully(buffer_.data(), buffer_.size());
  if (got == buffer_.size()) {
    ++framesRead_;
    return buffer_.data();
  }
  if (measured) {
    throw ToolError(name_ + " ended early, in frame " + std::to_string(framesRead_ + 1));
  }
  // A stream: its length is known only now.
  if (got > 0 || framesRead_ == 0) {
    // Two 6-byte frames and 2 more bytes make 14, which CheckLength rejects; a stream without a
    // byte fails as empty. An end right after a whole frame skips this check.
    CheckLength(framesRead_ * frameBytes_ + static_cast<int64_t>(got));
  }
  return nullptr;
}

size_t FrameInput::ReadFully(uint8_t *data, size_t size) {
  const size_t got = fread(data, 1, size, stream_);
  if (got < size && ferror(stream_)) ReadFailed(errno);
  return got;
}

void FrameInput::CheckLength(int64_t length) const {
  if (length == 0) throw ToolError(name_ + " is empty: no frame to rotate");
  const int64_t rest = length % frameBytes_;
  if (rest != 0) {
    const int64_t frames = length / frameBytes_;
    throw ToolError(name_ + ": " + std::to_string(length) + " bytes are not a whole number of " +
                    std::to_string(frameBytes_) + "-byte frames (" + std::to_string(rest) +
                    (rest == 1 ? " byte" : " bytes") + " left over after " +
                    std::to_string(frames) + (frames == 1 ? " frame)" : " frames)"));
  }
}

void FrameInput::ReadFailed(int error) const {
  throw ToolError("cannot read " + name_ + ": " + strerror(error));
}

}  // namespace zvrotate

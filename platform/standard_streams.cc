#include "platform/standard_streams.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// The same buffers as the file streams'.
constexpr std::size_t kStreamBuffer = 1 << 18;
// The look for the first line end reads this much at a time.
constexpr std::size_t kLookAheadChunk = 1 << 16;
}  // namespace

StandardInput::StandardInput() : TextInput(kStreamBuffer) {}

OutputLineEnd StandardInput::firstLineEnd() {
  // Looked for in the raw bytes, from the first one on: the streams drop the
  // CRs that tell.
  std::size_t scanned = 0;
  for (;;) {
    for (; scanned < ahead_.size(); ++scanned) {
      const char c = ahead_[scanned];
      // Nothing after a Ctrl-Z is the text's.
      if (c == kCtrlZ) return OutputLineEnd::kLf;
      if (c == '\n') return scanned > 0 && ahead_[scanned - 1] == kCarriageReturn ? OutputLineEnd::kCrLf
                                                                                   : OutputLineEnd::kLf;
    }
    if (sourceOver_) return OutputLineEnd::kLf;
    const std::size_t had = ahead_.size();
    ahead_.resize(had + kLookAheadChunk);
    const std::size_t got = readSource(reinterpret_cast<unsigned char*>(ahead_.data()) + had, kLookAheadChunk);
    ahead_.resize(had + got);
  }
}

std::size_t StandardInput::readRaw(unsigned char* dst, std::size_t capacity) {
  if (aheadTaken_ < ahead_.size()) {
    const std::size_t n = std::min(capacity, ahead_.size() - aheadTaken_);
    std::memcpy(dst, ahead_.data() + aheadTaken_, n);
    aheadTaken_ += n;
    if (aheadTaken_ == ahead_.size()) {
      // A first line may be long: its copy is not kept once delivered.
      std::string().swap(ahead_);
      aheadTaken_ = 0;
    }
    return n;
  }
  return readSource(dst, capacity);
}

std::size_t StandardInput::readSource(unsigned char* dst, std::size_t capacity) {
  // Once the input has ended it is not read again: a terminal would wait for
  // a second end of input.
  if (sourceOver_) return 0;
  const long got = readStandardInput(dst, capacity, error_);
  if (got <= 0) {
    sourceOver_ = true;
    if (got < 0) failed_ = true;
    return 0;
  }
  return static_cast<std::size_t>(got);
}

StandardOutput::StandardOutput(OutputLineEnd lineEnd) : TextOutput(kStreamBuffer, fastestLineEndPath(), lineEnd) {}

bool StandardOutput::close() {
  flush();
  return !failed();
}

bool StandardOutput::writeRaw(const unsigned char* data, std::size_t size) {
  return writeStandardOutput(data, size, error_);
}

}  // namespace platform

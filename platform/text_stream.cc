#include "platform/text_stream.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
constexpr std::size_t kFileBuffer = 1 << 18;
}  // namespace

// Starts with an empty window (cur_ equal to end_), so the first get() goes to getSlow() and
// triggers the first read.
TextInput::TextInput(std::size_t capacity, LineEndPath path)
    : buffer_(std::make_unique_for_overwrite<unsigned char[]>(kPushBack + kLineEndSlack + capacity)),
      capacity_(capacity),
      path_(path) {
  cur_ = end_ = buffer_.get() + kPushBack;
}

int TextInput::getSlow() {
  if (refill()) return *cur_++;
  atEnd_ = true;
  return kEndOfInput;
}

bool TextInput::refill() {
  cur_ = end_ = buffer_.get() + kPushBack;
  return readBehindEnd();
}

// Loops because a chunk can convert to nothing: with a chunk of 1 and input "\rb", the first read
// keeps 0 bytes and the second keeps 1. Returning true without a new byte would make getSlow()
// deliver one that was never read.
bool TextInput::readBehindEnd() {
  unsigned char* data = buffer_.get() + kPushBack;
  while (!sawCtrlZ_) {
    // The gap lets the conversion run downwards in place. The room asked for shrinks by what is
    // already held, so the raw bytes end at most at the end of the allocation.
    unsigned char* raw = end_ + kLineEndSlack;
    std::size_t got = readRaw(raw, capacity_ - static_cast<std::size_t>(end_ - data));
    if (got == 0) return false;
    // Drop every CR, not only those before LF.
    std::size_t kept = dropCarriageReturns(path_, raw, got, end_, sawCtrlZ_);
    end_ += kept;
    // What lies behind the input is read by block compares: it holds zeros,
    // not what the conversion left there.
    std::memset(end_, 0, kReadAhead);
    if (kept != 0) return true;
  }
  return false;
}

TextInput::Refill TextInput::refillKeeping(const unsigned char* keep) {
  static_assert(kReadAhead <= kLineEndSlack);
  unsigned char* data = buffer_.get() + kPushBack;
  const auto kept = static_cast<std::size_t>(end_ - keep);
  unsigned char* from = buffer_.get() + (keep - buffer_.get());
  unsigned char* to = data;
  if (kept == capacity_) {
    // The kept bytes fill the buffer: it doubles, which bounds what it holds
    // by twice the longest token.
    capacity_ *= 2;
    auto bigger = std::make_unique_for_overwrite<unsigned char[]>(kPushBack + kLineEndSlack + capacity_);
    to = bigger.get() + kPushBack;
    std::memcpy(to, from, kept);
    // Both cursors are rebased while the old buffer still exists; the move below frees it.
    cur_ = to + (cur_ - from);
    end_ = to + kept;
    buffer_ = std::move(bigger);
    return {to, readBehindEnd()};
  }
  if (from != to) std::memmove(to, from, kept);
  cur_ = to + (cur_ - from);
  end_ = to + kept;
  return {to, readBehindEnd()};
}

TextOutput::TextOutput(std::size_t capacity, LineEndPath path, OutputLineEnd lineEnd)
    : capacity_(std::max<std::size_t>(capacity, 1)), path_(path), lineEnd_(lineEnd) {
  buffer_ = std::make_unique_for_overwrite<unsigned char[]>(capacity_);
  // Text that keeps its LFs alone goes out from the buffer itself.
  if (lineEnd_ == OutputLineEnd::kCrLf)
    wire_ = std::make_unique_for_overwrite<unsigned char[]>(2 * capacity_ + kLineEndSlack);
  cur_ = buffer_.get();
  end_ = cur_ + capacity_;
}

void TextOutput::send(const unsigned char* text, std::size_t n) {
  if (n == 0 || failed_) return;
  if (lineEnd_ == OutputLineEnd::kLf) {
    if (!writeRaw(text, n)) failed_ = true;
    return;
  }
  std::size_t size = expandLineFeeds(path_, text, n, wire_.get());
  if (!writeRaw(wire_.get(), size)) failed_ = true;
}

// Empties the buffer even when the write failed, so callers have room again and their loops end.
void TextOutput::flushBuffer() {
  unsigned char* begin = buffer_.get();
  send(begin, static_cast<std::size_t>(cur_ - begin));
  cur_ = begin;
}

// With capacity 8 and 1 byte buffered, 20 bytes go as 7 to fill the buffer, 8 sent directly, and 5
// left buffered.
void TextOutput::writeLong(std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  while (n > 0) {
    auto room = static_cast<std::size_t>(end_ - cur_);
    if (n <= room) {
      std::memcpy(cur_, in, n);
      cur_ += n;
      return;
    }
    if (cur_ == buffer_.get()) {
      // More than a buffer's worth with nothing before it: converted from
      // where it stands, without the copy into the buffer.
      send(in, capacity_);
      in += capacity_;
      n -= capacity_;
      continue;
    }
    std::memcpy(cur_, in, room);
    cur_ = end_;
    in += room;
    n -= room;
    flushBuffer();
  }
}

void TextOutput::fillLong(int c, std::size_t n) {
  while (n > 0) {
    if (cur_ == end_) flushBuffer();
    std::size_t k = std::min(n, static_cast<std::size_t>(end_ - cur_));
    std::memset(cur_, c, k);
    cur_ += k;
    n -= k;
  }
}

DosFileInput::DosFileInput(const std::string& name) : TextInput(kFileBuffer) { file_.open(name); }

std::size_t DosFileInput::readRaw(unsigned char* dst, std::size_t capacity) {
  // Zero means either the end or an error, so the file is asked which.
  std::size_t got = file_.read(dst, capacity);
  if (got == 0 && file_.failed()) failed_ = true;
  return got;
}

DosFileOutput::DosFileOutput(const std::string& name) : TextOutput(kFileBuffer) { file_.open(name); }

bool DosFileOutput::close() {
  if (!file_.isOpen()) return !failed_;
  // The flush comes before the check because the last write may itself fail.
  flush();
  // After a failed write the file is short: it must not replace anything.
  if (failed_) {
    file_.discard();
    return false;
  }
  if (!file_.commit()) failed_ = true;
  return !failed_;
}

void DosFileOutput::discard() { file_.discard(); }

bool DosFileOutput::writeRaw(const unsigned char* data, std::size_t size) { return file_.write(data, size); }

// A chunk of 0 would make the first read return 0, which counts as the end of input.
StringInput::StringInput(std::string_view bytes, std::size_t chunk, LineEndPath path)
    : TextInput(std::max<std::size_t>(chunk, 1), path), rest_(bytes) {}

std::size_t StringInput::readRaw(unsigned char* dst, std::size_t capacity) {
  std::size_t n = std::min(capacity, rest_.size());
  if (n == 0) return 0;
  std::memcpy(dst, rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

StringOutput::StringOutput(LineEndPath path) : TextOutput(1 << 12, path) {}

bool StringOutput::writeRaw(const unsigned char* data, std::size_t size) {
  text_.append(reinterpret_cast<const char*>(data), size);
  return true;
}

void copyAll(TextInput& in, TextOutput& out) {
  for (;;) {
    std::string_view run = in.buffered();
    if (run.empty()) {
      // An empty buffer: get() refills it, or tells that the input is over.
      int c = in.get();
      // Tested before put(), which would otherwise write kEndOfInput (256) as a NUL byte.
      if (in.atEnd()) return;
      out.put(c);
      continue;
    }
    out.write(run);
    in.skip(run.size());
  }
}

}  // namespace platform

#include "platform/text_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

namespace {
constexpr std::size_t kHeadroom = 2;
constexpr std::size_t kFileBuffer = 1 << 18;

// Both text-mode conversions look at every byte, and most 8-byte words of a
// source hold no CR (on the way in) or LF (on the way out), or exactly one, at
// the line's end. Such a word is converted with shifts and masks, without a
// branch that depends on the data; only a word with two candidates (a line
// shorter than a word) goes byte by byte. The word arithmetic counts byte 0 as
// the lowest, so other byte orders take the byte loops alone.
constexpr bool kWordsAtOnce = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

std::uint64_t load64(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The high bit of every byte of w that equals c, and possibly of bytes above
// such a byte (the borrow of the subtraction): the lowest bit set is always
// exact, and a word with no c gives 0.
std::uint64_t byteCandidates(std::uint64_t w, unsigned char c) {
  std::uint64_t x = w ^ (kOnes * c);
  return (x - kOnes) & ~x & kHighs;
}

// Moves [in, stop) down to in without its CRs; returns the new end. The write
// position never passes the read position, so nothing unread is overwritten.
unsigned char* dropCarriageReturns(unsigned char* in, unsigned char* stop) {
  unsigned char* out = in;
  if constexpr (kWordsAtOnce) {
    while (stop - in >= 8) {
      std::uint64_t w = load64(in);
      std::uint64_t m = byteCandidates(w, kCarriageReturn);
      if ((m & (m - 1)) == 0) {
        // No CR (m is 0, below is all ones) or one CR in byte k (below holds
        // bytes 0..k-1): the bytes above k move down by one.
        std::uint64_t below = (m >> 7) - 1;
        std::uint64_t v = (w & below) | ((w >> 8) & ~below);
        std::memcpy(out, &v, sizeof v);
        out += m != 0 ? 7 : 8;
      } else {
        for (int i = 0; i < 8; ++i) {
          unsigned char b = in[i];
          *out = b;
          out += b != kCarriageReturn;
        }
      }
      in += 8;
    }
  }
  for (; in != stop; ++in) {
    unsigned char b = *in;
    *out = b;
    out += b != kCarriageReturn;
  }
  return out;
}

// Copies n bytes to out with each LF as CR LF; out has room for 2 * n.
unsigned char* expandLineFeeds(const unsigned char* in, std::size_t n, unsigned char* out) {
  const unsigned char* stop = in + n;
  if constexpr (kWordsAtOnce) {
    // Nine bytes are stored per word, so the room of 2 * n always holds them.
    while (stop - in >= 8) {
      std::uint64_t w = load64(in);
      std::uint64_t m = byteCandidates(w, '\n');
      if ((m & (m - 1)) == 0) {
        // One LF in byte k: bytes 0..k-1, CR in byte k, then the bytes from k
        // up moved up by one, the last of them into a ninth byte. No LF: w.
        std::uint64_t bit = m >> 7;
        std::uint64_t below = bit - 1;
        std::uint64_t v = (w & below) | (bit * kCarriageReturn) | ((w << 8) & ~((bit << 8) - 1));
        std::memcpy(out, &v, sizeof v);
        out[8] = static_cast<unsigned char>(w >> 56);
        out += m != 0 ? 9 : 8;
      } else {
        for (int i = 0; i < 8; ++i) {
          unsigned char b = in[i];
          *out = kCarriageReturn;
          out += b == '\n';
          *out++ = b;
        }
      }
      in += 8;
    }
  }
  for (; in != stop; ++in) {
    unsigned char b = *in;
    *out = kCarriageReturn;
    out += b == '\n';
    *out++ = b;
  }
  return out;
}
}  // namespace

TextInput::TextInput(std::size_t capacity) : buffer_(capacity + kHeadroom) {
  cur_ = end_ = buffer_.data() + kHeadroom;
}

int TextInput::getSlow() {
  if (refill()) return *cur_++;
  atEnd_ = true;
  return kEndOfInput;
}

bool TextInput::refill() {
  while (!sawCtrlZ_) {
    unsigned char* data = buffer_.data() + kHeadroom;
    std::size_t got = readRaw(data, buffer_.size() - kHeadroom);
    if (got == 0) return false;
    if (auto* z = static_cast<unsigned char*>(std::memchr(data, kCtrlZ, got))) {
      got = static_cast<std::size_t>(z - data);
      sawCtrlZ_ = true;
    }
    // Drop every CR, not only those before LF.
    unsigned char* out = dropCarriageReturns(data, data + got);
    cur_ = data;
    end_ = out;
    if (cur_ != end_) return true;
  }
  return false;
}

TextOutput::TextOutput(std::size_t capacity) : buffer_(std::max<std::size_t>(capacity, 2)) {
  cur_ = buffer_.data();
  end_ = cur_ + buffer_.size();
}

void TextOutput::flushBuffer() {
  unsigned char* begin = buffer_.data();
  if (cur_ != begin && !failed_ && !writeRaw(begin, static_cast<std::size_t>(cur_ - begin))) failed_ = true;
  // After a failure the bytes are dropped: the run is reported as failed anyway.
  cur_ = begin;
}

void TextOutput::writeLong(std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  while (n > 0) {
    // Take as much as fits even if every byte were a LF; flush only when
    // that is a small piece, so a long text needs few rounds per buffer.
    auto room = static_cast<std::size_t>(end_ - cur_);
    if (room < 2 * n && room < 64) {
      flushBuffer();
      room = static_cast<std::size_t>(end_ - cur_);
    }
    std::size_t take = std::min(n, room / 2);
    cur_ = expandLineFeeds(in, take, cur_);
    in += take;
    n -= take;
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
  std::size_t got = file_.read(dst, capacity);
  if (got == 0 && file_.failed()) failed_ = true;
  return got;
}

DosFileOutput::DosFileOutput(const std::string& name) : TextOutput(kFileBuffer) { file_.open(name); }

bool DosFileOutput::close() {
  if (!file_.isOpen()) return !failed_;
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

StringInput::StringInput(std::string_view bytes, std::size_t chunk)
    : TextInput(std::max<std::size_t>(chunk, 1)), rest_(bytes) {}

std::size_t StringInput::readRaw(unsigned char* dst, std::size_t capacity) {
  std::size_t n = std::min(capacity, rest_.size());
  if (n == 0) return 0;
  std::memcpy(dst, rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

StringOutput::StringOutput() : TextOutput(1 << 12) {}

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
      if (in.atEnd()) return;
      out.put(c);
      continue;
    }
    out.write(run);
    in.skip(run.size());
  }
}

}  // namespace platform

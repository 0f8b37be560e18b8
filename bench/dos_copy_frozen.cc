// dos_copy_frozen IN OUT: the benchmarks' fixed floor. It copies a file through
// DOS text-mode streams (CR dropped, Ctrl-Z ends the input, LF written as
// CR LF) exactly as bench/dos_copy does, but with its own copy of the streams
// as they stood when the formatter's speed targets were set: 8-byte words
// converted with shifts and masks, memchr for the Ctrl-Z, each LF expanded
// where it is written, 256 KiB buffers, unbuffered stdio underneath.
//
// It is frozen on purpose. The targets are ratios to this program's time, so
// making the real streams faster must not move the yardstick; bench/dos_copy,
// built on the current streams, is shown beside it as the floor of today.
// Do not change what this file does (a compiler's warning may be mended); it
// needs nothing from the rest of the project.
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace frozen {

constexpr int kCtrlZ = 26;
constexpr int kCarriageReturn = 13;
constexpr int kEndOfInput = 256;
constexpr std::size_t kHeadroom = 2;
constexpr std::size_t kFileBuffer = 1 << 18;

// The word loops take the first byte in memory as the lowest of the word. Where that does not hold
// they are compiled out and the byte loops do all the work.
constexpr bool kWordsAtOnce = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

std::uint64_t load64(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Sets the top bit of each byte equal to c, but a borrow can also mark bytes equal to c ^ 1 right
// after a match: with c = 13, the bytes 13, 12 are both marked. The lowest mark is always a true
// match, so one mark means exactly one c; with more, callers must test each byte.
std::uint64_t byteCandidates(std::uint64_t w, unsigned char c) {
  std::uint64_t x = w ^ (kOnes * c);
  return (x - kOnes) & ~x & kHighs;
}

// Works in place: out never passes in, and each word is loaded before eight bytes are stored, so
// no unread byte is lost. What lies past the returned end is leftover.
unsigned char* dropCarriageReturns(unsigned char* in, unsigned char* stop) {
  unsigned char* out = in;
  if constexpr (kWordsAtOnce) {
    while (stop - in >= 8) {
      std::uint64_t w = load64(in);
      std::uint64_t m = byteCandidates(w, kCarriageReturn);
      if ((m & (m - 1)) == 0) {
        // For "ab\rcdefg" the mark is in byte 2 and below covers bytes 0 and 1: these stay, the
        // higher ones move down over the CR, and out advances by 7. With no mark, below wraps to
        // all ones and v is simply w.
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

// The caller must provide 2 * n bytes at out, enough for a text of line feeds alone, and they must
// not overlap the input.
unsigned char* expandLineFeeds(const unsigned char* in, std::size_t n, unsigned char* out) {
  const unsigned char* stop = in + n;
  if constexpr (kWordsAtOnce) {
    while (stop - in >= 8) {
      std::uint64_t w = load64(in);
      std::uint64_t m = byteCandidates(w, '\n');
      if ((m & (m - 1)) == 0) {
        std::uint64_t bit = m >> 7;
        std::uint64_t below = bit - 1;
        // "ab\ncdefg" gives "ab\r\ncdef" in v, and the g pushed out goes to out[8]. With no line
        // feed, bit is 0, v is w and out[8] is not counted. With one in byte 7, bit << 8 wraps to
        // 0 and the shifted part is masked away entirely.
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

class FileInput {
 public:
  explicit FileInput(const char* name) : buffer_(kFileBuffer + kHeadroom) {
    cur_ = end_ = buffer_.data() + kHeadroom;
    file_ = std::fopen(name, "rb");
    if (file_ == nullptr) return;
    struct stat st {};
    // On systems such as Linux, fopen can open a directory for reading and only the reads fail, so
    // directories are refused here.
    if (fstat(fileno(file_), &st) != 0 || S_ISDIR(st.st_mode)) {
      std::fclose(file_);
      file_ = nullptr;
    }
  }
  ~FileInput() {
    if (file_ != nullptr) std::fclose(file_);
  }
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  bool failed() const { return failed_; }
  bool atEnd() const { return atEnd_; }
  int get() {
    if (cur_ != end_) return *cur_++;
    if (refill()) return *cur_++;
    atEnd_ = true;
    return kEndOfInput;
  }
  std::string_view buffered() const {
    return {reinterpret_cast<const char*>(cur_), static_cast<std::size_t>(end_ - cur_)};
  }
  void skip(std::size_t n) { cur_ += n; }

 private:
  std::size_t readRaw(unsigned char* dst, std::size_t capacity) {
    std::size_t got = std::fread(dst, 1, capacity, file_);
    if (got == 0 && std::ferror(file_)) failed_ = true;
    return got;
  }
  // Overwrites the buffer, so it may run only when nothing is left unread. A block of CRs alone
  // converts to nothing and makes it read on; after a Ctrl-Z the bytes before it are still
  // delivered, but the file is not read again.
  bool refill() {
    while (!sawCtrlZ_) {
      unsigned char* data = buffer_.data() + kHeadroom;
      std::size_t got = readRaw(data, buffer_.size() - kHeadroom);
      if (got == 0) return false;
      if (auto* z = static_cast<unsigned char*>(std::memchr(data, kCtrlZ, got))) {
        got = static_cast<std::size_t>(z - data);
        sawCtrlZ_ = true;
      }
      unsigned char* out = dropCarriageReturns(data, data + got);
      cur_ = data;
      end_ = out;
      if (cur_ != end_) return true;
    }
    return false;
  }

  std::vector<unsigned char> buffer_;
  unsigned char* cur_ = nullptr;
  unsigned char* end_ = nullptr;
  bool atEnd_ = false;
  bool sawCtrlZ_ = false;
  bool failed_ = false;
  std::FILE* file_ = nullptr;
};

class FileOutput {
 public:
  explicit FileOutput(const char* name) : buffer_(kFileBuffer) {
    cur_ = buffer_.data();
    end_ = cur_ + buffer_.size();
    file_ = std::fopen(name, "wb");
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
  }
  ~FileOutput() { close(); }
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  void put(int c) {
    if (end_ - cur_ < 2) flushBuffer();
    if (c == '\n') *cur_++ = kCarriageReturn;
    *cur_++ = static_cast<unsigned char>(c);
  }
  void write(std::string_view text) {
    // Sixteen line feeds would take 32 bytes, so with that much room the loop needs no check for
    // each byte.
    if (text.size() <= kShortText && static_cast<std::size_t>(end_ - cur_) >= 2 * kShortText) {
      for (char c : text) {
        *cur_ = kCarriageReturn;
        cur_ += c == '\n';
        *cur_++ = static_cast<unsigned char>(c);
      }
      return;
    }
    writeLong(text);
  }
  bool close() {
    if (file_ == nullptr) return !failed_;
    flushBuffer();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
  }

 private:
  static constexpr std::size_t kShortText = 16;
  // Empties the buffer even after a failed write, so that writers find room and their loops end;
  // failed_ keeps the failure for close() to return.
  void flushBuffer() {
    unsigned char* begin = buffer_.data();
    if (cur_ != begin && !failed_ &&
        std::fwrite(begin, 1, static_cast<std::size_t>(cur_ - begin), file_) !=
            static_cast<std::size_t>(cur_ - begin))
      failed_ = true;
    cur_ = begin;
  }
  void writeLong(std::string_view text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    while (n > 0) {
      auto room = static_cast<std::size_t>(end_ - cur_);
      // Flushes only when little room is left and the rest might not fit. With 100 bytes free and
      // 80 to write, 50 are taken; if they held no line feed, 50 bytes are left for 30 more that
      // may need 60, so the buffer is flushed first.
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

  std::vector<unsigned char> buffer_;
  unsigned char* cur_ = nullptr;
  unsigned char* end_ = nullptr;
  bool failed_ = false;
  std::FILE* file_ = nullptr;
};

// An empty view means only that the buffer is used up: get() must be called to refill it or to
// find the end. The byte it returns goes through put(), the rest of the block through one write().
// atEnd() is tested first because c is then no byte.
void copyAll(FileInput& in, FileOutput& out) {
  for (;;) {
    std::string_view run = in.buffered();
    if (run.empty()) {
      int c = in.get();
      if (in.atEnd()) return;
      out.put(c);
      continue;
    }
    out.write(run);
    in.skip(run.size());
  }
}

}  // namespace frozen

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dos_copy_frozen IN OUT\n");
    return 2;
  }
  frozen::FileInput in(argv[1]);
  if (!in.isOpen()) {
    std::perror(argv[1]);
    return 1;
  }
  frozen::FileOutput out(argv[2]);
  if (!out.isOpen()) {
    std::perror(argv[2]);
    return 1;
  }
  frozen::copyAll(in, out);
  // When reading failed, close() is skipped here, but the destructor still flushes and closes the
  // output; the status is 1 all the same.
  bool ok = !in.failed() && out.close();
  return ok ? 0 : 1;
}

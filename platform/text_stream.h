// DOS text-mode streams on any operating system.
//
// The programs were written for a platform whose text streams drop every CR,
// stop at the first Ctrl-Z and turn each LF written into CR LF. These classes
// do that work themselves on top of large buffers, so behaviour does not depend
// on the host's C library and the per-byte path is a pointer compare: the
// conversions (platform/line_ends.h) run a whole buffer at a time, as it is
// filled or flushed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "platform/line_ends.h"

#include "platform/file_system.h"

namespace platform {

inline constexpr int kCtrlZ = 26;
inline constexpr int kCarriageReturn = 13;
/// What get() returns when nothing more is there (never a byte value).
inline constexpr int kEndOfInput = 256;
/// How many bytes TextInput::unget takes back in a row.
inline constexpr std::size_t kPushBack = 32;
/// How many bytes after TextInput::limit() may always be read.
inline constexpr std::size_t kReadAhead = 64;

/// Text-mode input: bytes 0..255 with CR removed, ending at Ctrl-Z or the end of
/// the source. The end indication is set by the read that finds nothing, and
/// push-back clears it again. Up to kPushBack bytes can be pushed back in a
/// row (a look a few bytes ahead, such as a raw string's delimiter, that
/// turns out to begin nothing gives them back).
class TextInput {
 public:
  virtual ~TextInput() = default;
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  /// The next byte, or kEndOfInput (and atEnd() becomes true).
  int get() {
    if (cur_ != end_) return *cur_++;
    return getSlow();
  }

  /// Pushes one byte back; the next get() returns it and atEnd() is false.
  void unget(int c) {
    // Every buffer keeps kPushBack bytes of headroom before its data, and
    // reading never moves cur_ below the data, so pushed bytes always have a
    // place.
    *--cur_ = static_cast<unsigned char>(c);
    atEnd_ = false;
  }

  bool atEnd() const { return atEnd_; }
  /// A read of the underlying source failed; input ended early.
  bool failed() const { return failed_; }

  /// The bytes buffered and not yet taken, for scanners that work in bulk.
  /// Empty means: call get() (which refills or reports the end).
  std::string_view buffered() const {
    return {reinterpret_cast<const char*>(cur_), static_cast<std::size_t>(end_ - cur_)};
  }
  /// The next byte without taking it, or kEndOfInput.
  int peek() {
    int c = get();
    if (!atEnd_) unget(c);
    return c;
  }

  /// Takes n bytes of buffered() as read.
  void skip(std::size_t n) { cur_ += n; }

  /// For a scanner that works on the buffer in place: the bytes not yet
  /// taken are [cursor(), limit()), and kReadAhead bytes after limit() may be
  /// read too (they are no input), so that a block compare may run past the
  /// end of what is there.
  const unsigned char* cursor() const { return cur_; }
  const unsigned char* limit() const { return end_; }
  /// Takes the bytes before p, with cursor() <= p <= limit().
  void takeTo(const unsigned char* p) { cur_ = buffer_.get() + (p - buffer_.get()); }

  struct Refill {
    const unsigned char* kept;  // where the kept bytes stand now
    bool more;                  // bytes arrived behind limit(); false: the input is over
  };
  /// Reads more input behind limit(). The bytes from keep on (keep <=
  /// cursor()) stay: they move to the front of the buffer, which grows when
  /// they fill it, so that a token of any length stays in one piece; cursor()
  /// keeps its place among them. Pointers into the buffer are stale
  /// afterwards, and nothing before the kept bytes may be pushed back.
  Refill refillKeeping(const unsigned char* keep);

 protected:
  /// Reads the source capacity bytes at a time, converting them on path.
  explicit TextInput(std::size_t capacity, LineEndPath path = fastestLineEndPath());
  /// Reads raw bytes into dst; returns 0 at the end of the source or on error
  /// (then sets failed_).
  virtual std::size_t readRaw(unsigned char* dst, std::size_t capacity) = 0;
  bool failed_ = false;

 private:
  int getSlow();
  bool refill();
  /// Reads and converts raw bytes into the buffer from end_ on, as many as
  /// fit; false at the end of the source (or after a Ctrl-Z).
  bool readBehindEnd();

  // kPushBack bytes of push-back headroom, then the delivered bytes; the raw bytes
  // are read kLineEndSlack bytes further on and converted down into place.
  // Nothing is read that was not written, so the buffer starts uninitialised
  // (a short run touches no more of it than it needs).
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t capacity_;
  LineEndPath path_;
  unsigned char* cur_ = nullptr;
  unsigned char* end_ = nullptr;
  bool atEnd_ = false;
  bool sawCtrlZ_ = false;  // nothing after a Ctrl-Z is ever delivered
};

/// How a text output ends its lines: as DOS text mode does, or, for a reader
/// whose text has Unix line ends, with LF alone.
enum class OutputLineEnd { kCrLf, kLf };

/// Text-mode output: each LF becomes CR LF (unless kLf was asked for). Errors
/// of writing and closing are sticky and looked at once, by whoever reports
/// completion. The buffer holds the text as written, with LF alone; it gets
/// its CRs when it is flushed.
class TextOutput {
 public:
  virtual ~TextOutput() = default;
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  void put(int c) {
    if (cur_ == end_) flushBuffer();
    *cur_++ = static_cast<unsigned char>(c);
  }
  /// Writes a run of bytes, each LF as CR LF.
  void write(std::string_view text) {
    // Most texts are single tokens of a few bytes: copied here, without a
    // call, when they fit.
    if (text.size() <= kShortText && static_cast<std::size_t>(end_ - cur_) >= kShortText) {
      copyShort(cur_, text.data(), text.size());
      cur_ += text.size();
      return;
    }
    writeLong(text);
  }
  /// Writes n copies of c (c is not LF).
  void fill(int c, std::size_t n) {
    // Indentation and comment columns are short runs: one store of fixed
    // size, of which only n bytes count (the rest is overwritten or never
    // flushed).
    if (n <= kShortText && static_cast<std::size_t>(end_ - cur_) >= kShortText) {
      std::memset(cur_, c, kShortText);
      cur_ += n;
      return;
    }
    fillLong(c, n);
  }

  /// Hands everything buffered to the destination.
  void flush() { flushBuffer(); }
  /// True once any write (or flush or close) has failed.
  bool failed() const { return failed_; }

 protected:
  /// Buffers capacity bytes of text; each writeRaw then gets at most twice
  /// that (every byte a LF). The conversion runs on path.
  explicit TextOutput(std::size_t capacity, LineEndPath path = fastestLineEndPath(),
                      OutputLineEnd lineEnd = OutputLineEnd::kCrLf);
  /// Writes raw bytes; returns false on failure.
  virtual bool writeRaw(const unsigned char* data, std::size_t size) = 0;
  bool failed_ = false;

 private:
  static constexpr std::size_t kShortText = 16;
  /// Copies n <= 16 bytes as two copies of a fixed size that overlap where
  /// n is not that size: plain loads and stores, no loop and no call, and
  /// nothing read outside from[0, n).
  static void copyShort(unsigned char* to, const char* from, std::size_t n) {
    if (n >= 8) {
      std::uint64_t head;
      std::uint64_t tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + n - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
      std::uint32_t head;
      std::uint32_t tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + n - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + n - 4, &tail, 4);
    } else if (n > 0) {
      to[0] = static_cast<unsigned char>(from[0]);
      to[n / 2] = static_cast<unsigned char>(from[n / 2]);
      to[n - 1] = static_cast<unsigned char>(from[n - 1]);
    }
  }
  void writeLong(std::string_view text);
  void fillLong(int c, std::size_t n);
  void flushBuffer();
  /// Converts n bytes of text and hands them to writeRaw, unless an earlier
  /// write failed (then they are dropped: the run is reported as failed anyway).
  void send(const unsigned char* text, std::size_t n);

  // Both start uninitialised: only what was written is ever read.
  std::unique_ptr<unsigned char[]> buffer_;  // the text, LF alone
  std::unique_ptr<unsigned char[]> wire_;    // the bytes of one writeRaw, CR LF
  std::size_t capacity_;
  LineEndPath path_;
  OutputLineEnd lineEnd_;
  unsigned char* cur_ = nullptr;
  unsigned char* end_ = nullptr;
};

/// Reads a file opened in binary mode.
class DosFileInput final : public TextInput {
 public:
  /// Opens name for reading; isOpen() tells whether that worked and it is no
  /// directory (a directory opens on some systems but is no text file).
  explicit DosFileInput(const std::string& name);
  bool isOpen() const { return file_.isOpen(); }
  /// The open file's identity, to recognise it under another name.
  std::optional<FileIdentity> identity() const { return file_.identity(); }
  void close() { file_.close(); }

 private:
  std::size_t readRaw(unsigned char* dst, std::size_t capacity) override;
  InputFile file_;
};

/// Writes a file in binary mode. What it writes takes the place of what stood
/// under the name only when close() succeeds (see OutputFile): until then, and
/// after any failure, the old file stays as it was.
class DosFileOutput final : public TextOutput {
 public:
  explicit DosFileOutput(const std::string& name);
  bool isOpen() const { return file_.isOpen(); }
  /// Flushes and puts the file in place; returns false, and puts nothing in
  /// place, if that or any earlier write failed.
  bool close();
  /// Gives the output up: nothing of it is put in place. An output that is
  /// destroyed without close() is given up too.
  void discard();

 private:
  bool writeRaw(const unsigned char* data, std::size_t size) override;
  OutputFile file_;
};

/// Text-mode input over bytes in memory (tests, fuzzing, benchmarks).
class StringInput final : public TextInput {
 public:
  explicit StringInput(std::string_view bytes, std::size_t chunk = 1 << 16,
                       LineEndPath path = fastestLineEndPath());

 private:
  std::size_t readRaw(unsigned char* dst, std::size_t capacity) override;
  std::string_view rest_;
};

/// Text-mode output into memory.
class StringOutput final : public TextOutput {
 public:
  explicit StringOutput(LineEndPath path = fastestLineEndPath());
  /// Everything written so far, CR LF line ends included.
  const std::string& text() {
    flush();
    return text_;
  }

 private:
  bool writeRaw(const unsigned char* data, std::size_t size) override;
  std::string text_;
};

/// Copies everything in to out, a buffer at a time: what a program costs that
/// does nothing but pass text through these streams.
void copyAll(TextInput& in, TextOutput& out);

}  // namespace platform

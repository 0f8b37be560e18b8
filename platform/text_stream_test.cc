#include "platform/text_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Every conversion path this machine runs: each stream test runs on all.
std::vector<LineEndPath> availablePaths() {
  std::vector<LineEndPath> paths;
  for (LineEndPath path : {LineEndPath::kPortable, LineEndPath::kSse2, LineEndPath::kAvx2})
    if (isAvailable(path)) paths.push_back(path);
  return paths;
}

// Reads everything, as the scanner would, through get() alone.
std::string readAll(TextInput& in) {
  std::string out;
  for (int c = in.get(); !in.atEnd(); c = in.get()) out += static_cast<char>(c);
  return out;
}

struct ReadCase {
  const char* name;
  std::string raw;
  std::string delivered;
};

TEST(TextInput, DeliversBytesAsDosTextMode) {
  const ReadCase cases[] = {
      {"CR before LF dropped", "a\r\nb\r\n", "a\nb\n"},
      {"lone CR dropped too", "a\rb\r\r", "ab"},
      {"stops at first Ctrl-Z", std::string("ab\x1A" "cd\r\n", 7), "ab"},
      {"Ctrl-Z first gives nothing", std::string("\x1A" "x", 2), ""},
      {"NUL and high bytes are ordinary", std::string("\0\xff\x80z", 4), std::string("\0\xff\x80z", 4)},
      {"empty", "", ""},
  };
  for (LineEndPath path : availablePaths()) {
    for (const auto& row : cases) {
      SCOPED_TRACE(testing::Message() << row.name << ", " << pathName(path));
      for (std::size_t chunk : {1u, 2u, 3u, 65536u}) {  // refills at every boundary
        StringInput in(row.raw, chunk, path);
        EXPECT_EQ(readAll(in), row.delivered);
      }
    }
  }
}

TEST(TextInput, EndIsSetByTheReadThatFindsNothing) {
  StringInput in("ab");
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.get(), 'b');
  EXPECT_FALSE(in.atEnd());  // the last byte was delivered, nothing failed yet
  EXPECT_EQ(in.get(), kEndOfInput);
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(in.get(), kEndOfInput);  // and stays at the end
}

TEST(TextInput, PushBackReturnsTheByteAndClearsTheEnd) {
  StringInput in("xy", 1);
  EXPECT_EQ(in.get(), 'x');
  in.unget('x');
  EXPECT_EQ(in.get(), 'x');
  EXPECT_EQ(in.get(), 'y');
  EXPECT_EQ(in.get(), kEndOfInput);
  in.unget(0xFF);  // any value, also after the end
  EXPECT_FALSE(in.atEnd());
  EXPECT_EQ(in.get(), 0xFF);
  EXPECT_EQ(in.get(), kEndOfInput);
  EXPECT_TRUE(in.atEnd());
}

TEST(TextInput, TwoBytesPushedBackAcrossARefill) {
  for (std::size_t chunk : {1u, 2u, 4096u}) {
    SCOPED_TRACE(chunk);
    StringInput in("ab", chunk);
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.peek(), 'b');  // may refill behind the 'a'
    in.unget('a');
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.get(), 'b');
    EXPECT_EQ(in.peek(), kEndOfInput);
    in.unget('b');
    in.unget('a');
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.get(), 'b');
    EXPECT_EQ(in.get(), kEndOfInput);
  }
}

TEST(TextInput, AsManyBytesAsAllowedPushedBackAcrossARefill) {
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (std::size_t chunk : {1u, 5u, 4096u}) {
    SCOPED_TRACE(chunk);
    StringInput in(text, chunk);
    std::string taken;
    for (std::size_t i = 0; i < kPushBack; ++i) taken += static_cast<char>(in.get());
    for (std::size_t i = kPushBack; i > 0; --i) in.unget(static_cast<unsigned char>(taken[i - 1]));
    EXPECT_EQ(readAll(in), text);
  }
}

// A scanner that works in place keeps a token's first byte and reads on:
// the kept bytes stay in one piece, whatever the chunk size, also when they
// outgrow the buffer.
TEST(TextInput, RefillKeepsTheBytesAskedForInOnePiece) {
  std::string letters;
  for (std::size_t i = 0; i < 5000; ++i) letters += static_cast<char>('a' + i % 23);
  const std::string text = "0123456789ab\r\ncd" + letters + "\r\x1Aignored";
  const std::string delivered = "ab\ncd" + letters;
  for (std::size_t chunk : {3u, 64u, 4096u}) {
    SCOPED_TRACE(chunk);
    StringInput in(text, chunk);
    for (char digit : std::string_view("0123456789")) ASSERT_EQ(in.get(), digit);
    const unsigned char* keep = in.cursor();  // not the front of the buffer: the bytes must move
    std::size_t refills = 0;
    for (;;) {
      // Past the end stand readable zeros.
      for (std::size_t i = 0; i < kReadAhead; ++i) ASSERT_EQ(in.limit()[i], 0);
      const std::size_t taken = static_cast<std::size_t>(in.limit() - keep);
      in.takeTo(in.limit() - (taken > 1 ? 1 : 0));  // one byte left untaken
      TextInput::Refill refill = in.refillKeeping(keep);
      keep = refill.kept;
      ASSERT_EQ(in.cursor(), keep + taken - (taken > 1 ? 1 : 0));
      if (!refill.more) break;
      ++refills;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(keep), static_cast<std::size_t>(in.limit() - keep)), delivered);
    EXPECT_GT(refills, 0u);
  }
}

TEST(TextInput, BufferedBytesCanBeTakenInBulk) {
  StringInput in("abc\r\ndef", 4);  // first chunk "abc\r" holds "abc" after CR removal
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.buffered(), "bc");
  in.skip(2);
  EXPECT_EQ(in.get(), '\n');
  EXPECT_EQ(readAll(in), "def");
}

// The conversions work on 8-byte words or 16- and 32-byte blocks; every row is
// read at every alignment within a block, so each CR lands once in each byte
// position, on every path.
struct WordCase {
  const char* name;
  std::string text;
};

std::string withoutCarriageReturns(const std::string& raw) {
  std::string out;
  for (char c : raw)
    if (c != '\r') out += c;
  return out;
}

std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(TextInput, DropsEveryCrWhereverItStandsInAWord) {
  const WordCase cases[] = {
      {"CR LF line ends", "int x;\r\nint y = 2;\r\n{\r\n}\r\n"},
      {"one CR per word", "abcdefg\rhijklmn\ropqrstu\r"},
      {"two CRs in one word", "a\r\r\nb\r\n\r\nc"},
      {"CR before form feed, the byte a borrow reaches", "ab\r\x0c" "cdefgh\r\x0c\r\x0c"},
      {"CR next to high bytes", "\x8d\r\x8d\xff\r\x80\x0c\r\x8d\x8d\x8d\x8d\x8d\x8d\x8d"},
      {"only CRs", std::string(21, '\r')},
      {"no CR at all", "a line of text that is longer than several words"},
      {"NUL bytes around CR", std::string("\0\r\0\0\r\r\0\0\0\0\0\0\0\r", 14)},
  };
  for (LineEndPath path : availablePaths()) {
    for (const auto& row : cases) {
      SCOPED_TRACE(testing::Message() << row.name << ", " << pathName(path));
      for (std::size_t shift = 0; shift < 32; ++shift) {
        std::string raw = std::string(shift, 'x') + row.text + row.text + row.text;
        StringInput in(raw, 1 << 16, path);
        EXPECT_EQ(readAll(in), withoutCarriageReturns(raw)) << "shift " << shift;
      }
    }
  }
}

TEST(TextOutput, WritesLfAsCrLfWhereverItStandsInAWord) {
  const WordCase cases[] = {
      {"line ends", "int x;\nint y = 2;\n{\n}\n"},
      {"one LF per word", "abcdefg\nhijklmn\nopqrstu\n"},
      {"two LFs in one word", "a\n\nb\n\nc\n\n\n"},
      {"LF before vertical tab, the byte a borrow reaches", "ab\n\x0b" "cdefgh\n\x0b\n\x0b"},
      {"LF next to high bytes", "\x8a\n\x8a\xff\n\x80\x0b\n\x8a\x8a\x8a\x8a\x8a\x8a\x8a"},
      {"CR already there stays, LF still gets one", "a\r\nb\r\r\n"},
      {"only LFs, more than the buffer holds", std::string(5000, '\n')},
      {"long lines across the buffer", std::string(3000, 'q') + "\n" + std::string(3000, 'r') + "\n"},
      {"no LF at all", "a line of text that is longer than several words"},
  };
  for (LineEndPath path : availablePaths()) {
    for (const auto& row : cases) {
      SCOPED_TRACE(testing::Message() << row.name << ", " << pathName(path));
      for (std::size_t shift = 0; shift < 32; ++shift) {
        std::string text = std::string(shift, 'x') + row.text + row.text;
        StringOutput out(path);
        out.write(text);
        EXPECT_EQ(out.text(), withCrLf(text)) << "shift " << shift;
      }
    }
  }
}

TEST(TextOutput, ShortWritesOfEveryLengthKeepEveryByte) {
  // Tokens are written a few bytes at a time: every length a short write
  // takes, from every place of a line of distinct bytes, at every place of
  // the buffer (whose end the writes pass many times).
  const std::string line = "0123456789abcdefghij\nKLMNOPQRSTUVWXYZ";
  for (LineEndPath path : availablePaths()) {
    SCOPED_TRACE(pathName(path));
    StringOutput out(path);
    std::string expected;
    for (std::size_t round = 0; round < 400; ++round) {
      for (std::size_t n = 0; n <= 17; ++n) {
        const std::string piece = line.substr(round % 19, n);
        out.write(piece);
        expected += piece;
      }
    }
    EXPECT_EQ(out.text(), withCrLf(expected));
  }
}

TEST(TextOutput, FillsRunsOfOneByteNearTheBufferEnd) {
  // The in-memory stream buffers 4096 bytes of text; a short fill writes a
  // fixed-size piece, so it must neither run past the buffer nor leave stray
  // bytes.
  struct FillCase {
    std::size_t before;  // bytes written first
    std::size_t count;
  };
  const FillCase cases[] = {
      {0, 0},    {0, 1},    {0, 16},   {0, 17},   {4079, 16}, {4080, 16}, {4081, 16},
      {4090, 3}, {4094, 1}, {4094, 2}, {4095, 5}, {4096, 16}, {100, 5000}, {4000, 200},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.before << " then " << row.count);
    StringOutput out;
    // put() flushes only when the buffer is full, so the prefix leaves it
    // exactly that full.
    for (std::size_t i = 0; i < row.before; ++i) out.put('a');
    out.fill('\t', row.count);
    out.put('z');
    EXPECT_EQ(out.text(), std::string(row.before, 'a') + std::string(row.count, '\t') + "z");
  }
}

TEST(CopyAll, PassesTextThroughBothStreams) {
  const std::string raw("a\r\nb\rc\n\x1A" "d", 9);
  // Long enough that the bulk paths run, and more than the output buffer.
  std::string lines;
  while (lines.size() < 10000) lines += "\tx = f(a, b);\r\n\r\n// \x8d\r\x8a\n";
  const std::string longRaw = lines + std::string("\x1A" "gone\r\n", 7);
  std::string longCopied;
  for (char c : lines) {
    if (c == '\n') longCopied += '\r';
    if (c != '\r') longCopied += c;
  }
  for (LineEndPath path : availablePaths()) {
    for (std::size_t chunk : {1u, 3u, 4096u, 65536u}) {
      SCOPED_TRACE(testing::Message() << chunk << ", " << pathName(path));
      StringInput in(raw, chunk, path);
      StringOutput out(path);
      copyAll(in, out);
      EXPECT_EQ(out.text(), "a\r\nbc\r\n");
      StringInput longIn(longRaw, chunk, path);
      StringOutput longOut(path);
      copyAll(longIn, longOut);
      EXPECT_EQ(longOut.text(), longCopied);
    }
  }
}

TEST(TextOutput, WritesEachLineFeedAsCrLf) {
  StringOutput out;
  out.put('a');
  out.put('\n');
  out.write("b\nc\n\n");
  out.fill(' ', 3);
  out.write(std::string_view("\0\xff", 2));
  EXPECT_EQ(out.text(), std::string("a\r\nb\r\nc\r\n\r\n   \0\xff", 16));
  EXPECT_FALSE(out.failed());
}

TEST(TextOutput, LargeWritesCrossBufferBoundaries) {
  std::string line(10000, 'x');
  line += '\n';
  StringOutput out;
  for (int i = 0; i < 3; ++i) out.write(line);
  std::string expected;
  for (int i = 0; i < 3; ++i) expected += std::string(10000, 'x') + "\r\n";
  EXPECT_EQ(out.text(), expected);
}

// An output whose destination takes a given number of writes, then fails.
class FailingOutput final : public TextOutput {
 public:
  FailingOutput(std::size_t capacity, int goodWrites) : TextOutput(capacity), goodWrites_(goodWrites) {}
  std::string written;
  int writes = 0;

 private:
  bool writeRaw(const unsigned char* data, std::size_t size) override {
    if (writes++ >= goodWrites_) return false;
    written.append(reinterpret_cast<const char*>(data), size);
    return true;
  }
  int goodWrites_;
};

TEST(TextOutput, AFailedWriteIsStickyAndNothingIsWrittenAfterIt) {
  FailingOutput out(8, 1);
  out.write("abc\ndef");
  out.put('\n');  // the buffer of 8 is full, and nothing is written yet
  EXPECT_EQ(out.writes, 0);
  out.put('g');  // the full buffer goes out, with its CRs
  EXPECT_EQ(out.written, "abc\r\ndef\r\n");
  EXPECT_FALSE(out.failed());
  out.write(std::string(20, 'x'));  // more than a buffer: the second write fails
  EXPECT_TRUE(out.failed());
  out.fill(' ', 40);
  out.write("more\n");
  out.flush();
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.writes, 2);  // after the failure, no more writes are tried
  EXPECT_EQ(out.written, "abc\r\ndef\r\n");
}

// An output that keeps its LFs alone, into memory, a small buffer at a time.
class LfOutput final : public TextOutput {
 public:
  LfOutput(std::size_t capacity, LineEndPath path) : TextOutput(capacity, path, OutputLineEnd::kLf) {}
  std::string written;
  int failAfter = -1;  // writes that succeed before one fails; -1: all succeed

 private:
  bool writeRaw(const unsigned char* data, std::size_t size) override {
    if (failAfter == 0) return false;
    if (failAfter > 0) --failAfter;
    written.append(reinterpret_cast<const char*>(data), size);
    return true;
  }
};

TEST(TextOutput, LineFeedsStayAloneWhenAskedFor) {
  for (LineEndPath path : availablePaths()) {
    SCOPED_TRACE(pathName(path));
    LfOutput out(8, path);
    out.put('a');
    out.put('\n');
    out.write("b\nc\n\n");
    out.fill(' ', 3);
    out.write(std::string_view("\0\xff", 2));
    out.write(std::string(20, '\n'));  // more than a buffer: sent from where it stands
    out.flush();
    EXPECT_EQ(out.written, std::string("a\nb\nc\n\n   \0\xff", 12) + std::string(20, '\n'));
    EXPECT_FALSE(out.failed());
  }
  LfOutput failing(8, LineEndPath::kPortable);
  failing.failAfter = 1;
  failing.write(std::string(20, 'x'));
  failing.flush();
  EXPECT_TRUE(failing.failed());
  EXPECT_EQ(failing.written, std::string(8, 'x'));
}

TEST(DosFileStreams, RoundTripThroughAFile) {
  std::string path = testing::TempDir() + "text_stream_test.txt";
  {
    DosFileOutput out(path);
    ASSERT_TRUE(out.isOpen());
    out.write("one\ntwo\n");
    EXPECT_TRUE(out.close());
  }
  DosFileInput in(path);
  ASSERT_TRUE(in.isOpen());
  EXPECT_EQ(readAll(in), "one\ntwo\n");
  EXPECT_FALSE(in.failed());
  std::optional<FileIdentity> identity = in.identity();
  ASSERT_TRUE(identity);
  EXPECT_TRUE(isSameFile(path, *identity));
  EXPECT_FALSE(isSameFile(path + ".none", *identity));
}

TEST(DosFileStreams, DirectoryIsNoInput) {
  DosFileInput in(testing::TempDir());
  EXPECT_FALSE(in.isOpen());
}

}  // namespace
}  // namespace platform

#include "platform/text_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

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
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    for (std::size_t chunk : {1u, 2u, 3u, 65536u}) {  // refills at every boundary
      StringInput in(row.raw, chunk);
      EXPECT_EQ(readAll(in), row.delivered);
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

TEST(TextInput, BufferedBytesCanBeTakenInBulk) {
  StringInput in("abc\r\ndef", 4);  // first chunk "abc\r" holds "abc" after CR removal
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.buffered(), "bc");
  in.skip(2);
  EXPECT_EQ(in.get(), '\n');
  EXPECT_EQ(readAll(in), "def");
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
  std::uint64_t device = 0, inode = 0;
  ASSERT_TRUE(in.identity(device, inode));
  EXPECT_TRUE(isSameFile(path, device, inode));
  EXPECT_FALSE(isSameFile(path + ".none", device, inode));
}

TEST(DosFileStreams, DirectoryIsNoInput) {
  DosFileInput in(testing::TempDir());
  EXPECT_FALSE(in.isOpen());
}

}  // namespace
}  // namespace platform

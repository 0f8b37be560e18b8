/*
 * Sends program text to a C stream in its reader's encoding. Console passes text and names to its
 * sink in order, then flushes once at the end of each call. In StreamSink text goes through the
 * encoder, if there is one, while names skip it; both meet in writeBytes, which settles the line
 * ends.
 */
#include "platform/console.h"

#include <string>
#include <utility>

#include "platform/cp866.h"

namespace platform {

void Utf8Encoder::append(std::string_view cp866, std::string& out) { appendCp866AsUtf8(cp866, out); }

StreamSink::StreamSink(std::FILE* stream, std::unique_ptr<TextEncoder> encoder, bool crlfLineEnds)
    : stream_(stream), encoder_(std::move(encoder)), crlfLineEnds_(crlfLineEnds) {}

void StreamSink::writeText(std::string_view cp866) {
  if (!encoder_) {
    writeBytes(cp866);
    return;
  }
  std::string converted;
  encoder_->append(cp866, converted);
  writeBytes(converted);
}

void StreamSink::writeName(std::string_view name) { writeBytes(name); }

void StreamSink::writeBytes(std::string_view bytes) {
  if (!crlfLineEnds_) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream_);
    return;
  }
  // With "a\n\nb" the rounds write a and CR LF, then nothing and CR LF, then b.
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t lineFeed = bytes.find('\n', start);
    std::size_t end = lineFeed == std::string_view::npos ? bytes.size() : lineFeed;
    std::fwrite(bytes.data() + start, 1, end - start, stream_);
    // Without this exit, npos + 1 would wrap start to 0 and the loop would write the text again
    // without end.
    if (lineFeed == std::string_view::npos) break;
    std::fwrite("\r\n", 1, 2, stream_);
    start = lineFeed + 1;
  }
}

void StreamSink::flush() { std::fflush(stream_); }

Console::Console() : sink_(standardOutputSink()) {}

Console::Console(std::unique_ptr<ConsoleSink> sink) : sink_(std::move(sink)) {}

void Console::put(std::string_view text) {
  sink_->writeText(text);
  sink_->flush();
}

void Console::putLine(std::string_view text) {
  sink_->writeText(text);
  sink_->writeText("\n");
  sink_->flush();
}

void Console::putFormatted(std::string_view format, std::string_view name) { writeFormatted(format, name, false); }

void Console::putLineFormatted(std::string_view format, std::string_view name) { writeFormatted(format, name, true); }

void Console::writeFormatted(std::string_view format, std::string_view name, bool lineEnd) {
  // Only the first "%s" takes the name; the rest of the text stays as it is.
  std::size_t at = format.find("%s");
  if (at == std::string_view::npos) {
    sink_->writeText(format);
  } else {
    sink_->writeText(format.substr(0, at));
    sink_->writeName(name);
    // In "a %s b %s" at is 2, so the tail from 4 is " b %s". A placeholder at the very end leaves
    // an empty tail, which substr allows.
    sink_->writeText(format.substr(at + 2));
  }
  if (lineEnd) sink_->writeText("\n");
  sink_->flush();
}

}  // namespace platform

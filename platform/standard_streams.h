// Standard input and output as the DOS text streams of a filter: the source
// comes in on standard input and the result goes out on standard output, both
// in binary mode (on Windows too), so that the streams' own rules are the only
// ones applied. The output keeps the line ends the input has.
//
// The system's calls live in one file per system (standard_streams_posix.cc,
// standard_streams_windows.cc); the rest is here and in standard_streams.cc.
#pragma once

#include <cstddef>
#include <string>

#include "platform/text_stream.h"

namespace platform {

/// Puts standard input and output in binary mode, where the system has a
/// text mode (Windows); nothing elsewhere. Called before either is used.
void useBinaryStandardStreams();

/// Reads up to capacity bytes of standard input: the count, 0 at its end, or
/// -1 with error set to the system's error number.
long readStandardInput(unsigned char* data, std::size_t capacity, int& error);
/// Writes all of data to standard output; false, with error set, when the
/// system took less.
bool writeStandardOutput(const unsigned char* data, std::size_t size, int& error);

/// Standard input as a DOS text stream (every CR dropped, the end at the
/// first Ctrl-Z). It can tell, before anything is delivered, which line end
/// the text's first line has.
class StandardInput final : public TextInput {
 public:
  StandardInput();
  /// The line end of the first line as the raw input has it: kCrLf when the
  /// first LF comes after a CR, kLf when it does not and when no LF comes
  /// before the end of the input (or its Ctrl-Z). Reads ahead as far as that
  /// LF; what it reads is delivered as usual afterwards.
  OutputLineEnd firstLineEnd();
  /// Why a read failed (the system's error number); meaningful once failed().
  int error() const { return error_; }

 private:
  std::size_t readRaw(unsigned char* dst, std::size_t capacity) override;
  /// One read of the system's; 0 at the end or on failure (failed_ is set).
  std::size_t readSource(unsigned char* dst, std::size_t capacity);

  std::string ahead_;            // raw bytes read ahead and not yet delivered
  std::size_t aheadTaken_ = 0;   // how many of them were delivered
  bool sourceOver_ = false;      // the system's input reached its end (or failed)
  int error_ = 0;
};

/// Standard output as a text stream with the line ends asked for.
class StandardOutput final : public TextOutput {
 public:
  explicit StandardOutput(OutputLineEnd lineEnd);
  /// Hands over everything buffered; false if that or any earlier write failed.
  bool close();
  /// Why a write failed (the system's error number); meaningful once failed().
  int error() const { return error_; }

 private:
  bool writeRaw(const unsigned char* data, std::size_t size) override;
  int error_ = 0;
};

}  // namespace platform

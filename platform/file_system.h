// What the programs need from the operating system beyond plain streams. This
// header is the same everywhere; each system has an implementation file of
// its own (file_system_posix.cc here), chosen by the build.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

/// Makes a write to a closed pipe or past the file-size limit fail like any
/// other write (the caller sees the error) instead of ending the program by a
/// signal. Called first thing by each program: a console whose reader has
/// gone must not stop the work, and a size limit must be reported.
void ignoreWriteSignals();

/// An output file that takes the place of what stands under its name only
/// once it is written whole, so that no one ever finds it half-written and two
/// runs writing the same name leave one whole output, not a mix of both.
///
/// The bytes go to a new file of an unpredictable name in the same folder,
/// created for this run alone, which commit() renames over the name. A
/// symbolic link under the name is followed to the end of its chain, and the
/// file it ends at (made if it does not exist yet) is the one replaced, in its
/// own folder; the links stay. A file that is replaced keeps its permission
/// bits; a new one gets those the system gives any new file. Something that
/// is no regular file (a device such as /dev/null, a FIFO) cannot be replaced
/// and is written in place.
class OutputFile {
 public:
  OutputFile() = default;
  /// Gives up whatever was not committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Gets ready to write the file that name stands for; false, with nothing
  /// made or changed, when it cannot be written (a directory, a folder that
  /// does not exist, a file the user may not write, a folder that takes no
  /// new file).
  bool open(const std::string& name);
  bool isOpen() const { return handle_ >= 0; }
  /// Writes all of data; false if the system took less (disk full, size limit).
  bool write(const unsigned char* data, std::size_t size);
  /// Closes the file and puts it in place; false if any of that failed, and
  /// then nothing of it is left and what stood under the name stays.
  bool commit();
  /// Closes the file and removes what was written; what stood under the name
  /// stays. (Written in place, the bytes already there stay too.)
  void discard();

 private:
  int handle_ = -1;
  std::string temporaryName_;  // empty: written in place, nothing to rename
  std::string targetName_;
};

}  // namespace platform

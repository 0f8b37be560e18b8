// What the programs need from the operating system's files. This header is
// the same everywhere; each system has an implementation file of its own
// (file_system_posix.cc, file_system_windows.cc), chosen by the build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

/// What tells one file from another, whatever name it is reached by: device
/// and inode on POSIX, volume serial number and file index on Windows. Two
/// names with one identity are one file (a hard link, a symbolic link, the
/// same file by another path).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// Whether path stands for the file of this identity now (links followed);
/// false when nothing stands there.
bool isSameFile(const std::string& path, const FileIdentity& identity);

/// Makes a write to a closed pipe or past the file-size limit fail like any
/// other write (the caller sees the error) instead of ending the program by a
/// signal. Called first thing by each program: a console whose reader has
/// gone must not stop the work, and a size limit must be reported. (Windows
/// raises no such signals: there a failed write is always just reported.)
void ignoreWriteSignals();

/// A file opened for reading in binary mode: its bytes as they are.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Opens name for reading; false when it cannot be opened or is a directory
  /// (a directory opens on some systems but is no text file).
  bool open(const std::string& name);
  bool isOpen() const { return handle_ != kNoHandle; }
  /// Reads up to capacity bytes; 0 at the end of the file or when the read
  /// failed, which failed() then tells.
  std::size_t read(unsigned char* data, std::size_t capacity);
  bool failed() const { return failed_; }
  /// The open file's identity, to recognise it under another name.
  std::optional<FileIdentity> identity() const;
  void close();

 private:
  // A file descriptor or a Windows HANDLE; -1 is none on both.
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;
  bool failed_ = false;
};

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
///
/// An interrupt of the program while the file is being written removes the
/// temporary (see interrupts.h).
///
/// On Windows a link is followed only when it leads to a file (a link that
/// leads nowhere is replaced by the output), and the output gets the access
/// rights of any new file in its folder.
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
  bool isOpen() const { return handle_ != kNoHandle; }
  /// Writes all of data; false if the system took less (disk full, size limit).
  bool write(const unsigned char* data, std::size_t size);
  /// Closes the file and puts it in place; false if any of that failed, and
  /// then nothing of it is left and what stood under the name stays.
  bool commit();
  /// Closes the file and removes what was written; what stood under the name
  /// stays. (Written in place, the bytes already there stay too.)
  void discard();

 private:
  // A file descriptor or a Windows HANDLE; -1 is none on both.
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;
  std::string temporaryName_;  // empty: written in place, nothing to rename
  std::string targetName_;
};

}  // namespace platform

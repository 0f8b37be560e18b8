// Files on Windows. Names come as UTF-8 (program_entry_windows.cc makes the
// arguments so) and go to the system's "W" calls as UTF-16, so that any name
// opens whatever the ANSI code page; a name that is no UTF-8 names no file.
// Files are opened in binary mode: the text rules are the streams' own.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
// rand_s, the C library's call of the system's random source.
#define _CRT_RAND_S
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/interrupts.h"
#include "platform/unicode.h"

namespace platform {

void ignoreWriteSignals() {}

namespace {

// A file name may have 255 characters; the temporary adds a dot in front and
// a dot and its random part behind, so it keeps at most this much of the name.
constexpr std::size_t kNameKeptInTemporary = 200;
constexpr int kTemporaryTries = 100;
// ReadFile and WriteFile count in 32 bits.
constexpr std::size_t kLargestTransfer = 1u << 30;

HANDLE fileHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t handleValue(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name as the system's "W" calls take it; nothing for bytes that are no
// UTF-8, which no file on Windows is called.
std::optional<std::wstring> wideName(const std::string& name) {
  std::optional<std::u16string> wide = utf16FromUtf8(name);
  if (!wide) return std::nullopt;
  return std::wstring(wide->begin(), wide->end());
}

std::string utf8Name(const std::wstring& name) { return utf8FromUtf16(std::u16string(name.begin(), name.end())); }

// CreateFileW for a UTF-8 name; for one that is no UTF-8,
// INVALID_HANDLE_VALUE and ERROR_INVALID_NAME, as for any name the system
// refuses.
HANDLE createFile(const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  std::optional<std::wstring> wide = wideName(name);
  if (!wide) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(wide->c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// DeleteFileW for a UTF-8 name; a temporary's name always is one, being made
// from the output's.
void deleteFile(const std::string& name) {
  if (std::optional<std::wstring> wide = wideName(name)) DeleteFileW(wide->c_str());
}

// Where the last part of a name begins: after the last "\" or "/", or after
// the ":" of a drive ("C:name").
std::size_t lastPartStart(const std::string& name) {
  std::size_t separator = name.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

// The path of an open file with every link on the way resolved, in the
// "\\?\C:\..." form the system's calls take as it is.
std::optional<std::string> finalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int tries = 0; tries < 2; ++tries) {
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return utf8Name(path);
    }
    path.assign(length, L'\0');  // too small: length is the room it needs
  }
  return std::nullopt;
}

std::optional<FileIdentity> identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Letters and digits no one can guess beforehand, so that no one can put
// something under the temporary's name first; a name that exists is never
// opened (CREATE_NEW) in any case, it only costs another try.
std::string randomPart() {
  // Letters of one case: names that differ only by case are one on Windows.
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string part;
  unsigned int bits = 0;
  for (int i = 0; i < 8; ++i) {
    if (rand_s(&bits) != 0) {
      // No randomness to be had: the name still differs from run to run.
      LARGE_INTEGER counter{};
      QueryPerformanceCounter(&counter);
      bits = static_cast<unsigned int>(counter.QuadPart) * 2654435761u ^ GetCurrentProcessId() ^
             static_cast<unsigned int>(i) * 40503u;
    }
    part += kDigits[bits % (sizeof kDigits - 1)];
  }
  return part;
}

}  // namespace

bool isSameFile(const std::string& path, const FileIdentity& identity) {
  // No access asked for: only the file's information is read. Backup
  // semantics let a directory open too, which is simply another file.
  HANDLE handle = createFile(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  std::optional<FileIdentity> found = identityOf(handle);
  CloseHandle(handle);
  return found == identity;
}

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& name) {
  close();
  failed_ = false;
  // Without backup semantics a directory does not open at all.
  HANDLE handle =
      createFile(name, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  if (handle == INVALID_HANDLE_VALUE) return false;
  handle_ = handleValue(handle);
  return true;
}

std::size_t InputFile::read(unsigned char* data, std::size_t capacity) {
  if (handle_ == kNoHandle) return 0;
  DWORD got = 0;
  if (!ReadFile(fileHandle(handle_), data, static_cast<DWORD>(std::min(capacity, kLargestTransfer)), &got, nullptr)) {
    // A pipe whose writer has finished ends like a file.
    if (GetLastError() != ERROR_BROKEN_PIPE) failed_ = true;
    return 0;
  }
  return got;
}

std::optional<FileIdentity> InputFile::identity() const {
  if (handle_ == kNoHandle) return std::nullopt;
  return identityOf(fileHandle(handle_));
}

void InputFile::close() {
  if (handle_ != kNoHandle) CloseHandle(fileHandle(handle_));
  handle_ = kNoHandle;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& name) {
  discard();
  const std::size_t baseStart = lastPartStart(name);
  if (baseStart == name.size()) return false;  // "dir\": a name for a folder, not a file

  // What stands under the name now, opened for writing but left as it is:
  // this refuses what the user may not write (a read-only file, a
  // directory, a file another program holds) and tells a device or a pipe
  // from a file that can be replaced.
  std::string target = name;
  HANDLE existing = createFile(name, GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (existing == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return false;  // a folder that does not exist, access refused, ...
  } else if (GetFileType(existing) != FILE_TYPE_DISK) {
    // A device (NUL, a console) or a pipe: a file renamed over it would take
    // its place, so it is written as it is.
    handle_ = handleValue(existing);
    return true;
  } else {
    // A link under the name keeps its meaning: the file it leads to is the
    // one replaced, in its own folder, and the link stays.
    target = finalPath(existing).value_or(name);
    CloseHandle(existing);
  }

  const std::size_t targetBaseStart = lastPartStart(target);
  // Cut where a character begins: half a UTF-8 character would make the
  // temporary's name no UTF-8 at all.
  std::size_t kept = std::min(kNameKeptInTemporary, target.size() - targetBaseStart);
  while (kept > 0 && targetBaseStart + kept < target.size() &&
         (static_cast<unsigned char>(target[targetBaseStart + kept]) & 0xC0) == 0x80) {
    --kept;
  }
  const std::string stem = target.substr(0, targetBaseStart) + "." + target.substr(targetBaseStart, kept) + ".";
  for (int tries = 0; tries < kTemporaryTries && handle_ == kNoHandle; ++tries) {
    std::string candidate = stem + randomPart();
    // An interrupt removes the temporary from the moment it exists, through
    // this handle (DELETE): an open file cannot be removed by its name.
    InterruptsHeldOff heldOff;
    HANDLE handle = createFile(candidate, GENERIC_WRITE | DELETE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (handle != INVALID_HANDLE_VALUE) {
      handle_ = handleValue(handle);
      temporaryName_ = std::move(candidate);
      recordTemporary(this, temporaryName_, handle_);
    } else if (DWORD error = GetLastError(); error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  if (handle_ == kNoHandle) return false;
  targetName_ = target;
  return true;
}

bool OutputFile::write(const unsigned char* data, std::size_t size) {
  if (handle_ == kNoHandle) return false;
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(fileHandle(handle_), data, static_cast<DWORD>(std::min(size, kLargestTransfer)), &written,
                   nullptr) ||
        written == 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool OutputFile::commit() {
  if (handle_ == kNoHandle) return false;
  // Closed and renamed, or removed, at once: an interrupt finds the
  // temporary still open to remove, or the output in place, which it leaves
  // (it waits meanwhile).
  InterruptsHeldOff heldOff;
  bool ok = CloseHandle(fileHandle(handle_)) != 0;
  handle_ = kNoHandle;
  forgetTemporary(this);
  if (temporaryName_.empty()) return ok;
  std::optional<std::wstring> from = wideName(temporaryName_);
  std::optional<std::wstring> to = wideName(targetName_);
  if (ok && from && to && MoveFileExW(from->c_str(), to->c_str(), MOVEFILE_REPLACE_EXISTING)) {
    temporaryName_.clear();
    return true;
  }
  deleteFile(temporaryName_);
  temporaryName_.clear();
  return false;
}

void OutputFile::discard() {
  InterruptsHeldOff heldOff;
  if (handle_ != kNoHandle) CloseHandle(fileHandle(handle_));
  handle_ = kNoHandle;
  forgetTemporary(this);
  if (!temporaryName_.empty()) deleteFile(temporaryName_);
  temporaryName_.clear();
}

}  // namespace platform

#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>

#include "platform/interrupts.h"

namespace platform {

void ignoreWriteSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// The kernel follows no longer chains of links either.
constexpr int kMaxLinks = 40;
// A file name may have 255 bytes; the temporary adds a dot in front and a
// dot and its random part behind, so it keeps at most this much of the name.
constexpr std::size_t kNameKeptInTemporary = 200;
constexpr int kTemporaryTries = 100;

// "dir/" for "dir/name", "" for "name".
std::string folderOf(const std::string& name) {
  std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string lastPartOf(const std::string& name) {
  std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The name that name finally stands for: where its chain of symbolic links
// ends, at a file or at a name where none exists yet. Only the last part of
// each name is followed here; the folders on the way are the system's to
// resolve. nullopt (errno set) when the chain cannot be followed.
std::optional<std::string> finalTarget(std::string name) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (lstat(name.c_str(), &st) != 0) {
      if (errno == ENOENT) return name;  // a file to be made
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return name;
    std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
    ssize_t n = readlink(name.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) >= target.size()) {  // the link changed under us
      errno = EAGAIN;
      return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(n));
    // A relative link is relative to the folder the link stands in.
    name = !target.empty() && target.front() == '/' ? target : folderOf(name) + target;
  }
  errno = ELOOP;
  return std::nullopt;
}

// Random letters and digits, so that no one can guess the temporary's name
// beforehand and put something there.
std::string randomPart() {
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[8] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No randomness to be had: the name is still unique to this run, since
    // the file is created only if it does not exist.
    auto mix = static_cast<unsigned long long>(std::time(nullptr)) * 6364136223846793005ull ^
               static_cast<unsigned long long>(getpid()) ^ reinterpret_cast<std::uintptr_t>(&bytes);
    for (unsigned char& b : bytes) {
      mix = mix * 6364136223846793005ull + 1442695040888963407ull;
      b = static_cast<unsigned char>(mix >> 56);
    }
  }
  std::string part;
  for (unsigned char b : bytes) part += kDigits[b % (sizeof kDigits - 1)];
  return part;
}

int descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

bool isSameFile(const std::string& path, const FileIdentity& identity) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == identity.volume &&
         static_cast<std::uint64_t>(st.st_ino) == identity.index;
}

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& name) {
  close();
  failed_ = false;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

std::size_t InputFile::read(unsigned char* data, std::size_t capacity) {
  if (handle_ == kNoHandle) return 0;
  for (;;) {
    ssize_t n = ::read(descriptor(handle_), data, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) {
      failed_ = true;
      return 0;
    }
  }
}

std::optional<FileIdentity> InputFile::identity() const {
  struct stat st {};
  if (handle_ == kNoHandle || fstat(descriptor(handle_), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void InputFile::close() {
  if (handle_ != kNoHandle) ::close(descriptor(handle_));
  handle_ = kNoHandle;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& name) {
  discard();
  std::optional<std::string> target = finalTarget(name);
  if (!target) return false;
  const std::string base = lastPartOf(*target);
  if (base.empty()) {  // "dir/": a name for a folder, not a file
    errno = EISDIR;
    return false;
  }

  struct stat st {};
  const bool exists = stat(target->c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a FIFO: renaming a file over it would put a plain file in
    // its place, so it is written as it is.
    int fd = ::open(target->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    handle_ = fd;
    return true;
  }
  // A file the user may not write stays as refused as when it was written in
  // place, although the folder would let it be replaced.
  if (exists && access(target->c_str(), W_OK) != 0) return false;

  // A replaced file's bits are set on the empty temporary before any byte is
  // in it; a new file is created as any new file is (0666 less the umask).
  const std::string stem = folderOf(*target) + "." + base.substr(0, kNameKeptInTemporary) + ".";
  for (int tries = 0; tries < kTemporaryTries && handle_ == kNoHandle; ++tries) {
    std::string candidate = stem + randomPart();
    // An interrupt removes the temporary from the moment it exists.
    InterruptsHeldOff heldOff;
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd >= 0) {
      handle_ = fd;
      temporaryName_ = std::move(candidate);
      recordTemporary(this, temporaryName_, handle_);
    } else if (errno != EEXIST) {
      return false;
    }
  }
  if (handle_ == kNoHandle) return false;
  targetName_ = *target;
  if (exists && fchmod(descriptor(handle_), st.st_mode & 0777) != 0) {
    discard();
    return false;
  }
  return true;
}

bool OutputFile::write(const unsigned char* data, std::size_t size) {
  if (handle_ == kNoHandle) return false;
  while (size > 0) {
    ssize_t n = ::write(descriptor(handle_), data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::commit() {
  if (handle_ == kNoHandle) return false;
  bool ok = ::close(descriptor(handle_)) == 0;
  handle_ = kNoHandle;
  if (temporaryName_.empty()) return ok;
  if (ok) {
    // Renamed and forgotten at once: an interrupt finds the temporary still
    // there to remove, or the output in place, which it leaves.
    InterruptsHeldOff heldOff;
    if (std::rename(temporaryName_.c_str(), targetName_.c_str()) == 0) {
      forgetTemporary(this);
      temporaryName_.clear();
      return true;
    }
  }
  discard();
  return false;
}

void OutputFile::discard() {
  if (handle_ != kNoHandle) ::close(descriptor(handle_));
  handle_ = kNoHandle;
  if (temporaryName_.empty()) return;
  InterruptsHeldOff heldOff;
  unlink(temporaryName_.c_str());
  forgetTemporary(this);
  temporaryName_.clear();
}

}  // namespace platform

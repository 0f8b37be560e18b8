#include "platform/text_stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
constexpr std::size_t kHeadroom = 2;
constexpr std::size_t kFileBuffer = 1 << 18;
}  // namespace

TextInput::TextInput(std::size_t capacity) : buffer_(capacity + kHeadroom) {
  cur_ = end_ = buffer_.data() + kHeadroom;
}

int TextInput::getSlow() {
  if (refill()) return *cur_++;
  atEnd_ = true;
  return kEndOfInput;
}

bool TextInput::refill() {
  while (!sawCtrlZ_) {
    unsigned char* data = buffer_.data() + kHeadroom;
    std::size_t got = readRaw(data, buffer_.size() - kHeadroom);
    if (got == 0) return false;
    if (auto* z = static_cast<unsigned char*>(std::memchr(data, kCtrlZ, got))) {
      got = static_cast<std::size_t>(z - data);
      sawCtrlZ_ = true;
    }
    // Drop every CR, not only those before LF, moving the rest down in runs.
    unsigned char* out = data;
    unsigned char* in = data;
    unsigned char* stop = data + got;
    while (in != stop) {
      auto* cr = static_cast<unsigned char*>(std::memchr(in, kCarriageReturn, static_cast<std::size_t>(stop - in)));
      unsigned char* runEnd = cr ? cr : stop;
      if (out != in) std::memmove(out, in, static_cast<std::size_t>(runEnd - in));
      out += runEnd - in;
      in = cr ? cr + 1 : stop;
    }
    cur_ = data;
    end_ = out;
    if (cur_ != end_) return true;
  }
  return false;
}

TextOutput::TextOutput(std::size_t capacity) : buffer_(std::max<std::size_t>(capacity, 2)) {
  cur_ = buffer_.data();
  end_ = cur_ + buffer_.size();
}

void TextOutput::flushBuffer() {
  unsigned char* begin = buffer_.data();
  if (cur_ != begin && !failed_ && !writeRaw(begin, static_cast<std::size_t>(cur_ - begin))) failed_ = true;
  // After a failure the bytes are dropped: the run is reported as failed anyway.
  cur_ = begin;
}

void TextOutput::write(std::string_view text) {
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    std::string_view run = text.substr(0, lf);
    while (!run.empty()) {
      if (cur_ == end_) flushBuffer();
      std::size_t n = std::min(run.size(), static_cast<std::size_t>(end_ - cur_));
      std::memcpy(cur_, run.data(), n);
      cur_ += n;
      run.remove_prefix(n);
    }
    if (lf == std::string_view::npos) return;
    put('\n');
    text.remove_prefix(lf + 1);
  }
}

void TextOutput::fill(int c, std::size_t n) {
  while (n > 0) {
    if (cur_ == end_) flushBuffer();
    std::size_t k = std::min(n, static_cast<std::size_t>(end_ - cur_));
    std::memset(cur_, c, k);
    cur_ += k;
    n -= k;
  }
}

DosFileInput::DosFileInput(const std::string& name) : TextInput(kFileBuffer) {
  file_ = std::fopen(name.c_str(), "rb");
  if (file_ == nullptr) return;
  struct stat st {};
  if (fstat(fileno(file_), &st) != 0 || S_ISDIR(st.st_mode)) close();
}

DosFileInput::~DosFileInput() { close(); }

void DosFileInput::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool DosFileInput::identity(std::uint64_t& device, std::uint64_t& inode) const {
  struct stat st {};
  if (file_ == nullptr || fstat(fileno(file_), &st) != 0) return false;
  device = static_cast<std::uint64_t>(st.st_dev);
  inode = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

std::size_t DosFileInput::readRaw(unsigned char* dst, std::size_t capacity) {
  if (file_ == nullptr) return 0;
  std::size_t got = std::fread(dst, 1, capacity, file_);
  if (got == 0 && std::ferror(file_)) failed_ = true;
  return got;
}

DosFileOutput::DosFileOutput(const std::string& name) : TextOutput(kFileBuffer) {
  file_ = std::fopen(name.c_str(), "wb");
  // Our own buffer is large; a second one in stdio would only copy twice.
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
}

DosFileOutput::~DosFileOutput() { close(); }

bool DosFileOutput::close() {
  if (file_ == nullptr) return !failed_;
  flush();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool DosFileOutput::writeRaw(const unsigned char* data, std::size_t size) {
  return file_ != nullptr && std::fwrite(data, 1, size, file_) == size;
}

StringInput::StringInput(std::string_view bytes, std::size_t chunk)
    : TextInput(std::max<std::size_t>(chunk, 1)), rest_(bytes) {}

std::size_t StringInput::readRaw(unsigned char* dst, std::size_t capacity) {
  std::size_t n = std::min(capacity, rest_.size());
  if (n == 0) return 0;
  std::memcpy(dst, rest_.data(), n);
  rest_.remove_prefix(n);
  return n;
}

StringOutput::StringOutput() : TextOutput(1 << 12) {}

bool StringOutput::writeRaw(const unsigned char* data, std::size_t size) {
  text_.append(reinterpret_cast<const char*>(data), size);
  return true;
}

bool isSameFile(const std::string& path, std::uint64_t device, std::uint64_t inode) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == device &&
         static_cast<std::uint64_t>(st.st_ino) == inode;
}

}  // namespace platform

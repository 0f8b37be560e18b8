#include "fuzz/heap_meter.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace kivra::fuzz {

namespace {
thread_local bool counting = false;
thread_local std::size_t liveBytes = 0;
thread_local std::size_t peakBytes = 0;

void* allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (counting) {
    // The usable size, not the request: that is what the block really costs,
    // and it is the same number again when the block is given back.
    liveBytes += malloc_usable_size(block);
    if (liveBytes > peakBytes) peakBytes = liveBytes;
  }
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  if (counting) {
    std::size_t size = malloc_usable_size(block);
    liveBytes = liveBytes > size ? liveBytes - size : 0;
  }
  std::free(block);
}
}  // namespace

void HeapMeter::start() {
  liveBytes = 0;
  peakBytes = 0;
  counting = true;
}

void HeapMeter::stop() { counting = false; }
std::size_t HeapMeter::live() { return liveBytes; }
std::size_t HeapMeter::peak() { return peakBytes; }

}  // namespace kivra::fuzz

// Every plain new and delete of the program goes through the meter; this file
// is linked only into the fuzz targets and the test that replays their corpus.
void* operator new(std::size_t size) { return kivra::fuzz::allocate(size); }
void* operator new[](std::size_t size) { return kivra::fuzz::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return kivra::fuzz::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return kivra::fuzz::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { kivra::fuzz::release(block); }
void operator delete[](void* block) noexcept { kivra::fuzz::release(block); }
void operator delete(void* block, std::size_t) noexcept { kivra::fuzz::release(block); }
void operator delete[](void* block, std::size_t) noexcept { kivra::fuzz::release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { kivra::fuzz::release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { kivra::fuzz::release(block); }

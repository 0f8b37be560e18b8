// make_source SIZE FILE [SEED]: writes a deterministic C-like source of at
// least SIZE bytes (a number with an optional K, M or G suffix, powers of 1000)
// to FILE, then prints the byte count and the longest bracketed group on one
// line. Each SEED (a positive number, default 1) gives other text of the same
// kind; the same SIZE and SEED always give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/source_gen.h"

namespace {

bool parseSize(const char* text, unsigned long long& size) {
  char* end = nullptr;
  size = std::strtoull(text, &end, 10);
  if (end == text) return false;
  switch (*end) {
    case '\0': return true;
    case 'K': case 'k': size *= 1000ull; break;
    case 'M': case 'm': size *= 1000ull * 1000ull; break;
    case 'G': case 'g': size *= 1000ull * 1000ull * 1000ull; break;
    default: return false;
  }
  return end[1] == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long size = 0;
  unsigned long long seed = 1;
  char* seedEnd = nullptr;
  if ((argc != 3 && argc != 4) || !parseSize(argv[1], size) ||
      (argc == 4 && ((seed = std::strtoull(argv[3], &seedEnd, 10)) == 0 || *seedEnd != '\0'))) {
    std::fprintf(stderr, "usage: make_source SIZE[K|M|G] FILE [SEED]\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  bench::SourceGenerator generator(seed);
  std::string chunk;
  unsigned long long written = 0;
  // Units are made in memory and written a megabyte at a time, so a 1 GB file
  // needs no more memory than a small one.
  while (written < size) {
    chunk.clear();
    while (chunk.size() < (1u << 20) && written + chunk.size() < size) generator.appendUnit(chunk);
    if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
      std::perror(argv[2]);
      return 1;
    }
    written += chunk.size();
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%llu %zu\n", written, generator.longestGroup());
  return 0;
}

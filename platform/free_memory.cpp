// The free-memory figure and the large blocks of the engine's page buffers.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/dos_file.h"

namespace platform {

namespace {

std::uint32_t& FreeBytes() {
  static std::uint32_t bytes = [] {
    std::uint64_t kb = 16 * 1024;
    if (const char* v = std::getenv("QBX_MEMORY_KB")) {
      char* end = nullptr;
      unsigned long long n = std::strtoull(v, &end, 10);
      if (end != v && *end == '\0') kb = n;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(kb * 1024, 0xFFFFFFFFu));
  }();
  return bytes;
}

}  // namespace

std::uint32_t FreeMemory() {
  return FreeBytes();
}

bool TakeMemory(std::uint32_t bytes) {
  if (bytes > FreeBytes()) return false;
  FreeBytes() -= bytes;
  return true;
}

void GiveMemory(std::uint32_t bytes) {
  std::uint32_t& f = FreeBytes();
  f = (bytes > 0xFFFFFFFFu - f) ? 0xFFFFFFFFu : f + bytes;
}

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;

// The mapping behind a block: whole large pages, so that none is shared
// with other data.
std::size_t MappedBytes(std::size_t bytes) {
  return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}
}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  const std::size_t mapped = MappedBytes(bytes);
  // A mapping is zeroed and page-aligned; one large page more leaves room
  // to start on a large-page boundary, the slack is given back at once.
  void* p = ::mmap(nullptr, mapped + kLargePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<std::uintptr_t>(p);
  auto aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) ::munmap(p, aligned - start);
  const std::uintptr_t end = start + mapped + kLargePage;
  if (end > aligned + mapped)
    ::munmap(reinterpret_cast<void*>(aligned + mapped), end - aligned - mapped);
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(block, mapped, MADV_HUGEPAGE);  // advice only: without it the block still works
#endif
  return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) {
  if (block) ::munmap(block, MappedBytes(bytes));
}

}  // namespace platform

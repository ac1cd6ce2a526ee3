#include "platform/mapped_reads.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

struct Mapping {
  bool wanted = false;
  char* base = nullptr;
  std::size_t reserved = 0;  // bytes of address space mapped
  std::size_t known = 0;     // the file's size as last seen
};

std::vector<Mapping> mappings;  // by handle

// The mapping reaches past the file's end, so that the file grows into it
// without a new mapping each time.
constexpr std::size_t kMinReserve = std::size_t(1) << 20;
constexpr std::size_t kDosLimit = std::size_t(1) << 32;

thread_local sigjmp_buf* copyGuard = nullptr;
struct sigaction previousBus {};
bool busHandled = false;

void OnBus(int sig, siginfo_t* info, void* context) {
  detail::MappedReadFault(sig);
  // Not ours: the handler that was there before takes the fault, or the
  // default action when there was none.
  if (previousBus.sa_flags & SA_SIGINFO) {
    if (previousBus.sa_sigaction) return previousBus.sa_sigaction(sig, info, context);
  } else if (previousBus.sa_handler != SIG_DFL && previousBus.sa_handler != SIG_IGN) {
    return previousBus.sa_handler(sig);
  }
  (void)signal(SIGBUS, SIG_DFL);
}

// Ahead of whatever handled SIGBUS so far. A program that installs its
// fault handlers later (signal_handling.h) has them ask MappedReadFault
// first.
void HandleBus() {
  if (busHandled) return;
  busHandled = true;
  struct sigaction bus {};
  bus.sa_sigaction = OnBus;
  sigemptyset(&bus.sa_mask);
  bus.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigaction(SIGBUS, &bus, &previousBus);
}

void Unmap(Mapping& m) {
  if (m.base) ::munmap(m.base, m.reserved);
  m.base = nullptr;
  m.reserved = 0;
}

Mapping* MappingOf(DosHandle handle) {
  if (handle < 0 || std::size_t(handle) >= mappings.size()) return nullptr;
  Mapping& m = mappings[std::size_t(handle)];
  return m.wanted ? &m : nullptr;
}

// Maps at least up to m.known; false when the host refuses.
bool Reserve(DosHandle handle, Mapping& m) {
  if (m.base && m.known <= m.reserved) return true;
  Unmap(m);
  std::size_t bytes = std::max(kMinReserve, m.known * 2);
  if (bytes > kDosLimit) bytes = kDosLimit;
  void* at = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, handle, 0);
  if (at == MAP_FAILED) return false;
  m.base = static_cast<char*>(at);
  m.reserved = bytes;
  return true;
}

// The copy, abandoned when the file was cut under the mapping. The fault
// handlers leave SIGBUS unblocked (SA_NODEFER), so the jump back needs no
// signal mask restored, and the copy no host call to save one.
bool GuardedCopy(void* to, const char* from, std::size_t bytes) {
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) {
    copyGuard = nullptr;
    return false;
  }
  copyGuard = &here;
  std::memcpy(to, from, bytes);
  copyGuard = nullptr;
  return true;
}

}  // namespace

void DosMapReads(DosHandle handle) {
  if (handle < 0) return;
  struct stat st {};
  if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (std::size_t(handle) >= mappings.size()) mappings.resize(std::size_t(handle) + 1);
  Mapping& m = mappings[std::size_t(handle)];
  Unmap(m);
  m.wanted = true;
  m.known = std::size_t(st.st_size);
  HandleBus();
}

bool detail::MappedRead(DosHandle handle, std::uint32_t position, void* buffer, std::uint32_t count,
                        std::uint32_t& done) {
  Mapping* m = MappingOf(handle);
  if (!m) return false;
  const std::size_t end = std::size_t(position) + count;
  if (end > m->known) {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return false;
    m->known = std::size_t(st.st_size);
  }
  if (!Reserve(handle, *m)) {
    m->wanted = false;
    return false;
  }
  const std::size_t bytes = position >= m->known ? 0 : std::min(end, m->known) - position;
  if (bytes > 0 && !GuardedCopy(buffer, m->base + position, bytes)) {
    Unmap(*m);
    m->wanted = false;  // cut by another handle: the host reads from now on
    return false;
  }
  done = std::uint32_t(bytes);
  return true;
}

void detail::MappedFileCut(DosHandle handle, std::uint64_t size) {
  if (Mapping* m = MappingOf(handle)) m->known = std::min<std::size_t>(m->known, size);
}

void detail::ForgetMapping(DosHandle handle) {
  if (handle < 0 || std::size_t(handle) >= mappings.size()) return;
  Mapping& m = mappings[std::size_t(handle)];
  Unmap(m);
  m = Mapping{};
}

void detail::MappedReadFault(int sig) {
  if (sig == SIGBUS && copyGuard) siglongjmp(*copyGuard, 1);
}

}  // namespace platform

// Injected file faults for tests: one armed failure, counted over the file
// operations that go to the host.
#include <signal.h>
#include <unistd.h>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace platform {

namespace {
std::uint64_t faultAt = 0;  // 0: no failure armed
std::uint64_t operationsSeen = 0;
int faultCode = kDosOk;
bool killAtFault = false;
}  // namespace

int detail::InjectedFault() {
  if (faultAt == 0) return kDosOk;
  if (++operationsSeen != faultAt) return kDosOk;
  faultAt = 0;
  if (killAtFault) ::kill(::getpid(), SIGKILL);
  return faultCode;
}

std::uint64_t FailFileOperation(std::uint64_t n, int dosCode) {
  const std::uint64_t seen = operationsSeen;
  faultAt = n;
  faultCode = dosCode;
  killAtFault = false;
  operationsSeen = 0;
  return seen;
}

std::uint64_t KillAtFileOperation(std::uint64_t n) {
  const std::uint64_t seen = FailFileOperation(n);
  killAtFault = n != 0;
  return seen;
}

}  // namespace platform

/*
 * Drives the resident life cycle: KeepResident only sets a flag, and FinishStartup then hosts the
 * session and unloads when it is over.
 */
#include "chime/kit/resident_program.h"

#include <unistd.h>

#include "chime/kit/resident_memory.h"
#include "chime/kit/resident_registry.h"
#include "chime/kit/terminal_host.h"
#include "chime/kit/timer_task.h"

namespace chime::kit {

namespace {
// KeepResident was called: the session is hosted at FinishStartup.
bool keep = false;
}  // namespace

void SetResidentLimits(const void*, const void*) {}

bool CanHostSession() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

void KeepResident(void*, unsigned) {
  keep = true;
}

int FinishStartup() {
  int code = 0;
  if (keep && !detail::HostSession()) code = 1;
  keep = false;
  // Runs even if nothing was kept or the session already unloaded itself; ReleaseOwnMemory then
  // does nothing.
  RequestUnload();
  return code;
}

bool CanUnload() {
  const SignatureRecord* own = detail::OwnSignature();
  return !own || detail::HooksFirst(*own);
}

void RequestUnload() {
  // The task is stopped first, before the memory and hooks go.
  detail::StopTask();
  detail::ReleaseOwnMemory();
}

bool CompaqDisplay() {
  return false;
}

}  // namespace chime::kit

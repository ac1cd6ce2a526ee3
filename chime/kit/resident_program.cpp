#include "chime/kit/resident_program.h"

#include <unistd.h>

#include "chime/kit/resident_copy.h"
#include "chime/kit/resident_registry.h"
#include "chime/kit/terminal_host.h"
#include "chime/kit/timer_task.h"

namespace chime::kit {

namespace {
bool resident = false;
bool keep = false;
SignatureRecord own;
std::uint16_t ownSegment = 0;
}  // namespace

ResidentMemory MakeResidentMemory(const SignatureRecord& record, std::uint16_t& codeSegment,
                                  std::uint8_t*& image) {
  switch (detail::CreateResidentCopy(record, codeSegment, image)) {
    case detail::Install::kInstalled:
      resident = true;
      own = record;
      ownSegment = codeSegment;
      return ResidentMemory::kMade;
    case detail::Install::kPresent:
      return ResidentMemory::kPresent;
    case detail::Install::kFailed:
      break;
  }
  return ResidentMemory::kFailed;
}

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
  if (resident) RequestUnload();
  return code;
}

bool CanUnload() {
  return !resident || detail::HooksFirst(own);
}

void RequestUnload() {
  detail::StopTask();
  if (!resident) return;
  detail::ReleaseResidentCopy();
  resident = false;
  ownSegment = 0;
}

bool CompaqDisplay() {
  return false;
}

const SignatureRecord* detail::OwnSignature() {
  return resident ? &own : nullptr;
}
bool detail::IsOwnSegment(std::uint16_t segment) {
  return resident && segment == ownSegment;
}

}  // namespace chime::kit

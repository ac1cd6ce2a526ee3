/*
 * Stands in for a running CHIMEBOX by means of a child process that sets up the resident memory
 * and then only waits. The scope must be created first, because its environment variable is
 * inherited by the child and names the shared objects. The parent learns through a pipe whether
 * the set-up worked, and kills the child when the object goes.
 */
#include "alarm/tests/resident_chimebox.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "chime/keyboard_hook.h"
#include "chime/kit/interrupt_vectors.h"
#include "chime/kit/resident_copy.h"
#include "chime/kit/resident_memory.h"
#include "chime/kit/resident_program.h"
#include "chime/resident_layout.h"
#include "chime/table_query.h"

namespace alarm_testing {

ResidentScope::ResidentScope() {
  std::random_device rd;
  // Process number and random number together keep test runs from sharing a resident copy.
  scope_ = "a" + std::to_string(getpid()) + "x" + std::to_string(rd());
  setenv("QBX_RESIDENT_SCOPE", scope_.c_str(), 1);
}

ResidentScope::~ResidentScope() {
  std::error_code ec;
  std::string prefix = "qbx-" + std::to_string(geteuid()) + "-" + scope_ + "-";
  for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec)) {
    if (e.path().filename().string().starts_with(prefix)) std::filesystem::remove(e.path(), ec);
  }
  unsetenv("QBX_RESIDENT_SCOPE");
}

ResidentChimebox::ResidentChimebox() {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::uint16_t segment = 0;
    std::uint8_t* image = nullptr;
    bool ok = chime::kit::MakeResidentMemory(chime::kChimeboxSignature, segment, image) ==
              chime::kit::ResidentMemory::kMade;
    if (ok) {
      chime::InitialiseTable(*reinterpret_cast<chime::AlarmTable*>(image + chime::TableOffset));
      chime::DefineKeyboardHook();
      ok = chime::kit::SetVector(chime::kit::kKeyboardVector, chime::kKeyboardHookOffset);
    }
    char answer = ok ? 'y' : 'n';
    if (write(fds[1], &answer, 1) != 1) _exit(1);
    for (;;) pause();
  }
  // With the parent's write end closed, a child that dies without answering makes read return 0
  // instead of blocking, and pid_ stays -1.
  close(fds[1]);
  char answer = 'n';
  if (pid > 0 && read(fds[0], &answer, 1) == 1 && answer == 'y') pid_ = pid;
  close(fds[0]);
  // A child that failed is killed and reaped here, as the destructor only handles pid_.
  if (pid > 0 && pid_ < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

ResidentChimebox::~ResidentChimebox() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

const chime::AlarmTable* ResidentChimebox::Table() const {
  chime::kit::ResidentCopy copy;
  if (chime::kit::FindResidentCopy(chime::kChimeboxSignature, copy) == 0) return nullptr;
  return chime::TableAt(copy.CodeSegment, chime::TableOffset);
}

}  // namespace alarm_testing

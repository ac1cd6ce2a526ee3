/*
 * Gives a test its own resident scope through an environment variable and runs resident copies in
 * forked children. The variable must be set before the fork, since the children inherit it and the
 * kit builds object names from it. A child reports its set-up through a pipe, then sleeps until
 * killed, and its parent reaps it.
 */
#include "chime/testing/resident_scope.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "chime/keyboard_hook.h"
#include "chime/kit/interrupt_vectors.h"
#include "chime/kit/resident_copy.h"
#include "chime/kit/resident_memory.h"
#include "chime/kit/user_objects.h"
#include "chime/resident_layout.h"
#include "chime/table_query.h"

namespace chime::testing {

namespace {
// Shared-memory objects of the host live here under their names.
constexpr const char* kSharedMemory = "/dev/shm";
}  // namespace

ResidentScope::ResidentScope() {
  std::random_device rd;
  name_ = "t" + std::to_string(getpid()) + "x" + std::to_string(rd());
  setenv("QBX_RESIDENT_SCOPE", name_.c_str(), 1);
}

// The prefix must be built before the variable is unset; it ends in "-", so scope "t1x2" does not
// match objects of "t1x23".
ResidentScope::~ResidentScope() {
  // Every object of the scope starts with the name the kit gives "" in it.
  const std::string prefix = kit::detail::UserObjectName("").substr(1);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(kSharedMemory, ec)) {
    if (e.path().filename().string().starts_with(prefix)) std::filesystem::remove(e.path(), ec);
  }
  unsetenv("QBX_RESIDENT_SCOPE");
}

std::string ResidentScope::ObjectPath(const std::string& what) const {
  return kSharedMemory + kit::detail::UserObjectName(what);
}

ChildProcesses::~ChildProcesses() {
  // Stop would erase from the vector this loop walks, so the two calls are made here.
  for (pid_t pid : children_) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

pid_t ChildProcesses::Start(const std::function<bool()>& setup) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    char ok = setup() ? 'y' : 'n';
    if (write(fds[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();
  }
  // Once the parent's write end is closed, a child that dies before reporting makes read return 0
  // instead of blocking.
  close(fds[1]);
  char ok = 'n';
  if (pid > 0 && read(fds[0], &ok, 1) != 1) ok = 'n';
  close(fds[0]);
  if (pid < 0) return -1;
  children_.push_back(pid);
  if (ok != 'y') {
    Stop(pid);
    return -1;
  }
  return pid;
}

void ChildProcesses::Stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::erase(children_, pid);
}

bool InstallChimeboxResident() {
  std::uint16_t segment = 0;
  std::uint8_t* image = nullptr;
  if (kit::MakeResidentMemory(kChimeboxSignature, segment, image) != kit::ResidentMemory::kMade) {
    return false;
  }
  // The table is set up before the hook goes in, so that a query finds it initialised.
  InitialiseTable(*reinterpret_cast<AlarmTable*>(image + TableOffset));
  DefineKeyboardHook();
  return kit::SetVector(kit::kKeyboardVector, kKeyboardHookOffset);
}

// child_ is declared before pid_ and so is already constructed when Start runs.
ResidentChimebox::ResidentChimebox() : pid_(child_.Start(InstallChimeboxResident)) {}

const AlarmTable* ResidentChimebox::Table() const {
  kit::ResidentCopy copy;
  if (kit::FindResidentCopy(kChimeboxSignature, copy) == 0) return nullptr;
  return TableAt(copy.CodeSegment, TableOffset);
}

}  // namespace chime::testing

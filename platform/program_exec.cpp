/*
 * Turns a DOS program path and command tail into a host argument list, starts that program and
 * blocks until it ends. ExecProgram resolves both paths first, so a bad one returns before signals
 * or the console are touched. It then ignores the interrupt keys, releases the console, spawns and
 * waits; the console and the key handling are put back even when the spawn fails.
 */
#include "platform/program_exec.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_file.h"

extern char** environ;

namespace platform {

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// tail must be in upper case, since only the letters of s are folded: "edit.exe" matches ".EXE".
bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char a = s[s.size() - tail.size() + i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (a != tail[i]) return false;
  }
  return true;
}

// The host executable for a DOS program path, or a DOS error code.
int FindProgram(std::string_view program, std::string& hostPath) {
  int rc = DosHostPath(program, hostPath);
  if (rc != kDosOk) return rc;
  if (IsFile(hostPath)) return kDosOk;
  if (EndsWithNoCase(program, ".EXE") || EndsWithNoCase(program, ".COM")) {
    std::string bare;
    // EDIT.EXE is tried as EDIT; hostPath is replaced only when that names a regular file.
    if (DosHostPath(program.substr(0, program.size() - 4), bare) == kDosOk && IsFile(bare)) {
      hostPath = bare;
      return kDosOk;
    }
  }
  return kDosFileNotFound;
}

int DosErrorOfSpawn(int err) {
  switch (err) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case ENOEXEC:
      return kDosAccessDenied;
    default:
      return kDosNotEnoughMemory;
  }
}

}  // namespace

int ExecProgram(std::string_view program, std::string_view commandLine, int& exitCode,
                const std::vector<std::string>& options) {
  exitCode = 0;
  std::string hostProgram;
  if (int rc = FindProgram(Trimmed(program), hostProgram); rc != kDosOk) return rc;
  std::vector<std::string> args{hostProgram};
  args.insert(args.end(), options.begin(), options.end());
  if (std::string_view file = Trimmed(commandLine); !file.empty()) {
    std::string hostFile;
    if (int rc = DosHostPath(file, hostFile); rc != kDosOk) return rc;
    args.push_back(hostFile);
  }
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // While it runs, the keyboard's interrupt keys are the program's, as with
  // system(): this program ignores them and the child gets them back.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so without this reset the child would inherit
  // SIG_IGN for both keys, and for SIGPIPE where this program ignores it.
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  Console* console = CurrentConsole();
  if (console) console->Release();
  pid_t pid = 0;
  int err = posix_spawn(&pid, hostProgram.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  int status = 0;
  if (err == 0) {
    // A signal handler can cut the wait short; without the retry the child would be left running
    // and status would still be 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (console) console->Reclaim();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);

  // posix_spawn returns its error number instead of setting errno, so the cleanup above cannot
  // overwrite it.
  if (err != 0) return DosErrorOfSpawn(err);
  // A child that exits with 3 gives 3; one killed by signal 9 gives 137.
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return kDosOk;
}

}  // namespace platform

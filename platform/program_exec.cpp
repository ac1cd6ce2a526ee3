/*
 * Starts a host program, waits for it and turns the outcome into a DOS code plus an exit code.
 * ExecProgram resolves DOS names to host paths first, while ExecHostProgram takes a host path and
 * builds a changed environment. Both end in SpawnAndWait, which hands over the console and the
 * interrupt keys and takes them back even when the start fails.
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

// Only s is folded to upper case, so tail must be given in capitals.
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
  // The exact name has priority. When "C:\EDIT.EXE" is no regular file, its last four characters
  // are cut and "C:\EDIT" is looked up instead.
  if (EndsWithNoCase(program, ".EXE") || EndsWithNoCase(program, ".COM")) {
    std::string bare;
    if (DosHostPath(program.substr(0, program.size() - 4), bare) == kDosOk && IsFile(bare)) {
      hostPath = bare;
      return kDosOk;
    }
  }
  return kDosFileNotFound;
}

// Takes the error number that posix_spawn returns, not errno. Whatever is not listed, such as
// EAGAIN when no process can be made, becomes kDosNotEnoughMemory.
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

// Runs hostProgram with argv args (its name first) and environment envp,
// the console released meanwhile; the DOS code of the start.
int SpawnAndWait(const std::string& hostProgram, std::vector<std::string>& args, char** envp,
                 int& exitCode) {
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
  // The keys are ignored before the child exists, so an early Ctrl-C cannot stop this program in
  // between.
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  // The signal mask is inherited too; an empty one keeps signals blocked here from being blocked
  // in the child.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  Console* console = CurrentConsole();
  if (console) console->Release();
  pid_t pid = 0;
  int err = posix_spawn(&pid, hostProgram.c_str(), nullptr, &attr, argv.data(), envp);
  posix_spawnattr_destroy(&attr);
  int status = 0;
  if (err == 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The console is taken back before the old signal actions return, so an interrupt key pressed
  // during the redraw is still ignored.
  if (console) console->Reclaim();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);

  if (err != 0) return DosErrorOfSpawn(err);
  // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return kDosOk;
}

}  // namespace

int ExecProgram(std::string_view program, std::string_view commandLine, int& exitCode,
                const std::vector<std::string>& options) {
  exitCode = 0;
  std::string hostProgram;
  if (int rc = FindProgram(Trimmed(program), hostProgram); rc != kDosOk) return rc;
  std::vector<std::string> args{hostProgram};
  args.insert(args.end(), options.begin(), options.end());
  // The tail is not split at blanks: "MY FILE.TXT" stays one name and becomes one argument, after
  // the options.
  if (std::string_view file = Trimmed(commandLine); !file.empty()) {
    std::string hostFile;
    if (int rc = DosHostPath(file, hostFile); rc != kDosOk) return rc;
    args.push_back(hostFile);
  }
  return SpawnAndWait(hostProgram, args, environ, exitCode);
}

int ExecHostProgram(const std::string& hostProgram, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& variables,
                    int& exitCode) {
  exitCode = 0;
  if (!IsFile(hostProgram)) return kDosFileNotFound;
  std::vector<std::string> argv{hostProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  // The environment in its own order, a variable set here in place of its
  // old entry, the new ones at the end.
  std::vector<std::string> entries;
  // Working on copies leaves this process's own environment untouched.
  for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  for (const auto& [name, value] : variables) {
    const std::string entry = name + "=" + value;
    bool replaced = false;
    for (std::string& old : entries) {
      // The "=" is part of the comparison, so setting PATH compares five characters and leaves
      // PATHEXT alone. The loop runs on after a match, so duplicate entries are all replaced.
      if (old.compare(0, name.size() + 1, name + "=") == 0) {
        old = entry;
        replaced = true;
      }
    }
    if (!replaced) entries.push_back(entry);
  }
  std::vector<char*> envp;
  // Pointers are taken only once entries has stopped growing, since a push_back could move the
  // strings and leave them dangling.
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  return SpawnAndWait(hostProgram, argv, envp.data(), exitCode);
}

}  // namespace platform

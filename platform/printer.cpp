/*
 * Keeps at most one print job open, its descriptor and child process id held in static variables
 * that the functions share without locking. PrinterWriteLine opens the device on demand through
 * Open, which picks a file or a shell command, then converts and writes the line. A failed write
 * drops the job through Close, while PrinterEndJob ends it and reports how the command finished. A
 * negative descriptor means no job is open, so the next line starts a new one.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "platform/dos_file.h"

extern char** environ;

namespace platform {

namespace {

// The open printer: a file or the input of a command (pid > 0).
int printerFd = -1;
pid_t printerPid = -1;
bool endAtExit = false;

// A command that dies straight away (not found, bad arguments) is noticed
// within this long of starting it, so that the first write, the probe,
// reports it.
constexpr int kStartGraceMs = 50;

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all(path);
  std::size_t start = 0;
  // The <= lets a trailing colon count as an empty last entry, which means the current directory:
  // "/bin:" tries "/bin/lp", then "./lp".
  while (start <= all.size()) {
    std::size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    std::string candidate(all, start, end - start);
    if (candidate.empty()) candidate.push_back('.');
    candidate.push_back('/');
    candidate.append(program);
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// With a grace of 50 it checks at 0, 5, ... 50 ms and then gives up. A true result means the child
// is already reaped, so its id must not be waited for again.
bool CommandEnded(int graceMs) {
  for (int waited = 0;; waited += 5) {
    int status;
    pid_t r = waitpid(printerPid, &status, WNOHANG);
    if (r == printerPid || (r < 0 && errno != EINTR)) return true;
    if (waited >= graceMs) return false;
    poll(nullptr, 0, 5);
  }
}

void Close() {
  // The pipe is closed before the wait: a command reading to end of input would otherwise never
  // finish, and neither would the wait.
  if (printerFd >= 0) close(printerFd);
  printerFd = -1;
  if (printerPid > 0) {
    int status;
    while (waitpid(printerPid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  printerPid = -1;
}

int StartCommand(const std::string& command) {
  int fds[2];
  // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
  // open and never see its end. The copy made on descriptor 0 does not carry the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return kPrinterNotResponding;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so SIGPIPE, ignored in Open, is put back to its
  // default for the command.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid;
  int err = posix_spawn(&pid, "/bin/sh", &fa, &attr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // With this copy of the read end gone, writing fails once no process of the command holds the
  // pipe.
  close(fds[0]);
  if (err != 0) {
    close(fds[1]);
    return kPrinterNotResponding;
  }
  printerFd = fds[1];
  printerPid = pid;
  if (CommandEnded(kStartGraceMs)) {
    printerPid = -1;  // already reaped
    Close();
    return kPrinterNotResponding;
  }
  return kDosOk;
}

int OpenFile(const std::string& path) {
  printerFd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (printerFd >= 0) return kDosOk;
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kDosAccessDenied;
    default:
      return kPrinterNotResponding;
  }
}

int Open() {
  // Writes to a command that has gone must fail, not end the program.
  struct sigaction sa {};
  sigaction(SIGPIPE, nullptr, &sa);
  if (sa.sa_handler == SIG_DFL) (void)signal(SIGPIPE, SIG_IGN);
  if (!endAtExit) {
    (void)std::atexit([] { PrinterEndJob(); });
    endAtExit = true;
  }

  const char* target = std::getenv("QBX_LPT1");
  std::string device = target && *target ? target : (OnPath("lp") ? "|lp" : "");
  if (device.empty()) return kPrinterNotResponding;
  if (device[0] == '|') return StartCommand(device.substr(1));
  return OpenFile(device);
}

}  // namespace

int PrinterWriteLine(std::string_view text) {
  if (printerFd < 0) {
    if (int rc = Open(); rc != kDosOk) return rc;
  }
  std::string out;
  for (char c : text) {
    auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80) {
      out += c;  // ASCII and control codes as they are
    } else {
      out += Cp437ToUtf8(std::string_view(&c, 1));
    }
  }
  out += '\n';
  // A write may take only part of the line, so the loop goes on from the first byte not yet
  // accepted.
  for (std::size_t done = 0; done < out.size();) {
    ssize_t n = write(printerFd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Close();
      return kPrinterNotResponding;
    }
    done += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

int PrinterEndJob() {
  if (printerFd < 0) return kDosOk;
  if (printerPid <= 0) {
    Close();
    return kDosOk;
  }
  // Close is not used here because it discards the exit status that decides the result.
  close(printerFd);
  printerFd = -1;
  int status = 0;
  while (waitpid(printerPid, &status, 0) < 0 && errno == EINTR) {
  }
  printerPid = -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kDosOk : kPrinterNotResponding;
}

}  // namespace platform

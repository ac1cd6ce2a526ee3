// Child processes standing for other stations: each runs a function in a
// fork of the test and ends with its result as exit code. A pipe each way
// lets parent and child wait for each other at the points a test names.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace isam::testing {

class ChildProcess {
 public:
  // Starts body in a child; its return value becomes the exit code.
  explicit ChildProcess(const std::function<int(ChildProcess&)>& body) {
    if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(toChild_[1]);
      ::close(toParent_[0]);
      inChild_ = true;
      int code = body(*this);
      ::_exit(code);
    }
    ::close(toChild_[0]);
    ::close(toParent_[1]);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (!inChild_) {
      ::close(toChild_[1]);
      ::close(toParent_[0]);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // One byte to the other side, and the wait for one; false when the other
  // side is gone.
  bool Signal(char c = '!') { return ::write(inChild_ ? toParent_[1] : toChild_[1], &c, 1) == 1; }
  bool Await(char* got = nullptr) {
    char c = 0;
    const bool ok = ::read(inChild_ ? toChild_[0] : toParent_[0], &c, 1) == 1;
    if (got) *got = c;
    return ok;
  }
  // A number to the parent (child side) and its receipt (parent side).
  bool Report(std::int32_t n) { return ::write(toParent_[1], &n, sizeof n) == sizeof n; }
  bool Receive(std::int32_t& n) { return ::read(toParent_[0], &n, sizeof n) == sizeof n; }
  // The descriptor the child writes its reports to (parent: reads them).
  int ReportFd() const { return inChild_ ? toParent_[1] : toParent_[0]; }

  void Kill() { ::kill(pid_, SIGKILL); }
  // The exit code, or 128 + the signal that ended the child.
  int Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
    }
    waited_ = true;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
  }

 private:
  int toChild_[2] = {-1, -1};
  int toParent_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool inChild_ = false;
  bool waited_ = false;
};

}  // namespace isam::testing

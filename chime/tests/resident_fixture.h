// Test fixture for anything that meets resident copies: every test gets a
// scope of its own (QBX_RESIDENT_SCOPE), so tests running at once never see
// each other's residents, and the scope's shared objects are removed
// afterwards. Resident copies run in child processes, as they do for real.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace chime::testing {

// ASAN_OPTIONS for a program in a terminal session: the leak check at its
// end can hang it for good when the session's hang-up ends it (its process
// group is orphaned while the check has it stopped); leaks are the unit
// tests' business.
inline std::string WithoutLeakCheck() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return (options && *options ? std::string(options) + ":" : std::string()) + "detect_leaks=0";
}

class ResidentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    scope_ = "t" + std::to_string(getpid()) + "x" + std::to_string(rd());
    setenv("QBX_RESIDENT_SCOPE", scope_.c_str(), 1);
  }
  void TearDown() override {
    for (pid_t pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    std::string prefix = "qbx-" + std::to_string(geteuid()) + "-" + scope_ + "-";
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec)) {
      if (e.path().filename().string().starts_with(prefix)) std::filesystem::remove(e.path(), ec);
    }
    unsetenv("QBX_RESIDENT_SCOPE");
  }

  // The shared object's path for `what` in this test's scope.
  std::string ObjectPath(const std::string& what) const {
    return "/dev/shm/qbx-" + std::to_string(geteuid()) + "-" + scope_ + "-" + what;
  }

  // Runs setup in a child process, which then stays until it is stopped
  // (it stands for a resident copy). setup returns false to fail the child.
  pid_t StartChild(const std::function<bool()>& setup) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      char ok = setup() ? 'y' : 'n';
      if (write(fds[1], &ok, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(fds[1]);
    char ok = 'n';
    if (read(fds[0], &ok, 1) != 1) ok = 'n';
    close(fds[0]);
    children_.push_back(pid);
    EXPECT_EQ(ok, 'y') << "the child's set-up failed";
    return pid;
  }

  void StopChild(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::erase(children_, pid);
  }

  std::string scope_;
  std::vector<pid_t> children_;
};

}  // namespace chime::testing

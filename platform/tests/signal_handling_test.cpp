/*
 * Runs each scenario in a forked child, because what is tested is how a process ends, and compares
 * the text that the child sends back through a pipe. RunInChild makes the pipe and installs the
 * handlers and the terminator in the child; exit procedures and ReportEnd then write through
 * Report, and the parent collects everything up to end of file. A body that comes back instead of
 * ending the program leaves "returned" as its mark.
 */
#include "platform/signal_handling.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/exit_chain.h"

namespace platform {
namespace {

// Write end of the pipe, set in the child alone; in the parent it stays -1.
int reportFd = -1;

void Report(const std::string& s) {
  [[maybe_unused]] auto n = write(reportFd, s.data(), s.size());
}

void ReportEnd(int code) {
  char buf[64];
  ErrorLocation where = ErrorAddr();
  (void)std::snprintf(buf, sizeof buf, "=%d %04X:%04X", code, where.segment, where.offset);
  Report(buf);
  // _exit skips the atexit handlers and the stdio buffers that fork copied from the test program.
  _exit(0);
}

// Runs body in a child process with the signal handling installed; what
// its exit procedures report, then "=code location" from the terminator.
std::string RunInChild(const std::function<void()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    reportFd = fds[1];
    ResetExitChain();
    InstallSignalHandling();
    SetTerminator(ReportEnd);
    body();
    Report("returned");
    _exit(0);
  }
  // The parent must drop its own write end first: read gives end of file only when no write end is
  // open, so the loop below would never finish.
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status;
  waitpid(pid, &status, 0);
  return out;
}

// Kept out of line so that the faulting store lies in this function's own code, whose start the
// location test measures from.
__attribute__((noinline)) void TouchForbiddenPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

TEST(SignalHandling, FatalSignalsAreRunErrors) {
  struct Case {
    int signal;
    int code;
  } cases[] = {{SIGFPE, 200}, {SIGSEGV, 216}, {SIGBUS, 216}, {SIGILL, 216}, {SIGABRT, 204}};
  for (const auto& c : cases) {
    std::string out = RunInChild([&] { (void)raise(c.signal); });
    std::string want = "=";
    want += std::to_string(c.code);
    want += ' ';
    EXPECT_EQ(out.substr(0, 5), want) << "signal " << c.signal;
  }
}

TEST(SignalHandling, FaultIsLocatedAtTheFaultingCode) {
  std::string out = RunInChild(TouchForbiddenPage);
  ASSERT_EQ(out.substr(0, 5), "=216 ");
  unsigned segment = 0, offset = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + 5, "%X:%X", &segment, &offset), 2) << out;
  ErrorLocation start = LocationOf(reinterpret_cast<const void*>(&TouchForbiddenPage));
  // Segment and offset become one number, so the distance holds across segments: 0001:0010 gives
  // 10010h.
  unsigned long at = segment << 16 | offset;
  unsigned long from = static_cast<unsigned long>(start.segment) << 16 | start.offset;
  EXPECT_GE(at, from) << out;
  EXPECT_LT(at, from + 4096) << out;
}

// The signal itself is only noted; the exit procedure runs once ActOnStopRequest is called, hence
// "noted;" before "closed;".
TEST(SignalHandling, StopRequestsEndAtTheNextSafePoint) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    std::string out = RunInChild([sig] {
      AddExitProc([] { Report("closed;"); });
      (void)raise(sig);
      Report(StopRequested() ? "noted;" : "missed;");
      ActOnStopRequest();
    });
    EXPECT_EQ(out, "noted;closed;=255 0000:0000") << "signal " << sig;
  }
}

// The procedure added last runs first, so its fault replaces code 3 with 216 while "first;" is
// still to come.
TEST(SignalHandling, FaultInAnExitProcedureEndsAgainAndTheChainGoesOn) {
  std::string out = RunInChild([] {
    AddExitProc([] { Report("first;"); });
    AddExitProc([] { TouchForbiddenPage(); });
    Halt(3);
  });
  EXPECT_EQ(out.substr(0, 11), "first;=216 ") << out;
}

// Halt is already running the chain here, so ActOnStopRequest returns and the code stays 5, not
// 255.
TEST(SignalHandling, StopRequestWhileEndingIsLeftAlone) {
  std::string out = RunInChild([] {
    AddExitProc([] {
      (void)raise(SIGTERM);
      ActOnStopRequest();
      Report("went on;");
    });
    Halt(5);
  });
  EXPECT_EQ(out, "went on;=5 0000:0000");
}

TEST(SignalHandling, BrokenPipeIsAnErrorNotTheEnd) {
  std::string out = RunInChild([] {
    int fds[2];
    if (pipe(fds) != 0) return;
    close(fds[0]);
    char b = 'x';
    Report(write(fds[1], &b, 1) < 0 && errno == EPIPE ? "EPIPE;" : "?;");
  });
  EXPECT_EQ(out, "EPIPE;returned");
}

}  // namespace
}  // namespace platform

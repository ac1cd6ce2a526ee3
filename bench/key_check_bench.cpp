// The terminal console's two ways of looking at the keyboard, on a real
// terminal (a pseudo-terminal this program opens and drains):
//  - KeyWaiting between units of work: how many checks a second a scan can
//    make (a check must cost microseconds, not a wait for input);
//  - GetKey with its clock, a program idle at its menu: the processor time
//    it takes over some seconds (it must sleep, not poll).
// The last line: "key-check per-second=X idle-cpu=Y%".
//
//   build/bench/bin/key_check_bench [idle seconds]   (default 5)
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/key_reader.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/signal_handling.h"
#include "platform/terminal_console.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Report(int out, const std::string& line) {
  [[maybe_unused]] ssize_t n = write(out, line.data(), line.size());
}

// In the child, on the pseudo-terminal: the two measurements, reported on
// the pipe `out`; "idle" tells the parent when to send the key that ends
// the idle wait.
int Measure(int out) {
  platform::InstallSignalHandling();
  std::string error;
  std::unique_ptr<platform::TerminalConsole> console = platform::TerminalConsole::Open(error);
  if (!console) {
    Report(out, "cannot use the terminal: " + error + "\n");
    return 1;
  }
  platform::InstallConsole(console.get());

  // A scan of one second that asks after every unit of work.
  long checks = 0;
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(1);
  while (Clock::now() < end) {
    for (int i = 0; i < 1000; ++i) {
      if (platform::KeyWaiting()) break;
      ++checks;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  char line[160];
  (void)std::snprintf(line, sizeof line, "checks %.0f %.3f\n", checks / seconds,
                      1e6 * seconds / static_cast<double>(checks));
  Report(out, line);

  Report(out, "idle\n");
  const double cpuBefore = CpuSeconds();
  const auto idleStart = Clock::now();
  common::GetKey(false, 1, 0);
  const double wall = std::chrono::duration<double>(Clock::now() - idleStart).count();
  (void)std::snprintf(line, sizeof line, "idle %.3f %.3f\n", wall, CpuSeconds() - cpuBefore);
  Report(out, line);
  platform::InstallConsole(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 5;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  int master = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  setenv("TERM", "xterm-256color", 0);
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    close(pipeFds[0]);
    _exit(Measure(pipeFds[1]));
  }
  close(pipeFds[1]);

  // Drains the terminal's output while the child works, reading its
  // reports as they come.
  std::string reports;
  double perSecond = 0, microseconds = 0, wall = 0, cpu = 0;
  bool keySent = false;
  Clock::time_point idleSince{};
  for (;;) {
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(master, &fds);
    FD_SET(pipeFds[0], &fds);
    timeval tv{0, 100000};
    if (select(std::max(master, pipeFds[0]) + 1, &fds, nullptr, nullptr, &tv) < 0) break;
    char buf[4096];
    if (FD_ISSET(master, &fds) && read(master, buf, sizeof buf) <= 0) break;
    if (FD_ISSET(pipeFds[0], &fds)) {
      ssize_t n = read(pipeFds[0], buf, sizeof buf);
      if (n <= 0) break;
      reports.append(buf, static_cast<std::size_t>(n));
      if (reports.find("idle\n") != std::string::npos && idleSince == Clock::time_point{}) {
        idleSince = Clock::now();
      }
    }
    if (!keySent && idleSince != Clock::time_point{} &&
        Clock::now() - idleSince >= std::chrono::seconds(idleSeconds)) {
      [[maybe_unused]] ssize_t n = write(master, "x", 1);
      keySent = true;
    }
  }
  waitpid(child, nullptr, 0);
  if (std::sscanf(reports.c_str(), "checks %lf %lf", &perSecond, &microseconds) != 2 ||
      reports.find("idle ") == std::string::npos ||
      std::sscanf(reports.c_str() + reports.rfind("idle "), "idle %lf %lf", &wall, &cpu) != 2) {
    (void)std::fprintf(stderr, "the measurement did not complete:\n%s", reports.c_str());
    return 1;
  }
  std::printf("KeyWaiting between units of work: %.0f checks a second, %.3f us each\n", perSecond,
              microseconds);
  std::printf("GetKey with the clock, idle %.1f s: %.1f ms of processor time\n", wall, 1000 * cpu);
  std::printf("key-check per-second=%.0f idle-cpu=%.3f%%\n", perSecond, 100 * cpu / wall);
  return 0;
}

#include "platform/signal_handling.h"

#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/exit_chain.h"
#include "platform/mapped_reads.h"

namespace platform {

namespace {

volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t terminalGone = 0;
bool endingOnStop = false;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t faultDepth = 0;
volatile EmergencyRestore emergencyRestore = nullptr;
int wakePipe[2] = {-1, -1};

constexpr std::size_t kAltStackSize = 1 << 20;

// A handler wakes whoever waits in poll on the wake pipe.
void Wake() {
  if (wakePipe[1] >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t n = write(wakePipe[1], &b, 1);
  }
}

void OnStop(int sig) {
  if (sig == SIGHUP) terminalGone = 1;
  stopRequested = 1;
  Wake();
}

// A terminal that hung up is nobody's: what the program still draws, and
// the console's giving back, go to the null device, and its reads end at
// once. Standard streams that are no terminal (a log, a pipe) stay.
void LetGoOfTerminal() {
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (isatty(fd) == 1) dup2(null, fd);
  }
  close(null);
}

void OnResize(int) {
  resized = 1;
  Wake();
}

// The address of the instruction that faulted, from the machine state the
// kernel saved; si_addr is the data address for SIGSEGV, not the code's.
const void* FaultingCode(const siginfo_t* info, void* context) {
  (void)info;
  auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
  return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  return reinterpret_cast<const void*>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return info->si_addr;
#endif
}

int RunErrorOf(int sig) {
  switch (sig) {
    case SIGFPE:
      return 200;
    case SIGABRT:
      return 204;
    default:
      return 216;
  }
}

void OnFault(int sig, siginfo_t* info, void* context) {
  detail::MappedReadFault(sig);  // a file cut under a mapped read is no fault
  // Depth 1: the program's fault; 2: a fault in an exit procedure, which
  // ends the program again; beyond that the handling itself is broken.
  faultDepth = faultDepth + 1;
  if (faultDepth > 2) {
    if (EmergencyRestore restore = emergencyRestore) restore();
    _exit(ExitCode() & 0xFF);
  }
  RunErrorAt(RunErrorOf(sig), LocationOf(FaultingCode(info, context)));
}

void Handle(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // Restarted calls go on; poll and sleeps are woken through the pipe.
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void OpenWakePipe() {
  if (wakePipe[0] >= 0) return;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
}

}  // namespace

void InstallSignalHandling() {
  OpenWakePipe();

  // Faults may come from a stack that has run out; they are handled on a
  // stack of their own, big enough for the exit procedures.
  static void* altStack = nullptr;
  if (!altStack) {
    altStack = std::malloc(kAltStackSize);
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = kAltStackSize;
    sigaltstack(&ss, nullptr);
  }

  struct sigaction fault {};
  fault.sa_sigaction = OnFault;
  sigemptyset(&fault.sa_mask);
  // A fault inside the exit procedures must reach the handler again.
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  for (int sig : {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGABRT}) sigaction(sig, &fault, nullptr);

  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) Handle(sig, OnStop);
  (void)signal(SIGPIPE, SIG_IGN);
  WatchTerminalSize();
}

bool StopRequested() {
  return stopRequested != 0;
}

void ActOnStopRequest() {
  if (!stopRequested || Ending()) return;
  if (terminalGone) LetGoOfTerminal();
  endingOnStop = true;
  Halt(kStopExitCode);
}

void RequestStop(bool hungUp) {
  if (hungUp) terminalGone = 1;
  stopRequested = 1;
}

bool EndingOnStop() {
  return endingOnStop && Ending();
}

bool TerminalGone() {
  return terminalGone != 0;
}

void ResetStopRequest() {
  stopRequested = 0;
  terminalGone = 0;
  endingOnStop = false;
}

void WatchTerminalSize() {
  OpenWakePipe();
  Handle(SIGWINCH, OnResize);
}

bool TakeResizeNotice() {
  if (!resized) return false;
  resized = 0;
  return true;
}

int SignalWakeFd() {
  return wakePipe[0];
}

void DrainWakeFd() {
  if (wakePipe[0] < 0) return;
  char buf[64];
  while (read(wakePipe[0], buf, sizeof buf) > 0) {
  }
}

void SetEmergencyRestore(EmergencyRestore restore) {
  emergencyRestore = restore;
}

}  // namespace platform

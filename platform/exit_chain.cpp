#include "platform/exit_chain.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/console.h"

namespace platform {

namespace {
std::vector<std::function<void()>> procs;
int exitCode = 0;
ErrorLocation errorAddr;
bool ending = false;
// Set by a run-time error, cleared by a plain halt (as an exit procedure
// that handles the error ends the program with one).
bool runTimeError = false;

void DefaultTerminator(int code) {
  if (Console* c = CurrentConsole()) c->Release();
  if (runTimeError) {
    // The run-time system's own report, once the terminal is the shell's.
    char report[64];
    const int n = std::snprintf(report, sizeof report, "Runtime error %d at %04X:%04X.\n", code,
                                errorAddr.segment, errorAddr.offset);
    if (n > 0) {
      [[maybe_unused]] ssize_t written = write(STDERR_FILENO, report, static_cast<std::size_t>(n));
    }
  }
  std::exit(code);
}
Terminator terminator = DefaultTerminator;

[[noreturn]] void End() {
  // A handler that fails ends the program again; the chain then goes on
  // with the handlers not yet run, as the run-time system's did.
  ending = true;
  while (!procs.empty()) {
    auto proc = std::move(procs.back());
    procs.pop_back();
    proc();
  }
  ending = false;
  terminator(exitCode);
  std::exit(exitCode);  // a terminator must not return
}
}  // namespace

ErrorLocation LocationOf(const void* codeAddress) {
  Dl_info info{};
  auto addr = reinterpret_cast<std::uintptr_t>(codeAddress);
  if (dladdr(codeAddress, &info) && info.dli_fbase) {
    addr -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
  return {static_cast<std::uint16_t>((addr >> 16) & 0xFFFF),
          static_cast<std::uint16_t>(addr & 0xFFFF)};
}

void AddExitProc(std::function<void()> proc) {
  procs.push_back(std::move(proc));
}

int ExitCode() {
  return exitCode;
}
void SetExitCode(int code) {
  exitCode = code;
}
ErrorLocation ErrorAddr() {
  return errorAddr;
}
void SetErrorAddr(ErrorLocation where) {
  errorAddr = where;
}

void Halt(int code) {
  exitCode = code;
  errorAddr = {};
  runTimeError = false;
  End();
}

void RunError(int code) {
  RunErrorAt(code, LocationOf(__builtin_return_address(0)));
}

void RunErrorAt(int code, ErrorLocation where) {
  exitCode = code;
  errorAddr = where;
  runTimeError = true;
  End();
}

bool Ending() {
  return ending;
}

Terminator SetTerminator(Terminator t) {
  Terminator before = terminator;
  terminator = t ? t : DefaultTerminator;
  return before;
}

void ThrowProgramEnded(int code) {
  throw ProgramEnded{code};
}

void ResetExitChain() {
  procs.clear();
  exitCode = 0;
  errorAddr = {};
  ending = false;
  runTimeError = false;
}

}  // namespace platform

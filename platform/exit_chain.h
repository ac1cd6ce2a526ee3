// How a program ends, as the run-time system did it: exit procedures added
// in start-up order run last-added first, each once, and see the exit code
// and the failure location; one may end the program again with Halt (the
// fatal handler turns any abnormal end into a plain halt with 1), and the
// procedures not yet run then run. Then the terminal is given back, a
// run-time error that no procedure turned into a halt is reported on
// standard error ("Runtime error <code> at SSSS:OOOO."), and the process
// ends with the exit code.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Where a run-time fault happened: two 16-bit words, 0000:0000 when the
// program stopped itself with a code.
struct ErrorLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// The two words taken from a code address (its offset from the program's
// load address, so that the same fault gives the same location every run).
ErrorLocation LocationOf(const void* codeAddress);

// Adds proc to the chain; it runs once, before every proc added earlier.
// A proc added while the chain runs runs before the ones still waiting.
void AddExitProc(std::function<void()> proc);

// The code the process ends with. Exit procedures read it (0 for a normal
// end) and may change it; the last value set is the process's exit code.
int ExitCode();
void SetExitCode(int code);
// The failure location of a run-time error, 0000:0000 after Halt; exit
// procedures read it (the error log records it).
ErrorLocation ErrorAddr();
void SetErrorAddr(ErrorLocation where);

// Ends the program with `code`, location 0000:0000.
[[noreturn]] void Halt(int code);
// Ends the program with run-time error `code` at the caller's code address.
[[noreturn]] __attribute__((noinline)) void RunError(int code);
// The same with an explicit location (signal handlers).
[[noreturn]] void RunErrorAt(int code, ErrorLocation where);

// What happens after the chain has run: by default the console is released
// and the process exits with the code. Tests install one that throws, so a
// program run in-process returns to the test (see ProgramEnded).
using Terminator = void (*)(int exitCode);
Terminator SetTerminator(Terminator t);

// Thrown by the terminator that tests install.
struct ProgramEnded {
  int exitCode;
};
[[noreturn]] void ThrowProgramEnded(int exitCode);

// True while the exit procedures run (the program is already ending).
bool Ending();

// Forgets every exit procedure and resets code and location (between tests).
void ResetExitChain();

}  // namespace platform

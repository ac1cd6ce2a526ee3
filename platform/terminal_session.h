// The start of every interactive program: main hands its body to
// RunOnTerminal, which takes over the terminal, runs the body and ends the
// program through the exit chain.
//
//   int main(int argc, char** argv) { return platform::RunOnTerminal(argc, argv, Run); }
#pragma once

#include <functional>

namespace platform {

// Without a terminal on both standard input and output it writes
// "<programName>: needs a terminal (standard input and output must be a tty)"
// to standard error and returns 1, leaving everything alone; likewise, with
// the reason, when the terminal cannot be used (TERM unknown). Otherwise it
// installs the signal handling (signal_handling.h) and the terminal console
// (terminal_console.h), runs body and then Halt(0): it does not return. The
// program ends through Halt, RunError or a signal, its exit procedures run,
// and the terminal is given back as it was.
int RunOnTerminal(const char* programName, const std::function<void()>& body);

// The same, naming the program after the file name of argv[0].
int RunOnTerminal(int argc, char** argv, const std::function<void()>& body);

}  // namespace platform

// Signals as the run-time system's faults and as requests to stop.
//
// Fatal signals end the program through the exit chain as run-time errors,
// at the location of the faulting code (its offset in the program, as
// LocationOf gives it):
//   SIGFPE            200  division by zero
//   SIGSEGV, SIGBUS   216  general protection fault
//   SIGILL            216  (an invalid instruction; DOS had no number of its own)
//   SIGABRT           204  invalid pointer operation (the C library aborts on a
//                          corrupted heap; so do failed internal checks)
// A fault while the exit procedures run ends the program again, and the
// chain goes on with the procedures not yet run; a fault inside that, once
// more, gives the terminal back at once and ends the process with the exit
// code reached so far.
//
// SIGHUP, SIGTERM, SIGINT and SIGQUIT ask the program to stop: the request
// is noted in the handler and carried out at the next safe point (the
// console's waits for a key and its pauses, which a signal interrupts) as
// Halt(255), so that the exit procedures close the files; they can tell
// this end from a fault (EndingOnStop) and end in order. After a hang-up
// the terminal is gone: the standard streams that were terminals are put
// on the null device first, so nothing more is drawn on it or read from
// it. SIGPIPE is ignored, so a printer pipe that closes is an error code,
// not the end.
#pragma once

namespace platform {

// Installs the handlers above. Call before the terminal console is created
// (so that the terminal library leaves these signals to us).
void InstallSignalHandling();

constexpr int kStopExitCode = 255;

// At a safe point: if a stop was requested, ends the program with
// Halt(kStopExitCode) unless it is ending already.
void ActOnStopRequest();
bool StopRequested();
// A stop asked for outside a signal handler: the console whose terminal
// hung up (hungUp) asks as SIGHUP does.
void RequestStop(bool hungUp);
// True while the exit procedures run for a stop request.
bool EndingOnStop();
// True once the terminal hung up.
bool TerminalGone();
// Forgets a stop request (between tests).
void ResetStopRequest();

// The terminal's size changes (SIGWINCH) are watched from then on;
// TakeResizeNotice is true once after each change.
void WatchTerminalSize();
bool TakeResizeNotice();

// A descriptor that becomes readable when a handler above has run (-1
// before anything is installed): waits poll it beside their own, so that a
// signal arriving just before the wait still ends it. DrainWakeFd empties it.
int SignalWakeFd();
void DrainWakeFd();

// Puts the terminal back at once, from any context (signal handlers
// included): the console registers how; nothing when no console is active.
using EmergencyRestore = void (*)();
void SetEmergencyRestore(EmergencyRestore restore);

}  // namespace platform

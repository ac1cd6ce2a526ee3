// Going resident and leaving again. On this system the resident copy of a
// program is the host of the user's terminal session (terminal_host.h): at
// the end of its start-up it runs the user's shell inside a session it
// hosts, and it ends when that shell ends.
#pragma once

namespace chime::kit {

// The resident part's limits. Nothing outside them is kept on DOS; here
// the resident memory is only the image, so there is nothing to release.
void SetResidentLimits(const void* endOfCode, const void* firstVariable);

// True when standard input and output are terminals, so that a session
// can be hosted.
bool CanHostSession();

// At the end of start-up the program stays resident (FinishStartup). The
// task stack is what the timer task ran on under DOS.
void KeepResident(void* taskStack, unsigned stackSize);

// Ends start-up: after KeepResident, hosts the session until its shell
// ends and releases the resident memory if it is still held; returns the
// exit code, 0, or 1 when the session could not start.
int FinishStartup();

// True when every hook of the resident copy is still first in its chain.
bool CanUnload();
// Removes the hooks, wipes the signature and releases the resident memory
// now; the timer task does not run again. The session goes on without it.
void RequestUnload();

// The Compaq display flag; a terminal is never one.
bool CompaqDisplay();

}  // namespace chime::kit

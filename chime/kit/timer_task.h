// The timer task: one routine that runs on the PC's timer ticks (18.2 a
// second) when it was scheduled, never while the kit is busy. In the
// resident copy the host runs it between relaying bytes; it sleeps until
// the task is due instead of counting every tick.
#pragma once

#include <cstdint>

namespace chime::kit {

constexpr double kTicksPerSecond = 1193180.0 / 65536.0;

using TimerTask = void (*)();

// Installs task as the resident copy's timer task (its hook on the timer
// vector counts for CanUnload). The stack size and kit-busy mask are what
// the task was given on DOS; here it runs on the host's own stack and the
// host is never busy when it starts it. False without a resident copy.
bool InstallTimerTask(TimerTask task, unsigned stackSize, unsigned busyMask);

// The task runs once, that many ticks from now.
void ScheduleTask(std::uint32_t ticks);

// 0 when DOS may be called now. DOS services here are the host's own and
// always free, so the answer is always 0 at once.
int WaitForDos(unsigned limitTicks);

// Timer ticks since the program started.
std::uint32_t TickCount();

namespace detail {
// Milliseconds until the task is due (0 when it is), -1 when none is due.
int TaskTimeoutMs();
// Runs the task when it is due.
void RunDueTask();
// The task is not run again.
void StopTask();
}  // namespace detail

}  // namespace chime::kit

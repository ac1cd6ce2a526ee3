/*
 * Holds one task and one due tick, counted on a steady clock from program start. ScheduleTask arms
 * a single run, and a later call replaces the due tick. The host's loop sleeps for TaskTimeoutMs,
 * then calls RunDueTask. Nothing falls due until InstallTimerTask has stored a task.
 */
#include "chime/kit/timer_task.h"

#include <chrono>

#include "chime/kit/interrupt_vectors.h"

namespace chime::kit {

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point start = Clock::now();

// The timer vector hook's offset; no program calls through it.
constexpr std::uint16_t kTimerHookOffset = 0x0008;

TimerTask task = nullptr;
bool scheduled = false;
std::uint32_t dueTick = 0;

Clock::time_point TickTime(std::uint32_t tick) {
  // Goes through double because a tick is not a whole number of nanoseconds: 18 ticks come to
  // about 989 ms.
  auto ns = static_cast<std::int64_t>(static_cast<double>(tick) * 1e9 / kTicksPerSecond);
  return start + std::chrono::nanoseconds(ns);
}

}  // namespace

bool InstallTimerTask(TimerTask t, unsigned, unsigned) {
  if (!SetVector(kTimerVector, kTimerHookOffset)) return false;
  task = t;
  return true;
}

std::uint32_t TickCount() {
  double s = std::chrono::duration<double>(Clock::now() - start).count();
  return static_cast<std::uint32_t>(s * kTicksPerSecond);
}

void ScheduleTask(std::uint32_t ticks) {
  dueTick = TickCount() + ticks;
  scheduled = true;
}

int WaitForDos(unsigned) {
  return 0;
}

int detail::TaskTimeoutMs() {
  if (!task || !scheduled) return -1;
  auto left = TickTime(dueTick) - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // Rounded up, so that the host does not wake just before the tick.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void detail::RunDueTask() {
  if (!task || !scheduled || TaskTimeoutMs() != 0) return;
  // Cleared before the call, so that the task can schedule its own next run.
  scheduled = false;
  task();
}

void detail::StopTask() {
  task = nullptr;
  scheduled = false;
}

}  // namespace chime::kit

/*
 * Runs in two roles: a call with -R leaves a removal request in the resident copy, and any other
 * call installs a copy if none is found. Install sets up the table in resident memory, then hooks
 * the keyboard vector and starts a timer task. From then on AlarmTick does the work and
 * reschedules itself: it honours a removal request, counts down, or has CheckTable pass due alarms
 * to ShowAlarm. CheckCountdown links these steps; setting it to 0 asks for a check at the next run
 * that can make one.
 */
#include "chime/chimebox.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "chime/alarm_table.h"
#include "chime/keyboard_hook.h"
#include "chime/kit/clock_record.h"
#include "chime/kit/console_output.h"
#include "chime/kit/far_memory.h"
#include "chime/kit/interrupt_vectors.h"
#include "chime/kit/key_input.h"
#include "chime/kit/popup_screen.h"
#include "chime/kit/resident_copy.h"
#include "chime/kit/resident_program.h"
#include "chime/kit/text_routines.h"
#include "chime/kit/timer_task.h"
#include "chime/kit/tone.h"
#include "chime/kit/video_state.h"
#include "chime/resident_layout.h"

namespace chime {

namespace {

constexpr std::uint32_t kTaskTicks = 15;
// A check sets the countdown to 6, the next six runs use it up and the seventh checks again: 7 x
// 15 = 105 ticks between checks when no run is put off.
constexpr std::uint16_t kRunsBetweenChecks = 6;
constexpr int kPopupRow = 22;
constexpr int kPromptColumn = 32;
constexpr const char kPromptText[] = " Press any key ";

// Resident data.
AlarmTable* table = nullptr;
std::uint8_t* removeRequest = nullptr;
kit::FarAddress PreviousKeyboardHandler;
std::uint16_t CheckCountdown = 0;
std::uint8_t PopupSave[80 * 3 * 2];
std::uint8_t TaskStack[300];

void TwoToneSignal() {
  kit::Tone(1000, 300);
  kit::Pause(150);
  kit::Tone(1500, 300);
}

bool IsDue(AlarmSeconds dueTime) {
  kit::ClockRecord clock;
  kit::ReadClock(clock);
  // The kit starts with 5 hours here, which would make alarms due five hours early; the table
  // holds plain local time.
  kit::ZoneHours = 0;
  return dueTime <= static_cast<AlarmSeconds>(kit::ClockToSeconds(clock));
}

bool TextMode(std::uint8_t mode) {
  return mode == 2 || mode == 3 || mode == 7;
}

// Shows the alarm of slot until a key; false when the terminal became too
// small for it meanwhile (the pop-up is then gone, and the alarm waits for
// a text screen as one that comes due on a small screen does).
bool ShowAlarm(int slot, std::uint8_t boxAttr, std::uint8_t messageAttr, std::uint8_t promptAttr) {
  // A writer may have left the text without its NUL; the copy has one.
  char message[kMessageLength + 2] = {};
  std::memcpy(message, table->Slots[slot].Message, kMessageLength + 1);
  int length = static_cast<int>(std::strlen(message));

  kit::HideCursor();
  kit::SaveBlock(kPopupRow, 0, 3, 80, PopupSave);
  // Each pass draws the box anew, since a resize before or during the wait wipes it; the signal
  // sounds in the first pass only.
  for (bool signalled = false;;) {
    kit::DrawBox(kPopupRow, 0, 3, 80, boxAttr);
    kit::FillBlock(kPopupRow + 1, 1, 1, 78, ' ', messageAttr);
    // Centres the text: 60 characters start at column 10, 11 characters at column 34.
    kit::WriteText(kPopupRow + 1, (80 - length) / 2, message, messageAttr);
    kit::WriteText(kPopupRow + 2, kPromptColumn, kPromptText, promptAttr);
    if (!signalled) TwoToneSignal();
    signalled = true;
    if (!kit::ScreenResized()) {
      kit::WaitForKey();
      if (!kit::ScreenResized()) break;
    }
    // The screen has been redrawn at its new size without the pop-up.
    if (!TextMode(kit::ReadVideoState().Mode)) {
      // PopupSave holds cells of the screen before the resize, so they are not put back.
      kit::RestoreCursor();
      CheckCountdown = 0;  // shown again at the next run that finds a text screen
      return false;
    }
  }
  kit::ReadKey();
  kit::RestoreBlock(kPopupRow, 0, 3, 80, PopupSave);
  kit::RestoreCursor();
  return true;
}

void CheckTable() {
  kit::VideoState video = kit::ReadVideoState();
  bool plain = video.Mode == 2 || video.Mode == 7 || kit::CompaqDisplay();
  AlarmCheck check{IsDue, TextMode(video.Mode),
                   [plain](int slot) {
                     return plain ? ShowAlarm(slot, 0x70, 0x70, 0x70)
                                  : ShowAlarm(slot, 0x71, 0x71, 0x74);
                   },
                   TwoToneSignal};
  CheckAlarms(*table, check);
}

void AlarmTick() {
  // A taken table or an unsuccessful wait for DOS puts the work off; the zero lets the next run
  // check without counting down first.
  if (TableBusy(*table) || kit::WaitForDos(15) != 0) {
    CheckCountdown = 0;
  } else if ((removeRequest[0] | removeRequest[1]) != 0 && kit::CanUnload()) {
    kit::RequestUnload();
    // No further run is scheduled on this path, so AlarmTick does not come back to these pointers.
    table = nullptr;
    removeRequest = nullptr;
    return;
  } else if (CheckCountdown > 0) {
    --CheckCountdown;
  } else {
    // Set before the check, because ShowAlarm may put it back to 0 and that must last.
    CheckCountdown = kRunsBetweenChecks;
    CheckTable();
  }
  kit::ScheduleTask(kTaskTicks);
}

int Install() {
  if (!kit::CanHostSession()) {
    // Said on standard error: standard output may be what is not a terminal.
    write(STDERR_FILENO, kNoTerminalText, std::strlen(kNoTerminalText));
    return 1;
  }
  std::uint16_t segment = 0;
  std::uint8_t* image = nullptr;
  switch (kit::MakeResidentMemory(kChimeboxSignature, segment, image)) {
    case kit::ResidentMemory::kPresent:
      kit::ConsolePrint("%s", kAlreadyPresentText);
      kit::ConsolePrint("%s", kHowToUnloadText);
      return 1;
    case kit::ResidentMemory::kFailed:
      kit::ConsolePrint("%s", kNoMemoryText);
      return 1;
    case kit::ResidentMemory::kMade:
      break;
  }
  table = reinterpret_cast<AlarmTable*>(image + TableOffset);
  removeRequest = image + kRemoveRequestOffset;
  // Done before the hook and the timer task are in place, so that neither meets an unset table.
  InitialiseTable(*table);

  kit::SetResidentLimits(nullptr, nullptr);
  kit::KeepResident(TaskStack, sizeof TaskStack);
  DefineKeyboardHook();
  PreviousKeyboardHandler = kit::GetVector(kit::kKeyboardVector);
  if (!kit::SetVector(kit::kKeyboardVector, kKeyboardHookOffset) ||
      !kit::InstallTimerTask(AlarmTick, sizeof TaskStack, 1)) {
    kit::RequestUnload();
    kit::ConsolePrint("%s", kNoMemoryText);
    return 1;
  }
  kit::ScheduleTask(kTaskTicks);
  kit::ConsolePrint("%s", kInstalledText);
  return kit::FinishStartup();
}

}  // namespace

int RunChimebox(std::string commandLine) {
  kit::ResidentCopy resident;
  bool found = kit::FindResidentCopy(kChimeboxSignature, resident) != 0;
  kit::UpperText(commandLine.data());
  if (kit::FindPair(commandLine.c_str(), "-R") >= 0) {
    if (!found) {
      kit::ConsolePrint("%s", kNotLoadedText);
      return 2;
    }
    // AlarmTick in the resident copy finds this word at a later run and unloads there once the kit
    // allows it.
    kit::FarStoreWord(resident.CodeSegment, kRemoveRequestOffset, 1);
    kit::ConsolePrint("%s", kRemovedText);
    return 0;
  }
  if (found) {
    kit::ConsolePrint("%s", kAlreadyPresentText);
    kit::ConsolePrint("%s", kHowToUnloadText);
    return 1;
  }
  return Install();
}

}  // namespace chime

// qbxsetup demo-reminders: a few reminders for a demo user, dated relative
// to today, so that the main menu has some to show on any day: one without
// a date (due at every sign-on), two due now and two that are not yet due.
#pragma once

#include <string>

namespace qbxsetup {

extern const char* const kDemoRemindersHelp;

// Writes REM30.DAT into the directory of the active user called name, in
// the reminder program's order. An existing REM30.DAT is never replaced.
bool WriteDemoReminders(const std::string& suite, const std::string& name, std::string& error);

}  // namespace qbxsetup

/*
 * Builds a table of sample reminders and writes it as one user's reminder file. WriteDemoReminders
 * reads the suite, looks the user up, and stops if the file is already there; then it fills the
 * table from kDemo, with DateIn turning day offsets into dates, and writes it in one piece. The
 * suite has to be read before common::DataPath is used for the user file and the directory.
 */
#include "tools/qbxsetup/demo_reminders.h"

#include <chrono>
#include <vector>

#include "common/dates.h"
#include "common/reminder_record.h"
#include "common/safe_file.h"
#include "common/settings.h"
#include "common/text_utils.h"
#include "common/user_file.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "reminder/reminder_order.h"
#include "tools/qbxsetup/suite_files.h"

namespace qbxsetup {

const char* const kDemoRemindersHelp =
    "Usage: qbxsetup demo-reminders NAME [--suite DIR]\n"
    "Writes a few reminders for user NAME, dated from today: one without a\n"
    "date, two due now and two due later, so that the main menu shows some\n"
    "after sign-on on any day. An existing REM30.DAT is left alone.\n";

namespace {

using namespace std::chrono;

struct DemoReminder {
  int inDays;  // from today; -1 for none
  const char* time;
  const char* code;
  const char* message;
};

constexpr DemoReminder kDemo[] = {
    {-1, "", "0999", "Welcome! F1 shows help on every screen"},
    {0, "10:30", "0000", "Call the printer about the new letterheads"},
    {2, "", "0007", "Team meeting: bring the quarterly figures"},
    {20, "09:00", "0003", "Renew the office insurance"},
    {45, "", "0010", "Book the summer holiday"},
};

// Adds the days on the serial day count, so month and year ends carry over by themselves: 31
// January and 2 days give 2 February.
std::string DateIn(int inDays) {
  const platform::LocalTime now = platform::HostNow();
  const year_month_day day{
      sys_days{year_month_day{year{now.year}, month{now.month}, std::chrono::day{now.day}}} +
      days{inDays}};
  return common::FormatDate(static_cast<int>(static_cast<unsigned>(day.day())),
                            static_cast<int>(static_cast<unsigned>(day.month())),
                            static_cast<int>(day.year()));
}

}  // namespace

bool WriteDemoReminders(const std::string& suite, const std::string& name, std::string& error) {
  if (!ReadSuite(suite, error)) return false;
  std::vector<common::UserRecord> users;
  common::ReadUserFile(common::UserFilePath(common::DataPath), users);
  // Points into users, which must therefore neither grow nor go away while user is in use.
  const common::UserRecord* user = nullptr;
  for (const common::UserRecord& u : users) {
    if (common::UserMatches(u, name)) {
      user = &u;
      break;
    }
  }
  if (user == nullptr) {
    error = "no user named " + name + " may sign on";
    return false;
  }
  const std::string dir = common::UserDirPath(common::DataPath, user->UserNumber.Get());
  const std::string file = dir + "\\" + std::string(common::kReminderFileName);
  std::uint8_t attribute = 0;
  // A readable attribute means the file exists; this test stands before anything is made or
  // written.
  if (platform::DosGetAttributes(file, attribute) == platform::kDosOk) {
    error = file + " exists; it is left as it is";
    return false;
  }
  common::ReminderTable table;
  // The whole table goes to disk, so the slots that no reminder takes must be cleared ones.
  table.fill(common::ClearedSlot());
  // InsertReminder finds the place of each slot, so kDemo need not be sorted. A negative inDays
  // gives an empty date.
  for (const DemoReminder& r : kDemo) {
    reminder::InsertReminder(
        table, common::MakeSlot(r.message, r.inDays < 0 ? "" : DateIn(r.inDays), r.time, r.code));
  }
  int code = 0;
  bool made = true;
  common::MakePath(dir, code, made);
  // The file is the memory image of the table: a change to the layout of ReminderTable changes the
  // file format.
  code = common::TryWriteWholeFile(file, &table, sizeof table);
  if (code != 0) {
    error = "cannot write " + file + " (DOS error " + std::to_string(code) + ")";
    return false;
  }
  return true;
}

}  // namespace qbxsetup

/*
 * Turns one user's stored reminders into calendar text. RemindersCommand checks the options, loads
 * the suite settings, settles the user number, reads the fixed-size slot table, has RemindersOf
 * turn its slots into ReminderOut values, and hands those to one of the two writers. The settings
 * must be loaded first, because both the user file and the user's directory are found through
 * common::DataPath. RemindersOf is also where messages pass from code page 437 to UTF-8 and where
 * bad dates and times are dropped, so the writers work on checked values. Output is written last,
 * when nothing before it can fail any more.
 */
#include "tools/qbxsetup/reminders_out.h"

#include <libical/ical.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

#include "common/dates.h"
#include "common/settings.h"
#include "common/user_file.h"
#include "common/user_number.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "tools/qbxsetup/command_parse.h"
#include "tools/qbxsetup/output_file.h"
#include "tools/qbxsetup/suite_files.h"

namespace qbxsetup {

const char* const kRemindersHelp =
    "Usage: qbxsetup reminders --format ics|remind [--user NAME | --userno N] [-o FILE]\n"
    "Writes a user's reminders (REM30.DAT in the user's directory) for other\n"
    "calendar programs. A reminder with a date and a time becomes an event at\n"
    "that local time, with a date only an all-day event, without a date a\n"
    "to-do (remind: a reminder of every day); its days of warning become an\n"
    "alarm that many days before (remind: the delta +N).\n"
    "\n"
    "  --format ics     iCalendar (RFC 5545), for calcurse, Thunderbird, phones\n"
    "  --format remind  a script for remind\n"
    "  --user NAME      the user called NAME in the user file\n"
    "  --userno N       the user with number N (default: QBXUSERNO)\n"
    "  -o FILE          write FILE (replaced whole); - or no -o: standard output\n"
    "  --suite DIR      the suite whose GEN30.DAT gives the data directory\n"
    "                   (default: the current directory)\n";

namespace {

constexpr const char* kProductId = "-//The Quillbox//Reminders 3.1//EN";
// Part of each UID: with another value, calendar programs would take reminders they already hold
// for new ones.
constexpr const char* kUidDomain = "@reminders.quillbox";
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An empty string is not a number, so a blank code gives no warning rather than a warning of 0
// days.
bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Expects a string that has passed Digits, since nothing is checked here; "07" gives 7.
int Number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// FNV-1a, 64 bits: a UID that stays the same for the same reminder.
std::uint64_t Fnv(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string TwoDigits(int n) {
  char text[8];
  (void)std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Freeing a component frees those added to it, so the calendar alone needs an owner.
struct IcalFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// No zone is set, which makes the time a floating one. Without an hour it starts from the null
// date, whose date flag makes libical write a DATE value, the mark of an all-day event.
icaltimetype FloatingTime(const ReminderOut& r) {
  icaltimetype t = r.hour < 0 ? icaltime_null_date() : icaltime_null_time();
  t.year = r.year;
  t.month = r.month;
  t.day = r.day;
  if (r.hour >= 0) {
    t.hour = r.hour;
    t.minute = r.minute;
  }
  return t;
}

// The alarm returned belongs to the caller, who passes it on by adding it to an event.
icalcomponent* AlarmOf(const ReminderOut& r) {
  icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
  icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
  icaltriggertype trigger{};
  // A null time tells libical to write the duration, so the trigger counts from the event's start
  // and is no fixed moment.
  trigger.time = icaltime_null_time();
  trigger.duration = icaldurationtype_null_duration();
  // The sign is set apart from the count: 3 days of warning give -P3D, while 0 stays an unsigned
  // zero duration, at the start itself.
  trigger.duration.is_neg = r.warningDays > 0 ? 1 : 0;
  trigger.duration.days = static_cast<unsigned>(r.warningDays);
  icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
  icalcomponent_add_property(alarm, icalproperty_new_description(r.message.c_str()));
  return alarm;
}

// At most one of the two is set, as RemindersCommand refuses both; with neither, the number comes
// from ReadUserNumber.
struct UserChoice {
  std::optional<std::string> name;
  std::optional<int> number;
};

// The user's number, from the user file for a name.
bool UserNumberFor(const UserChoice& user, int& number, std::string& error) {
  // A number is taken as given and not looked up in the user file.
  if (user.number) {
    number = *user.number;
    return true;
  }
  if (!user.name) {
    number = common::ReadUserNumber();
    return true;
  }
  std::vector<common::UserRecord> users;
  common::ReadUserFile(common::UserFilePath(common::DataPath), users);
  for (const common::UserRecord& u : users) {
    // The name from the command line is UTF-8 and is turned into code page 437 for the comparison;
    // the first matching record wins.
    if (common::UserMatches(u, platform::Utf8ToCp437(*user.name))) {
      number = u.UserNumber.Get();
      return true;
    }
  }
  error = "no user named " + *user.name + " may sign on";
  return false;
}

// Reads the reminder file whole; a missing one is an empty list. stamp is
// the file's time (0 for none).
bool ReadReminderFile(const std::string& file, common::ReminderTable& table, std::int64_t& stamp,
                      bool& missing, std::string& error) {
  // Cleared first, so that a missing file leaves a table in which RemindersOf finds no reminder.
  table.fill(common::ClearedSlot());
  platform::DosFindData found;
  missing = platform::DosFindFirst(file, 0, found) != platform::kDosOk;
  if (missing) return true;
  std::tm local{};
  // A DOS date packs years since 1980, month and day into 7, 4 and 5 bits, while tm_year counts
  // from 1900 and tm_mon from 0. 15457 gives 30 + 80 = 110, month 3 - 1 = 2 and day 1: 1 March
  // 2010.
  local.tm_year = (found.date >> 9) + 80;
  local.tm_mon = ((found.date >> 5) & 15) - 1;
  local.tm_mday = found.date & 31;
  local.tm_hour = found.time >> 11;
  local.tm_min = (found.time >> 5) & 63;
  // DOS keeps seconds in steps of two.
  local.tm_sec = (found.time & 31) * 2;
  // Lets mktime work out whether summer time held at that moment.
  local.tm_isdst = -1;
  stamp = static_cast<std::int64_t>(std::mktime(&local));
  if (stamp < 0) stamp = 0;

  platform::DosHandle h = -1;
  if (int code = platform::DosOpen(file, platform::kDosReadOnly | platform::kDosDenyNone, h)) {
    error = "cannot open " + file + " (DOS error " + std::to_string(code) + ")";
    return false;
  }
  std::uint32_t done = 0;
  const int code = platform::DosRead(h, table.data(), sizeof table, done);
  // Closed before the result is looked at, so the failure path needs no close of its own.
  platform::DosClose(h);
  // A short read counts as a failure too, and the table is cleared again so that no half-filled
  // slots reach the caller.
  if (code != 0 || done != sizeof table) {
    table.fill(common::ClearedSlot());
    error = code != 0 ? "cannot read " + file + " (DOS error " + std::to_string(code) + ")"
                      : file + " is not a reminder file (" + std::to_string(done) + " bytes, not " +
                            std::to_string(sizeof table) + ")";
    return false;
  }
  return true;
}

}  // namespace

std::vector<ReminderOut> RemindersOf(const common::ReminderTable& table, int userNumber,
                                     std::vector<std::string>& problems) {
  std::vector<ReminderOut> out;
  std::map<std::string, int> seen;
  for (int i = 0; i < common::kMaxReminders; ++i) {
    const common::ReminderSlot& slot = table[i];
    const std::string message = slot.Message.str();
    // The slots in use lie together at the front: the first empty message ends the list, and later
    // slots are not looked at.
    if (message.empty()) break;
    ReminderOut r;
    r.message = platform::Cp437ToUtf8(message);
    const std::string where = "reminder " + std::to_string(i + 1);
    const std::string date = slot.Date.str();
    if (!date.empty()) {
      const std::string shown = common::ShownDate(slot);
      // Day, month and year are taken from places 0, 3 and 6, whatever the separators are. The
      // size is tested first, as substr needs it.
      const bool digits = shown.size() == 8 && Digits(shown.substr(0, 2)) &&
                          Digits(shown.substr(3, 2)) && Digits(shown.substr(6, 2));
      if (digits) {
        const int yy = Number(shown.substr(6, 2));
        // Two-digit years turn at 80: 79 is 2079, 80 is 1980.
        r.year = yy < 80 ? 2000 + yy : 1900 + yy;
        r.month = Number(shown.substr(3, 2));
        r.day = Number(shown.substr(0, 2));
      }
      if (!digits || r.month < 1 || r.month > 12 || r.day < 1 ||
          r.day > common::DaysInMonth(r.month, r.year)) {
        problems.push_back(where + ": " + platform::Cp437ToUtf8(date) +
                           " is no date; written without one");
        // All three go back to 0, because the writers tell an undated reminder by year 0.
        r.year = r.month = r.day = 0;
      }
    }
    const std::string time = slot.Time.str();
    if (!time.empty()) {
      // The size test must stay first, since the index and the substrings after it rely on five
      // characters. On a failure the hour stays -1, meaning no time.
      const bool ok = time.size() == 5 && time[2] == ':' && Digits(time.substr(0, 2)) &&
                      Digits(time.substr(3, 2)) && Number(time.substr(0, 2)) < 24 &&
                      Number(time.substr(3, 2)) < 60;
      if (ok) {
        r.hour = Number(time.substr(0, 2));
        r.minute = Number(time.substr(3, 2));
      } else {
        problems.push_back(where + ": " + platform::Cp437ToUtf8(time) +
                           " is no time; written without one");
      }
    }
    const std::string code = slot.Code.str();
    r.warning = Digits(code);
    if (r.warning) r.warningDays = Number(code);
    // The NUL bytes keep neighbouring fields apart, so that user 1 with "23" differs from user 12
    // with "3". The key uses the stored bytes, even of a rejected date; changing its make-up
    // changes the UIDs.
    const std::string key = std::to_string(userNumber) + '\0' + date + '\0' + time + '\0' + message;
    char hex[17];
    (void)std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv(key)));
    r.uid = "U" + std::to_string(userNumber) + "-" + hex;
    // The same reminder twice keeps two UIDs.
    if (const int n = ++seen[r.uid]; n > 1) r.uid += "-" + std::to_string(n);
    // Added after the count, so the number of a repeat stands before the "@": a second copy ends
    // in "-2" and then the domain.
    r.uid += kUidDomain;
    out.push_back(std::move(r));
  }
  return out;
}

std::string RemindersAsIcs(const std::vector<ReminderOut>& reminders, std::int64_t stamp) {
  std::unique_ptr<icalcomponent, IcalFree> cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(cal.get(), icalproperty_new_prodid(kProductId));
  // One UTC stamp serves all entries; taking the current time instead would make two runs over the
  // same file differ.
  const icaltimetype dtstamp =
      icaltime_from_timet_with_zone(static_cast<time_t>(stamp), 0, icaltimezone_get_utc_timezone());
  for (const ReminderOut& r : reminders) {
    const bool dated = r.year != 0;
    // A to-do gets no start, so the time of an undated reminder does not appear in iCalendar,
    // though the remind script keeps it.
    icalcomponent* c = icalcomponent_new(dated ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT);
    icalcomponent_add_property(c, icalproperty_new_uid(r.uid.c_str()));
    icalcomponent_add_property(c, icalproperty_new_dtstamp(dtstamp));
    if (dated) icalcomponent_add_property(c, icalproperty_new_dtstart(FloatingTime(r)));
    icalcomponent_add_property(c, icalproperty_new_summary(r.message.c_str()));
    // An alarm needs a start to count back from.
    if (dated && r.warning) icalcomponent_add_component(c, AlarmOf(r));
    // From here the calendar owns c, which must not be freed separately.
    icalcomponent_add_component(cal.get(), c);
  }
  // The _r form returns a buffer the caller has to free, hence the copy before the release.
  char* text = icalcomponent_as_ical_string_r(cal.get());
  std::string out(text);
  icalmemory_free_buffer(text);
  return out;
}

// Works byte by byte, which UTF-8 allows: the bytes of its longer characters never equal "%", "["
// or a backslash.
std::string RemindText(const std::string& message) {
  std::string out;
  for (char c : message) {
    if (c == '%') {
      out += "%%";
    } else if (c == '[') {
      // "[" opens an expression in remind, so it is written as an expression whose value is the
      // string "[".
      out += "[\"[\"]";
    } else {
      out += c;
    }
  }
  // A backslash at the end would join the next line to this one.
  if (!out.empty() && out.back() == '\\') out += "[\"\"]";
  return out;
}

// A full line reads "REM 7 Mar 2026 +3 AT 09:30 MSG Call Ann". Without a date the delta is left
// out as well. The month index relies on RemindersOf, which lets a nonzero year through only with
// a month from 1 to 12.
std::string RemindersAsRemind(const std::vector<ReminderOut>& reminders) {
  std::string out = "# Reminders of The Quillbox\n";
  for (const ReminderOut& r : reminders) {
    std::string line = "REM";
    if (r.year != 0) {
      line +=
          " " + std::to_string(r.day) + " " + kMonths[r.month - 1] + " " + std::to_string(r.year);
      if (r.warning) line += " +" + std::to_string(r.warningDays);
    }
    if (r.hour >= 0) line += " AT " + TwoDigits(r.hour) + ":" + TwoDigits(r.minute);
    line += " MSG " + RemindText(r.message) + "\n";
    out += line;
  }
  return out;
}

int RemindersCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments a;
  int code = 0;
  const OptionSpec spec{{}, {"format", "user", "userno", "output", "suite"}};
  // On false the parser has already settled the exit code.
  if (!ParseCommand(args, spec, kRemindersHelp, "reminders", a, code, out, err)) return code;
  if (!a.words.empty()) return CommandUsage("reminders takes no arguments", "reminders", err);
  const std::optional<std::string> format = a.Value("format");
  if (!format) return CommandUsage("reminders needs --format ics or remind", "reminders", err);
  if (*format != "ics" && *format != "remind") {
    return CommandUsage("--format is ics or remind, not " + *format, "reminders", err);
  }
  UserChoice user;
  user.name = a.Value("user");
  if (const std::optional<std::string> n = a.Value("userno")) {
    // The length is tested before the value, so Number cannot overflow: "007" is user 7, "0255" is
    // refused.
    if (!Digits(*n) || n->size() > 3 || Number(*n) > common::kMaxUserNumber) {
      return CommandUsage("--userno is a number from 0 to 255, not " + *n, "reminders", err);
    }
    user.number = Number(*n);
  }
  if (user.name && user.number) {
    return CommandUsage("--user and --userno exclude each other", "reminders", err);
  }
  std::string error;
  if (!ReadSuite(a.Value("suite").value_or("."), error)) return CommandFailure(error, err);
  int number = 0;
  if (!UserNumberFor(user, number, error)) return CommandFailure(error, err);
  const std::string file =
      common::UserDirPath(common::DataPath, number) + "\\" + std::string(common::kReminderFileName);
  common::ReminderTable table;
  std::int64_t stamp = 0;
  bool missing = false;
  if (!ReadReminderFile(file, table, stamp, missing, error)) return CommandFailure(error, err);
  // Not a failure: an empty calendar or script is still written and the exit code is 0. Notes like
  // this go to err, as out may carry the calendar itself.
  if (missing) err << "qbxsetup: " << file << " does not exist: no reminders\n";
  std::vector<std::string> problems;
  const std::vector<ReminderOut> reminders = RemindersOf(table, number, problems);
  for (const std::string& p : problems) err << "qbxsetup: " << p << '\n';
  const std::string text =
      *format == "ics" ? RemindersAsIcs(reminders, stamp) : RemindersAsRemind(reminders);
  const std::string output = a.Value("output").value_or("-");
  if (!WriteOutput(output, text, out, error)) return CommandFailure(error, err);
  // The count is left out for standard output, where it would end up inside the calendar text.
  if (output != "-") out << reminders.size() << " reminders written to " << output << '\n';
  return 0;
}

}  // namespace qbxsetup

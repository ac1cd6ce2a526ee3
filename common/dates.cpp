#include "common/dates.h"

#include <array>
#include <cstdint>
#include <optional>

#include "common/message_line.h"
#include "platform/clock.h"

namespace common {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "June", "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// Parts of a typed date or time are at most this long.
constexpr std::size_t kMaxPart = 8;

bool IsDateSeparator(char c) {
  return c == '/' || c == '-' || c == '.';
}

// A decimal integer with an optional sign and nothing else, as the typed
// parts are converted; nothing for an empty part, other characters or a
// value beyond 32 bits.
std::optional<std::int64_t> ToNumber(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > 0xFFFFFFFFLL) return std::nullopt;
  }
  return negative ? -v : v;
}

// Numbers are compared unsigned, so a negative one counts as very large.
std::uint32_t Unsigned(std::int64_t v) {
  return static_cast<std::uint32_t>(v);
}

// 1-based slice of s, clipped to its end: a slice starting beyond the end
// is empty.
std::string_view Slice(std::string_view s, std::size_t from, std::size_t to) {
  if (from > s.size() || to < from) return {};
  return s.substr(from - 1, std::min(to, s.size()) - from + 1);
}

// The part starting at 1-based `from`: its first character always belongs
// to it; it ends before the next separator or after kMaxPart characters.
// Returns the part and the position of the character that ended it.
std::string_view DatePart(std::string_view s, std::size_t from, std::size_t& end) {
  end = from + 1;
  while (end < from + kMaxPart && end <= s.size() && !IsDateSeparator(s[end - 1])) ++end;
  return Slice(s, from, end - 1);
}

std::string TwoDigits(std::int64_t v) {
  std::string t = std::to_string(v);
  return v >= 0 && v < 10 ? "0" + t : t;
}

}  // namespace

int DaysInMonth(int month, int year) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return year % 4 == 0 ? 29 : 28;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    default:
      return 0;
  }
}

int DayOfWeek(int year, int month, int day) {
  // Zeller's congruence: the year counted from March, so that the leap day
  // ends it.
  int m = month - 2;
  int y = year;
  if (month <= 2) {
    m = month + 10;
    y = year - 1;
  }
  int c = y / 100;
  int yc = y % 100;
  int w = (day + (13 * m - 1) / 5 + yc + yc / 4 + c / 4 - 2 * c) % 7;
  if (w < 0) w += 7;
  return w == 0 ? 7 : w;
}

int ShortYear(int year) {
  if (year >= 2000) return year - 2000;
  if (year >= 1900) return year - 1900;
  return year;
}

std::string FormatDate(int day, int month, int year) {
  return TwoDigits(day) + "/" + TwoDigits(month) + "/" + TwoDigits(ShortYear(year));
}

void CheckDate(bool noPast, bool& ok, std::string& s, std::string& yearS, std::string& monthS,
               std::string& dayS) {
  ok = true;
  std::size_t daySep = 0;
  std::size_t monthSep = 0;
  std::string_view dayPart = DatePart(s, 1, daySep);
  std::string_view monthPart = DatePart(s, daySep + 1, monthSep);
  std::string_view yearPart = Slice(s, monthSep + 1, monthSep + kMaxPart);

  auto refuse = [&ok](std::string_view message) {
    ok = false;
    ShowError(message, true);
  };
  auto day = ToNumber(dayPart);
  auto month = ToNumber(monthPart);
  auto year = ToNumber(yearPart);
  if (!day || !month || !year) return refuse(kIncorrectDateEntry);

  if (noPast) {
    platform::LocalTime today = platform::Now();
    std::uint32_t y = Unsigned(*year), ty = Unsigned(ShortYear(today.year));
    std::uint32_t m = Unsigned(*month), d = Unsigned(*day);
    bool past = y < ty || (y == ty && (m < today.month || (m == today.month && d < today.day)));
    if (past) return refuse(kOldDateEntered);
  }

  // A negative year has no dd/mm/yy form; it is refused like a wrong day.
  // Only the year's remainder by 4 matters for the length of February.
  if (*year < 0 || Unsigned(*month) < 1 || Unsigned(*month) > 12 || *day == 0 ||
      Unsigned(*day) >
          Unsigned(DaysInMonth(static_cast<int>(*month), static_cast<int>(*year % 4)))) {
    return refuse(kInvalidDateEntered);
  }
  dayS = TwoDigits(*day);
  monthS = TwoDigits(*month);
  yearS = TwoDigits(*year);
  s = dayS + "/" + monthS + "/" + yearS;
}

std::string JoinDate(std::string_view first, std::string_view second, std::string_view third) {
  if (first.empty() || second.empty() || third.empty()) return {};
  std::string t(first);
  t += '/';
  t += second;
  t += '/';
  t += third;
  return t;
}

void CheckTime(bool& ok, std::string& s) {
  if (s.empty()) return;
  // The hour ends at the first colon, after five characters or with s.
  std::size_t colon = 1;
  while (colon <= 5 && colon <= s.size() && s[colon - 1] != ':') ++colon;
  std::string_view hourPart = Slice(s, 1, colon - 1);
  std::string_view minutePart = Slice(s, colon + 1, s.size());
  auto hour = ToNumber(hourPart);
  std::optional<std::int64_t> minute = minutePart.empty() ? 0 : ToNumber(minutePart);
  if (!hour || !minute || Unsigned(*hour) > 23 || Unsigned(*minute) > 59) {
    ok = false;
    ShowError(kIncorrectTimeEntry, true);
    return;
  }
  s = TwoDigits(*hour) + ":" + TwoDigits(*minute);
  ok = true;
}

std::string MonthName(int month) {
  if (month < 1 || month > 12) return {};
  return std::string(kMonthNames[month - 1]);
}

std::string DayName(int dayOfWeek) {
  if (dayOfWeek < 1 || dayOfWeek > 7) return {};
  return std::string(kDayNames[dayOfWeek % 7]);
}

std::string LongDate(int year, int month, int day) {
  return DayName(DayOfWeek(year, month, day)) + "  " + std::to_string(day) + " " +
         MonthName(month) + " " + std::to_string(year);
}

std::string TodayLong() {
  platform::LocalTime t = platform::Now();
  return LongDate(t.year, t.month, t.day);
}

}  // namespace common

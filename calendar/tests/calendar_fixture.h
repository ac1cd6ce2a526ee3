// The fixture of the calendar's tests: the screen fixture of the common
// library, a scratch directory as the current directory (where the calendar
// file and the error log go), and a console whose clock starts on a chosen
// date.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar_lines.h"
#include "calendar/calendar_view.h"
#include "calendar/run_calendar.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"

namespace calendar::testing {

// The memory console that also keeps the screen as it was each time the
// program read a byte of a key or paused, to look at a pop-up closed by that
// key or a message shown for a while.
class RecordingConsole : public platform::MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  std::uint8_t ReadRawKey() override {
    screensAtKeys.push_back(ScreenNow());
    return MemoryConsole::ReadRawKey();
  }
  void Delay(unsigned ms) override {
    screensAtDelays.push_back(ScreenNow());
    MemoryConsole::Delay(ms);
  }
  std::vector<common::ScreenImage> screensAtKeys;
  std::vector<common::ScreenImage> screensAtDelays;

 private:
  static common::ScreenImage ScreenNow() {
    common::ScreenImage image;
    std::copy(platform::TextMemory(), platform::TextMemory() + image.size(), image.begin());
    return image;
  }
};

// Row (1-25) of a kept screen: its characters, or the attribute of a cell.
inline std::string RowOf(const common::ScreenImage& screen, int row) {
  std::string s;
  for (int x = 1; x <= platform::kScreenColumns; ++x) {
    s += static_cast<char>(screen[platform::CellOffset(x, row)]);
  }
  return s;
}
inline std::uint8_t AttrOf(const common::ScreenImage& screen, int x, int row) {
  return screen[platform::CellOffset(x, row) + 1];
}

class CalendarTest : public common::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    scratch_.Enter();
    for (CalendarLine& line : CalendarLines) line.Clear();
    TopLine = 0;
  }

  // Installs a console whose clock starts at 10:00 on the date; the test
  // scripts its keys.
  RecordingConsole& StartOn(int year, int month, int day) {
    namespace chr = std::chrono;
    const chr::year_month_day date{chr::year{year}, chr::month(static_cast<unsigned>(month)),
                                   chr::day(static_cast<unsigned>(day))};
    const auto weekday = static_cast<std::uint8_t>(chr::weekday(chr::sys_days(date)).c_encoding());
    dated_ = std::make_unique<RecordingConsole>(
        platform::LocalTime{static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(month),
                            static_cast<std::uint8_t>(day), weekday, 10, 0, 0, 0});
    platform::InstallConsole(dated_.get());
    return *dated_;
  }

  // A file of the scratch directory, whole; "" when it is missing.
  std::string FileBytes(const std::string& name) const {
    std::ifstream in(scratch_.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(scratch_.path() / name, std::ios::binary) << bytes;
  }
  bool Exists(const std::string& name) const {
    return std::filesystem::exists(scratch_.path() / name);
  }
  std::filesystem::path Scratch() const { return scratch_.path(); }

  static std::string Bytes(const CalendarLineArray& lines) {
    return std::string(reinterpret_cast<const char*>(lines.data()), sizeof lines);
  }
  static std::string PeriodBytes(int firstYear) {
    CalendarLineArray lines;
    FillCalendarLines(firstYear, lines);
    return Bytes(lines);
  }

  // Runs the program to its end; its exit code.
  int Run(const std::vector<std::string>& args = {}) {
    return RunProgram([&] { RunCalendar(args); });
  }

  // Runs the program until it waits for a key the script does not hold, so
  // that the screen can be read as it stands then.
  void RunUntilKeysRunOut(const std::vector<std::string>& args = {}) {
    try {
      RunCalendar(args);
      ADD_FAILURE() << "the program ended";
    } catch (const platform::ScriptExhausted&) {
    } catch (const platform::ProgramEnded& end) {
      ADD_FAILURE() << "the program ended with " << end.exitCode;
    }
    platform::ResetExitChain();
  }

  static void Press(platform::MemoryConsole& c, common::KeyCode key, int times = 1) {
    for (int i = 0; i < times; ++i) c.Press(key);
  }

  // The window shows lines top + 1 to top + 18, exactly as stored.
  void ExpectView(int top) {
    for (int r = 1; r <= kViewLines; ++r) {
      std::string line = Line(top + r).str();
      line.resize(kLineWidth, ' ');  // a week row ends in a blank on screen
      ASSERT_EQ(ViewRow(r), line) << "window row " << r << ", top line " << top;
    }
  }

  std::string MessageLine() const { return common::TrimRight(Row(25)); }

  static int Beeps(const platform::MemoryConsole& c) {
    int n = 0;
    for (const platform::Tone& t : c.Tones()) n += t.hz == 220 && t.durationMs == 200;
    return n;
  }

  // Window row r (1-18 for the lines on view) as the 71 characters a line
  // takes, from screen column 5.
  std::string ViewRow(int r) const { return Text(5, 3 + r, kLineWidth); }

 private:
  platform::testing::ScratchDirectory scratch_{"calendar-test"};
  std::unique_ptr<RecordingConsole> dated_;
};

}  // namespace calendar::testing

#include "calendar/calendar_file.h"

#include <filesystem>

#include "calendar/tests/calendar_fixture.h"
#include "common/tests/file_size_limit.h"

namespace calendar {
namespace {

using CalendarFileTest = testing::CalendarTest;

TEST_F(CalendarFileTest, BuildWritesTheFiveYearPeriodAsTheFileWhole) {
  BuildCalendarFile(2025, "2026");
  EXPECT_EQ(Row(25).substr(0, 33), " Creating Calendar file for 2026 ");
  const std::string bytes = FileBytes("2026.CAL");
  ASSERT_EQ(bytes.size(), 10080u);
  EXPECT_EQ(bytes, PeriodBytes(2025));
  EXPECT_EQ(Bytes(CalendarLines), bytes);
}

TEST_F(CalendarFileTest, BuildReplacesAnExistingFile) {
  WriteFile("2026.CAL", std::string(20000, 'x'));
  BuildCalendarFile(2025, "2026");
  EXPECT_EQ(FileBytes("2026.CAL"), PeriodBytes(2025));
}

TEST_F(CalendarFileTest, ReadTakesTheFileAsItStands) {
  const std::string stored = PeriodBytes(1991);
  WriteFile("1992.CAL", stored);
  ReadCalendarFile("1992");
  EXPECT_EQ(Bytes(CalendarLines), stored);
}

TEST_F(CalendarFileTest, ReadOfAMissingFileKeepsTheLines) {
  FillCalendarLines(1991, CalendarLines);
  ReadCalendarFile("1992");
  EXPECT_EQ(Bytes(CalendarLines), PeriodBytes(1991));
}

TEST_F(CalendarFileTest, AShortFileEndsTheProgramWithAReadError) {
  WriteFile("2026.CAL", PeriodBytes(2025).substr(0, 10079));
  EXPECT_EQ(RunProgram([] { ReadCalendarFile("2026"); }), 100);
}

// A full disk while the file is written: the program ends with a write
// error and leaves no short file that would end every later start; the file
// of the 1 January rebuild stays as it was.
TEST_F(CalendarFileTest, AFullDiskEndsTheProgramAndLeavesNoShortFile) {
  {
    common::testing::FileSizeLimit full(4096);
    EXPECT_EQ(RunProgram([] { BuildCalendarFile(2025, "2026"); }), 101);
  }
  EXPECT_TRUE(std::filesystem::is_empty(Scratch())) << "nothing left behind";

  const std::string old = PeriodBytes(2024);
  WriteFile("2026.CAL", old);
  {
    common::testing::FileSizeLimit full(4096);
    EXPECT_EQ(RunProgram([] { BuildCalendarFile(2025, "2026"); }), 101);
  }
  EXPECT_EQ(FileBytes("2026.CAL"), old);
}

}  // namespace
}  // namespace calendar

// F2 in the calendar: the period on screen to LPT1 (QBX_LPT1).
#include "calendar/print_period.h"

#include <cstdlib>

#include "calendar/tests/calendar_fixture.h"
#include "common/key_codes.h"
#include "common/tests/error_log_line.h"

namespace calendar {
namespace {

class PrintPeriodTest : public testing::CalendarTest {
 protected:
  void SetUp() override {
    CalendarTest::SetUp();
    if (const char* before = std::getenv("QBX_LPT1")) saved_ = before;
  }
  void TearDown() override {
    if (saved_) {
      setenv("QBX_LPT1", saved_->c_str(), 1);
    } else {
      unsetenv("QBX_LPT1");
    }
    CalendarTest::TearDown();
  }
  void PrinterIs(const std::string& device) { setenv("QBX_LPT1", device.c_str(), 1); }

  // What the printer gets for the view from top: the probe's empty line,
  // then the 18 lines as stored, each ending in a line feed.
  static std::string Printed(int top) {
    std::string out = "\n";
    for (int n = top + 1; n <= top + kViewLines; ++n) out += Line(n).str() + "\n";
    return out;
  }

  // A message row among the screens kept at pauses.
  static bool ShownWhilePausing(const testing::RecordingConsole& c, const std::string& row25,
                                std::uint8_t attr) {
    for (const auto& screen : c.screensAtDelays) {
      if (common::TrimRight(testing::RowOf(screen, 25)) == row25 &&
          testing::AttrOf(screen, 2, 25) == attr) {
        return true;
      }
    }
    return false;
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(PrintPeriodTest, F2PrintsTheEighteenLinesOnScreenAfterTheProbe) {
  PrinterIs((Scratch() / "lpt1.txt").string());
  testing::RecordingConsole& console = StartOn(2026, 6, 10);
  Press(console, common::kKeyDown, 2);
  console.Press(common::kKeyF2);
  RunUntilKeysRunOut();
  EXPECT_EQ(FileBytes("lpt1.txt"), Printed(38));
  ExpectView(38);
  EXPECT_EQ(MessageLine(), "") << "the message line is cleared afterwards";
  EXPECT_EQ(Beeps(console), 0);
}

TEST_F(PrintPeriodTest, EveryPrintIsAJobOfItsOwn) {
  // A spooler's input ends after each period, so it prints at once.
  PrinterIs("|cat >> '" + (Scratch() / "spooled.txt").string() + "'");
  testing::RecordingConsole& console = StartOn(2026, 2, 10);
  console.Press(common::kKeyF2);
  console.Press(common::kKeyPgDn);
  console.Press(common::kKeyF2);
  RunUntilKeysRunOut();
  EXPECT_EQ(FileBytes("spooled.txt"), Printed(27) + Printed(36));
}

TEST_F(PrintPeriodTest, APrinterThatDoesNotRespondLeavesTheViewAsItWas) {
  PrinterIs((Scratch() / "no-such-dir" / "lpt1.txt").string());
  testing::RecordingConsole& console = StartOn(2026, 2, 10);
  console.Press(common::kKeyF2);
  console.Press(common::kKeyDown);  // the key loop goes on
  RunUntilKeysRunOut();
  EXPECT_TRUE(ShownWhilePausing(console, " Printer is not responding", 0x4E));
  EXPECT_EQ(Beeps(console), 1);
  EXPECT_EQ(TopLine, 28);
  ExpectView(28);
  EXPECT_FALSE(std::filesystem::exists(Scratch() / "no-such-dir"));
}

TEST_F(PrintPeriodTest, APrinterFailingWhilePrintingIsAFatalError) {
  PrinterIs("|cat > /dev/null; exit 3");
  StartOn(2026, 2, 10).Press(common::kKeyF2);
  EXPECT_EQ(Run(), 1);
  const std::string log = FileBytes("QBXERROR.ERR");
  EXPECT_TRUE(common::testing::IsErrorLogLine(log, 160, "Calendar")) << log;
}

}  // namespace
}  // namespace calendar

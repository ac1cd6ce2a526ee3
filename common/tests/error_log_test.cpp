/*
 * Runs small programs under RunProgram and checks what a fatal end leaves: a line in QBXERROR.ERR,
 * a message on row 25 for three seconds and exit code 1. Each program installs the handler itself
 * before it fails or halts. Codes 0 and 99 count as normal ends and leave no trace. ReportDosError
 * only shows a message and is checked on its own.
 */
#include "common/error_log.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/checked_file.h"
#include "common/key_codes.h"
#include "common/tests/error_log_line.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"
#include "platform/exit_chain.h"

namespace common {
namespace {

// Records the message line at every pause.
class PauseConsole : public platform::MemoryConsole {
 public:
  void Delay(unsigned ms) override {
    // Noted before the time passes, because the row is blanked again after the pause.
    pauses.push_back({RowText(25), AttrAt(2, 25), ms});
    MemoryConsole::Delay(ms);
  }
  struct Pause {
    std::string row;
    std::uint8_t attr;
    unsigned ms;
  };
  std::vector<Pause> pauses;
};

class ErrorLog : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    platform::InstallConsole(&pauses);
  }
  std::string Log() const {
    // Binary mode keeps the CR LF for comparison. A log that does not exist reads as an empty
    // string.
    std::ifstream in(dir_ / "QBXERROR.ERR", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool LogExists() const { return std::filesystem::exists(dir_ / "QBXERROR.ERR"); }

  struct Record {
    char bytes[10];
  };
  // A program that reads past the end of its one-record file.
  static void ReadPastTheEnd() {
    ProgramName = "Reminder";
    InstallFatalExitHandler();
    TypedFile<Record> file;
    file.Rewrite("REM30.DAT");
    Record r{};
    file.Write(r);
    // Back to the only record: the first Read succeeds and leaves the position at the end, so the
    // second fails with code 100.
    file.Seek(0);
    file.Read(r);
    file.Read(r);
  }

  PauseConsole pauses;
  testing::ScratchDirectory scratch;
  const std::filesystem::path& dir_ = scratch.path();
};

TEST_F(ErrorLog, NormalEndsLeaveTheLogAlone) {
  int handedOver = -1;
  for (int code : {0, 99}) {
    // Added before the program installs its handler, so it runs after that handler and sees the
    // code it hands on.
    platform::AddExitProc([&] { handedOver = platform::ExitCode(); });
    EXPECT_EQ(RunProgram([code] {
                InstallFatalExitHandler();
                platform::Halt(code);
              }),
              code);
    EXPECT_EQ(handedOver, code) << "the handler before it runs with the same code";
    EXPECT_FALSE(LogExists());
    EXPECT_TRUE(pauses.pauses.empty());
    EXPECT_EQ(Row(25), Spaces(80));
  }
}

TEST_F(ErrorLog, ReadPastTheEndIsLoggedShownAndEndsWith1) {
  EXPECT_EQ(RunProgram(ReadPastTheEnd), 1);
  const std::string log = Log();
  EXPECT_TRUE(common::testing::IsErrorLogLine(log, 100, "Reminder")) << log;
  EXPECT_NE(log, "QBX Error 100 in Reminder at 0000:0000\r\n") << "the failure location is given";
  ASSERT_EQ(pauses.pauses.size(), 1u);
  // The text takes 22 columns, and 58 blanks fill the row to 80.
  EXPECT_EQ(pauses.pauses[0].row, " 100: Fatal QBX Error " + Spaces(58));
  EXPECT_EQ(pauses.pauses[0].attr, 0x0E);
  EXPECT_EQ(pauses.pauses[0].ms, 3000u);
  EXPECT_EQ(Row(25), Spaces(80)) << "the row is blanked afterwards";
}

TEST_F(ErrorLog, LogIsCreatedOnceAndAppendedTo) {
  EXPECT_EQ(RunProgram(ReadPastTheEnd), 1);
  const std::string first = Log();
  EXPECT_EQ(RunProgram([] {
              ProgramName = "Firmbook";
              InstallFatalExitHandler();
              platform::Halt(3);
            }),
            1);
  // Halt(3) has no failing address, so the location is all zeros. The earlier line must still
  // stand in front.
  EXPECT_EQ(Log(), first + "QBX Error 3 in Firmbook at 0000:0000\r\n");
}

TEST_F(ErrorLog, ReportDosErrorTexts) {
  struct Case {
    int code;
    bool waitKey;
    std::string shown;
  } cases[] = {
      {2, false, " CACFG30.DAT: File not found "},
      {15, false, " CACFG30.DAT: Invalid Drive "},
      {4, false, " CACFG30.DAT:  Error  4 "},
      {4, true, " CACFG30.DAT:  Error  4 - Press any key "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    if (c.waitKey) pauses.Press(kKeyF2);
    // ReportDosError sets the code to 0 once reported, so it needs a variable of its own.
    int code = c.code;
    ReportDosError("CACFG30.DAT", code, c.waitKey);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Row(25), c.shown + Spaces(80 - static_cast<int>(c.shown.size())));
    EXPECT_EQ(Attr(1, 25), 0x4E);
    EXPECT_TRUE(pauses.ScriptEmpty()) << "the whole key press is read";
  }
  // One tone for each of the four cases.
  EXPECT_EQ(pauses.Tones().size(), 4u);
}

TEST_F(ErrorLog, UnwritableLogEndsWithItsDosError) {
  // A directory under the log's name makes opening and creating fail. The program then ends with
  // that DOS error, 5, in place of 1.
  std::filesystem::create_directory(dir_ / "QBXERROR.ERR");  // neither opens nor creates
  EXPECT_EQ(RunProgram([] {
              InstallFatalExitHandler();
              platform::Halt(3);
            }),
            5);
  EXPECT_TRUE(pauses.pauses.empty()) << "the fatal message is not shown";
}

}  // namespace
}  // namespace common

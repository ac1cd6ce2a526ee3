/*
 * Tests running another program by its DOS name, with small shell scripts in a scratch directory
 * as the programs. The edit script records its argument count and first argument in a file that
 * Args reads back, and the in-memory console counts how often the terminal was released and
 * reclaimed. The result of ExecProgram, 0 or a DOS error, is kept apart from the program's own
 * exit code.
 */
#include "platform/program_exec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos_file.h"
#include "platform/memory_console.h"
#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class ProgramExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dosDir_ = DosNameOf(dir_);
    // The notes editor: says what it was given, ends with code 4.
    Script("edit", "printf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/args\"; exit 4");
    InstallConsole(&console_);
  }
  void TearDown() override { InstallConsole(nullptr); }
  void Script(const std::string& name, const std::string& body) {
    // The temporary stream closes at the end of the statement; a script still open for writing
    // could not be run.
    std::ofstream(dir_ + "/" + name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(dir_ + "/" + name, fs::perms::owner_all);
  }
  std::string Args() {
    std::ifstream in(dir_ + "/args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  MemoryConsole console_;
  testing::ScratchDirectory scratch_{"qbx-exec"};
  // Must stay below scratch_, since members are initialized in order of declaration.
  std::string dir_ = scratch_.string();
  std::string dosDir_;
};

TEST_F(ProgramExecTest, RunsTheEditorOnTheNotesFileWithTheTerminalHandedOver) {
  int exitCode = -1;
  EXPECT_EQ(ExecProgram(dosDir_ + "\\EDIT.EXE", dosDir_ + "\\ACME.CNP", exitCode), 0);
  EXPECT_EQ(exitCode, 4);
  EXPECT_EQ(Args(), "1|" + dir_ + "/ACME.CNP");
  EXPECT_EQ(console_.Releases(), 1);
  EXPECT_EQ(console_.Reclaims(), 1);
}

TEST_F(ProgramExecTest, NamesMatchWithoutRegardToCaseAndBlankLineGivesNoArgument) {
  std::ofstream(dir_ + "/Notes.cnp") << "x";
  int exitCode = -1;
  EXPECT_EQ(ExecProgram(dosDir_ + "\\edit", "  " + dosDir_ + "\\NOTES.CNP  ", exitCode), 0);
  // The blanks round the name are gone, and the argument carries the spelling of the existing
  // file.
  EXPECT_EQ(Args(), "1|" + dir_ + "/Notes.cnp");
  EXPECT_EQ(ExecProgram(dosDir_ + "\\EDIT.EXE", "   ", exitCode), 0);
  EXPECT_EQ(Args(), "0|");
}

TEST_F(ProgramExecTest, FailuresAreDosErrors) {
  // Written without Script, so it lacks execute permission: the file is found but cannot run,
  // which gives 5.
  std::ofstream(dir_ + "/PLAIN.EXE") << "not a program";
  struct Case {
    std::string program;
    std::string commandLine;
    int code;
  } cases[] = {
      {dosDir_ + "\\JOT.EXE", "", 2},
      {dosDir_ + "\\NOWHERE\\JOT.EXE", "", 3},
      {dosDir_ + "\\EDIT.EXE", dosDir_ + "\\NOWHERE\\A.CNP", 3},
      {dosDir_ + "\\PLAIN.EXE", "", 5},
      {dosDir_, "", 2},  // a directory is no program
  };
  for (const auto& c : cases) {
    int exitCode = -1;
    EXPECT_EQ(ExecProgram(c.program, c.commandLine, exitCode), c.code) << c.program;
  }
}

TEST_F(ProgramExecTest, ProgramEndedBySignal) {
  Script("crash", "kill -KILL $$");
  int exitCode = -1;
  EXPECT_EQ(ExecProgram(dosDir_ + "\\CRASH", "", exitCode), 0);
  // SIGKILL is signal 9, so the exit code is 137, while ExecProgram itself still reports success.
  EXPECT_EQ(exitCode, 128 + 9);
}

}  // namespace
}  // namespace platform

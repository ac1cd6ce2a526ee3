/*
 * Tests printer output against real files and shell commands. Each test points QBX_LPT1 at a
 * destination, writes lines and checks the return codes; the first two also end the job and read
 * back what arrived. The open job and the environment belong to the whole process, so the fixture
 * clears both after each test.
 */
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/scratch_directory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class PrinterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    PrinterEndJob();
    unsetenv("QBX_LPT1");
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  testing::ScratchDirectory scratch_{"qbx-lpt"};
  std::string dir_ = scratch_.string();
};

TEST_F(PrinterTest, FileIsAppendedToInUtf8WithLineFeeds) {
  std::ofstream(dir_ + "/lpt1") << "earlier\n";
  setenv("QBX_LPT1", (dir_ + "/lpt1").c_str(), 1);
  EXPECT_EQ(PrinterWriteLine(""), 0);  // the probe
  EXPECT_EQ(PrinterWriteLine(" 1 Jan \xB3 caf\x82"), 0);
  EXPECT_EQ(PrinterWriteLine("\x0C"), 0);  // control codes pass as they are
  EXPECT_EQ(PrinterEndJob(), 0);
  // B3h and 82h are code page 437 bytes and come back as │ and é in UTF-8. The empty probe line
  // gives the second line feed after "earlier".
  EXPECT_EQ(Read("lpt1"), "earlier\n\n 1 Jan │ café\n\x0C\n");
}

TEST_F(PrinterTest, PipeFeedsTheCommandUntilTheJobEnds) {
  setenv("QBX_LPT1", ("|cat > " + dir_ + "/job").c_str(), 1);
  EXPECT_EQ(PrinterWriteLine(""), 0);
  EXPECT_EQ(PrinterWriteLine("line 1"), 0);
  EXPECT_EQ(PrinterWriteLine("line 2"), 0);
  EXPECT_EQ(PrinterEndJob(), 0);
  // Reading the file here relies on PrinterEndJob having waited for cat to finish.
  EXPECT_EQ(Read("job"), "\nline 1\nline 2\n");
}

TEST_F(PrinterTest, PrinterThatDoesNotRespond) {
  struct Case {
    std::string lpt1;
    int code;
  } cases[] = {
      {"|exit 3", kPrinterNotResponding},
      {"|qbx-no-such-command-here", kPrinterNotResponding},
      {dir_ + "/missing/lpt1", 3},
      {dir_, 5},  // a directory
  };
  for (const auto& c : cases) {
    setenv("QBX_LPT1", c.lpt1.c_str(), 1);
    EXPECT_EQ(PrinterWriteLine(""), c.code) << c.lpt1;
    PrinterEndJob();
  }

  // Neither QBX_LPT1 nor lp on the PATH: there is no printer.
  unsetenv("QBX_LPT1");
  // Copied into a string because the pointer from getenv may not survive the setenv below.
  std::string path = std::getenv("PATH");
  setenv("PATH", dir_.c_str(), 1);
  EXPECT_EQ(PrinterWriteLine(""), kPrinterNotResponding);
  setenv("PATH", path.c_str(), 1);
}

TEST_F(PrinterTest, CommandThatStopsReadingFailsTheNextWrites) {
  setenv("QBX_LPT1", "|head -c 1 >/dev/null", 1);
  ASSERT_EQ(PrinterWriteLine(""), 0);
  int rc = 0;
  std::string line(100, 'x');
  // Lines can still fit in the pipe after head has gone, so the failure may come late. 2000 lines
  // of 100 characters are about 200 kB, more than a pipe usually holds.
  for (int i = 0; i < 2000 && rc == 0; ++i) rc = PrinterWriteLine(line);
  EXPECT_EQ(rc, kPrinterNotResponding);
}

}  // namespace
}  // namespace platform

// The fixture of every screen test: a program's screen, keyboard and clock on
// the in-memory console, and the library's state as a program finds it when
// it starts (whole-screen window, attribute 07h, a blank screen, empty
// colour scheme, no help provider, an empty exit chain whose end throws
// platform::ProgramEnded). Programs run in-process through RunProgram.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "common/colour_scheme.h"
#include "common/error_log.h"
#include "common/help_box.h"
#include "common/key_reader.h"
#include "common/screen.h"
#include "platform/exit_chain.h"
#include "platform/memory_console.h"
#include "platform/testing/scratch_directory.h"
#include "platform/text_screen.h"

namespace common::testing {

// A fresh scratch directory made current for its lifetime (the suite's
// programs find their files in the current directory); removed afterwards.
class ScratchDirectory : public platform::testing::ScratchDirectory {
 public:
  ScratchDirectory() : platform::testing::ScratchDirectory("qbxtest") { Enter(); }
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallConsole(&console);
    platform::ResetExitChain();
    platform::SetTerminator(platform::ThrowProgramEnded);
    BlankScreen();
    ResetScreenState();
    ResetColourScheme();
    LastClockSecond = kNoClockSecond;
    SetHelpProvider({});
    ProgramName.Clear();
  }

  void TearDown() override {
    SetHelpProvider({});
    platform::ResetExitChain();
    platform::SetTerminator(nullptr);
    platform::InstallConsole(nullptr);
  }

 public:
  // Text memory as a program finds it: blanks in attribute 07h.
  static void BlankScreen() {
    std::uint8_t* memory = platform::TextMemory();
    for (int i = 0; i < platform::kTextMemorySize; i += 2) {
      memory[i] = ' ';
      memory[i + 1] = 0x07;
    }
  }

  // Runs body as a program would run; returns the exit code it ended with
  // (through Halt, RunError or the exit chain), or -1 when body returned.
  static int RunProgram(const std::function<void()>& body) {
    try {
      body();
    } catch (const platform::ProgramEnded& end) {
      return end.exitCode;
    }
    return -1;
  }

  // Screen row (1-25) as 80 code page 437 characters, or a part of it.
  std::string Row(int row) const { return console.RowText(row); }
  std::string Text(int column, int row, int length) const {
    return console.RowText(row).substr(column - 1, length);
  }
  std::uint8_t Char(int column, int row) const { return console.CharAt(column, row); }
  std::uint8_t Attr(int column, int row) const { return console.AttrAt(column, row); }

  // All of text memory, characters and attributes.
  static ScreenImage Screen() {
    ScreenImage image;
    const std::uint8_t* memory = platform::TextMemory();
    std::copy(memory, memory + image.size(), image.begin());
    return image;
  }

  // Passes when both images are the same cell by cell; otherwise names the
  // first cell that differs.
  static ::testing::AssertionResult SameScreen(const ScreenImage& expected,
                                               const ScreenImage& actual) {
    for (std::size_t i = 0; i < expected.size(); i += 2) {
      if (expected[i] != actual[i] || expected[i + 1] != actual[i + 1]) {
        const int cell = static_cast<int>(i / 2);
        char where[128];
        (void)std::snprintf(where, sizeof where,
                            "cell (%d, %d): expected char %d attr %02Xh, got char %d attr %02Xh",
                            cell % platform::kScreenColumns + 1,
                            cell / platform::kScreenColumns + 1, expected[i], expected[i + 1],
                            actual[i], actual[i + 1]);
        return ::testing::AssertionFailure() << where;
      }
    }
    return ::testing::AssertionSuccess();
  }

  platform::MemoryConsole console;
};

}  // namespace common::testing

/*
 * Drives the keyboard, clock and sound calls through an installed scripted console, whose time is
 * virtual, so waits cost no real delay.
 */
#include "platform/memory_console.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace platform {
namespace {

TEST(MemoryConsole, ScriptedKeysArriveInBiosForm) {
  MemoryConsole con;
  InstallConsole(&con);
  con.Type("a");
  // 187 is read back as two bytes, 0 and then 187 - 128 = 59.
  con.Press(187);  // F1
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadRawKey(), 'a');
  EXPECT_EQ(ReadRawKey(), 0);
  EXPECT_EQ(ReadRawKey(), 59);
  EXPECT_THROW(ReadRawKey(), ScriptExhausted);
}

TEST(MemoryConsole, IdleLetsVirtualTimePass) {
  MemoryConsole con;
  InstallConsole(&con);
  con.Idle(2000);
  con.Type("x");
  int polls = 0;
  while (!KeyWaiting()) ++polls;
  EXPECT_GE(con.ElapsedMs(), 2000u);
  EXPECT_EQ(Now().second, 2);
  // Two seconds must pass in small steps, not in one jump at the first poll.
  EXPECT_GT(polls, 100);
}

TEST(MemoryConsole, DelayAndTonesAreRecorded) {
  MemoryConsole con;
  InstallConsole(&con);
  Sound(220);
  Delay(200);
  NoSound();
  ASSERT_EQ(con.Tones().size(), 1u);
  EXPECT_EQ(con.Tones()[0].hz, 220u);
  EXPECT_EQ(con.Tones()[0].durationMs, 200u);
}

TEST(MemoryConsole, EndlessWaitFailsInsteadOfHanging) {
  MemoryConsole con;
  InstallConsole(&con);
  // With an empty script, polling must throw in the end.
  EXPECT_THROW(
      {
        while (!KeyWaiting()) {
        }
      },
      ScriptExhausted);
}

}  // namespace
}  // namespace platform

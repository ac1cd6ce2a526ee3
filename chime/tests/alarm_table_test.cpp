/*
 * Tests storing into the alarm table and checking it, on a table placed in a shared page whose
 * other bytes are watched. A slot's due time carries its state: 0 is free, AlarmPending is due but
 * not yet shown, other values are a time in seconds. StoreAlarm returns the slot taken or -1, and
 * CheckAlarms reaches clock, pop-up and signal through callbacks that MakeCheck ties to a
 * CheckLog. Some tests set Busy or SlotCount by hand to act as another program using the table.
 */
#include "chime/alarm_table.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace chime {
namespace {

// A table where it lies in CHIMEBOX's segment: at TableOffset of a page,
// with the bytes behind it watched.
class PlacedTable {
 public:
  PlacedTable() {
    // MAP_SHARED lets forked writers change the same page rather than private copies.
    page_ = static_cast<std::uint8_t*>(
        mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    // Filled before InitialiseTable, so that zeros found later in the table were written by it and
    // not left by mmap.
    std::memset(page_, 0xEE, kPage);
    InitialiseTable(table());
  }
  ~PlacedTable() { munmap(page_, kPage); }
  AlarmTable& table() { return *reinterpret_cast<AlarmTable*>(page_ + TableOffset); }
  bool OutsideUntouched() const {
    for (std::size_t i = 0; i < kPage; ++i) {
      if (i >= TableOffset && i < TableOffset + sizeof(AlarmTable)) continue;
      if (page_[i] != 0xEE) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kPage = 4096;
  std::uint8_t* page_;
};

// The length is bounded by the field, so text without a NUL cannot lead the read into the next
// slot.
std::string MessageOf(const AlarmSlot& slot) {
  return std::string(slot.Message, strnlen(slot.Message, sizeof slot.Message));
}

TEST(AlarmTable, InstallationStateAndLayout) {
  PlacedTable t;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&t.table());
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 0);   // Busy
  EXPECT_EQ(bytes[2] | bytes[3] << 8, 20);  // SlotCount
  for (int i = 0; i < kSlotCount; ++i) {
    // A slot is 4 bytes of due time and 61 of message, so slot 1 starts at byte 69 and the table
    // is 1304 bytes long.
    const std::uint8_t* slot = bytes + 4 + 65 * i;
    EXPECT_EQ(slot[0] | slot[1] | slot[2] | slot[3], 0);
    EXPECT_EQ(slot[4], 0);
  }
}

TEST(AlarmTable, StoreTakesTheFirstFreeSlotAndChangesNoOther) {
  PlacedTable t;
  AlarmTable& table = t.table();
  EXPECT_EQ(StoreAlarm(table, 1000, "first"), 0);
  EXPECT_EQ(StoreAlarm(table, 2000, "second"), 1);
  StoreDueTime(table.Slots[0], 0);  // shown and freed
  EXPECT_EQ(StoreAlarm(table, 3000, "third"), 0);
  EXPECT_EQ(LoadDueTime(table.Slots[0]), 3000u);
  EXPECT_EQ(MessageOf(table.Slots[0]), "third");
  EXPECT_EQ(LoadDueTime(table.Slots[1]), 2000u);
  EXPECT_EQ(MessageOf(table.Slots[1]), "second");
  EXPECT_EQ(LoadDueTime(table.Slots[2]), 0u);
  EXPECT_EQ(table.Busy, 0);
  // Little-endian in place.
  const auto* due = reinterpret_cast<const std::uint8_t*>(&table.Slots[1].DueTime);
  // 2000 is 0x07D0, so the bytes are D0 and 07 and two of the four suffice.
  EXPECT_EQ(due[0] | due[1] << 8, 2000);
}

TEST(AlarmTable, MessagesAreCutToSixtyWithTheirNulLast) {
  PlacedTable t;
  AlarmTable& table = t.table();
  std::string sixty(60, 'x'), longer = std::string(60, 'y') + "tail";
  ASSERT_EQ(StoreAlarm(table, 5, sixty), 0);
  EXPECT_EQ(table.Slots[0].Message[60], '\0');
  EXPECT_EQ(MessageOf(table.Slots[0]), sixty);
  ASSERT_EQ(StoreAlarm(table, 5, longer), 1);
  EXPECT_EQ(MessageOf(table.Slots[1]), std::string(60, 'y'));
  ASSERT_EQ(StoreAlarm(table, 5, ""), 2);
  EXPECT_EQ(table.Slots[2].Message[0], '\0');
  EXPECT_TRUE(t.OutsideUntouched());
}

TEST(AlarmTable, FullTableDropsTheAlarmUnchanged) {
  PlacedTable t;
  AlarmTable& table = t.table();
  for (int i = 0; i < kSlotCount; ++i) ASSERT_EQ(StoreAlarm(table, 100 + i, "m"), i);
  AlarmTable before = table;
  EXPECT_EQ(StoreAlarm(table, 999, "dropped"), -1);
  // The comparison covers Busy as well, so a refused store must also give the table back.
  EXPECT_EQ(std::memcmp(&before, &table, sizeof table), 0);
}

// Whatever a writer found in SlotCount, it never stores past the table.
TEST(AlarmTable, SlotCountAboveTwentyStaysInsideTheTable) {
  PlacedTable t;
  AlarmTable& table = t.table();
  for (int i = 0; i < kSlotCount; ++i) StoreAlarm(table, 100 + i, "m");
  // With no slot free, a search that followed this count would go past slot 19 into the watched
  // bytes.
  table.SlotCount = 0xFFFF;
  EXPECT_EQ(StoreAlarm(table, 999, "beyond"), -1);
  EXPECT_TRUE(t.OutsideUntouched());
}

TEST(AlarmTable, AWriterWaitsForBusyThenGivesUp) {
  PlacedTable t;
  AlarmTable& table = t.table();
  table.Busy = 1;
  // Nobody clears Busy here, so the store runs out of waiting; the flag belongs to another program
  // and must still be 1 afterwards.
  EXPECT_EQ(StoreAlarm(table, 5, "x"), -1);
  EXPECT_EQ(LoadDueTime(table.Slots[0]), 0u);
  EXPECT_EQ(table.Busy, 1);
}

// Writers in several processes at once: every alarm lands in a slot of its
// own, none is lost or mixed with another.
TEST(AlarmTable, ConcurrentWritersNeverShareASlot) {
  PlacedTable t;
  AlarmTable& table = t.table();
  constexpr int kWriters = 16;
  std::vector<pid_t> pids;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      int slot = StoreAlarm(table, 1000 + w, "writer " + std::to_string(w));
      // _exit skips the destructors and test reporting the child inherited; the exit code carries
      // whether a slot was found.
      _exit(slot < 0 ? 1 : 0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  std::set<std::uint32_t> seen;
  // Sixteen writers fill the first sixteen of twenty slots, as a store takes the lowest free one.
  for (int i = 0; i < kWriters; ++i) {
    std::uint32_t due = LoadDueTime(table.Slots[i]);
    ASSERT_GE(due, 1000u);
    // The due time names the writer, so 1007 must lie beside "writer 7"; a mismatch means two
    // writers mixed in one slot.
    EXPECT_EQ(MessageOf(table.Slots[i]), "writer " + std::to_string(due - 1000));
    seen.insert(due);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters));
  EXPECT_EQ(table.Busy, 0);
}

struct CheckLog {
  std::vector<int> shown;
  int signals = 0;
  int withdrawnAt = -1;  // the slot whose pop-up the terminal's shrinking ends
};

// The log is captured by reference and must outlive the check. A withdrawn pop-up returns false
// and is not logged as shown.
AlarmCheck MakeCheck(CheckLog& log, AlarmSeconds now, bool textMode) {
  return {[now](AlarmSeconds due) { return due <= now; }, textMode,
          [&log](int slot) {
            if (slot == log.withdrawnAt) return false;
            log.shown.push_back(slot);
            return true;
          },
          [&log] { ++log.signals; }};
}

TEST(AlarmTable, CheckShowsDueSlotsInOrderAndFreesThem) {
  PlacedTable t;
  AlarmTable& table = t.table();
  StoreAlarm(table, 500, "later");  // slot 0, not yet due
  StoreAlarm(table, 100, "past");   // slot 1
  StoreAlarm(table, 200, "now");    // slot 2: exactly due
  StoreDueTime(table.Slots[3], AlarmPending);
  CheckLog log;
  CheckAlarms(table, MakeCheck(log, 200, true));
  EXPECT_EQ(log.shown, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(log.signals, 0);
  EXPECT_EQ(LoadDueTime(table.Slots[0]), 500u);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(LoadDueTime(table.Slots[i]), 0u);
  EXPECT_EQ(MessageOf(table.Slots[1]), "past");  // the text stays until reused
}

// The terminal shrinks under the pop-up of slot 1: it stays pending, and so
// do the later due slots, each with its signal, until a text screen is back.
TEST(AlarmTable, APopupEndedByASmallScreenLeavesItsSlotAndTheRestPending) {
  PlacedTable t;
  AlarmTable& table = t.table();
  for (const char* text : {"first", "second", "third"}) StoreAlarm(table, 100, text);
  CheckLog log;
  log.withdrawnAt = 1;
  CheckAlarms(table, MakeCheck(log, 200, true));
  EXPECT_EQ(log.shown, std::vector<int>{0});
  EXPECT_EQ(log.signals, 1) << "the third's; the second sounded with its pop-up";
  EXPECT_EQ(LoadDueTime(table.Slots[0]), 0u);
  EXPECT_EQ(LoadDueTime(table.Slots[1]), AlarmPending);
  EXPECT_EQ(LoadDueTime(table.Slots[2]), AlarmPending);
  log.withdrawnAt = -1;
  CheckAlarms(table, MakeCheck(log, 300, true));
  // The log runs on from the first check: 0 was shown then, 1 and 2 now.
  EXPECT_EQ(log.shown, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(log.signals, 1);
}

TEST(AlarmTable, CheckChangesNothingWhileBusy) {
  PlacedTable t;
  AlarmTable& table = t.table();
  StoreAlarm(table, 100, "past");
  table.Busy = 1;
  CheckLog log;
  CheckAlarms(table, MakeCheck(log, 200, true));
  EXPECT_TRUE(log.shown.empty());
  EXPECT_EQ(LoadDueTime(table.Slots[0]), 100u);
  table.Busy = 0;
  // The skipped check loses no alarm: slot 0 is still due and shows at this one.
  CheckAlarms(table, MakeCheck(log, 200, true));
  EXPECT_EQ(log.shown, std::vector<int>{0});
}

// Due in a graphics mode: one signal, the slot pending; shown at the first
// check in a text mode, however much later.
TEST(AlarmTable, DueOutsideTextModeWaitsPending) {
  PlacedTable t;
  AlarmTable& table = t.table();
  StoreAlarm(table, 100, "meeting");
  CheckLog log;
  CheckAlarms(table, MakeCheck(log, 200, false));
  EXPECT_EQ(log.signals, 1);
  EXPECT_EQ(LoadDueTime(table.Slots[0]), AlarmPending);
  CheckAlarms(table, MakeCheck(log, 300, false));
  // The signal comes with the change from due to pending, so a second check stays silent.
  EXPECT_EQ(log.signals, 1);
  EXPECT_TRUE(log.shown.empty());
  CheckAlarms(table, MakeCheck(log, 99999, true));
  EXPECT_EQ(log.shown, std::vector<int>{0});
  EXPECT_EQ(LoadDueTime(table.Slots[0]), 0u);
}

TEST(AlarmTable, CheckLooksAtTwentySlotsWhateverSlotCountSays) {
  PlacedTable t;
  AlarmTable& table = t.table();
  StoreDueTime(table.Slots[19], 100);
  table.SlotCount = 5;
  CheckLog log;
  CheckAlarms(table, MakeCheck(log, 200, true));
  // Slot 19 is the last, so a loop bounded by the 5 above would miss it.
  EXPECT_EQ(log.shown, std::vector<int>{19});
  EXPECT_TRUE(t.OutsideUntouched());
}

}  // namespace
}  // namespace chime

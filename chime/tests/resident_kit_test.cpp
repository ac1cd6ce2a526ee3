// The kit's resident memory and vector table, with resident copies in child
// processes: finding them, their segments' protection, stale copies, far
// stores, the keyboard chain behind TableQuery and unloading in hook order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>

#include "chime/alarm_table.h"
#include "chime/keyboard_hook.h"
#include "chime/kit/far_memory.h"
#include "chime/kit/interrupt_vectors.h"
#include "chime/kit/resident_copy.h"
#include "chime/kit/resident_memory.h"
#include "chime/kit/resident_program.h"
#include "chime/kit/timer_task.h"
#include "chime/resident_layout.h"
#include "chime/table_query.h"
#include "chime/testing/resident_fixture.h"

namespace chime {
namespace {

// StartChild returns only after the child has reported its set-up, so a test can look for the copy
// at once without waiting. The children share the test's scope through the environment they
// inherit.
class ResidentKit : public testing::ResidentFixture {
 protected:
  // A child that installs itself as CHIMEBOX does: resident memory, the
  // table, the keyboard hook and the timer task.
  pid_t StartChimebox() {
    // The steps run in order and stop at the first failure, which the child then reports as a
    // failed set-up.
    return StartChild(
        [] { return testing::InstallChimeboxResident() && kit::InstallTimerTask([] {}, 300, 1); });
  }
  // Another resident program that hooks a vector later.
  pid_t StartOtherResident(std::uint8_t vector) {
    // Its own signature keeps it from being refused as a second CHIMEBOX. The vector is captured
    // by value, and the hook's offset 0x0200 is what the unload test later reads back from the
    // table.
    return StartChild([vector] {
      std::uint16_t segment = 0;
      std::uint8_t* image = nullptr;
      return kit::MakeResidentMemory(kit::SignatureRecord("QBTS", 1), segment, image) ==
                 kit::ResidentMemory::kMade &&
             kit::SetVector(vector, 0x0200);
    });
  }
};

TEST_F(ResidentKit, NoResidentCopyIsFoundAsNone) {
  kit::ResidentCopy copy;
  EXPECT_EQ(kit::FindResidentCopy(kChimeboxSignature, copy), 0);
  // Both start at 1 to show that a failed query sets them to 0 and doesn't just leave them alone.
  std::uint16_t segment = 1, offset = 1;
  EXPECT_FALSE(TableQuery(segment, offset));
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(offset, 0);
}

TEST_F(ResidentKit, AResidentCopyIsFoundByItsSignatureAndTableQuery) {
  StartChimebox();
  kit::ResidentCopy copy;
  ASSERT_EQ(kit::FindResidentCopy(kChimeboxSignature, copy), 100);
  EXPECT_NE(copy.CodeSegment, 0);
  kit::ResidentCopy other;
  // With only CHIMEBOX resident, a look-up by another signature must still give 0.
  EXPECT_EQ(kit::FindResidentCopy(kChimesetSignature, other), 0);

  std::uint16_t segment = 0, offset = 0;
  ASSERT_TRUE(TableQuery(segment, offset));
  // The search by signature and the query through the keyboard chain are separate ways in, and
  // both must lead to the same segment.
  EXPECT_EQ(segment, copy.CodeSegment);
  EXPECT_EQ(offset, TableOffset);
  AlarmTable* table = TableAt(segment, offset);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->SlotCount, 20);
}

// Calls the hook directly, without any resident. With AX 0x9986 it returns false and the whole
// register set must compare equal; with 0x9985 it answers, putting the segment it was given into
// BX and 0x030E into CX, while AX and the flags stay as they were.
TEST_F(ResidentKit, KeyboardHookPassesOtherCallsOnUntouched) {
  kit::Registers regs;
  regs.AX = 0x9986;
  regs.BX = 0x1234;
  regs.CX = 0x5678;
  regs.Flags = 0x0202;
  kit::Registers before = regs;
  EXPECT_FALSE(KeyboardHook(regs, 0x2000));
  EXPECT_EQ(std::memcmp(&regs, &before, sizeof regs), 0);
  regs.AX = 0x9985;
  EXPECT_TRUE(KeyboardHook(regs, 0x2000));
  EXPECT_EQ(regs.AX, 0x9985);
  EXPECT_EQ(regs.BX, 0x2000);
  EXPECT_EQ(regs.CX, 0x030E);
  EXPECT_EQ(regs.Flags, 0x0202);
}

TEST_F(ResidentKit, WritesReachTheResidentsMemoryInsideItsImageOnly) {
  StartChimebox();
  kit::ResidentCopy copy;
  ASSERT_NE(kit::FindResidentCopy(kChimeboxSignature, copy), 0);
  EXPECT_TRUE(kit::FarStoreWord(copy.CodeSegment, kRemoveRequestOffset, 1));
  // Reading back through the far address shows that the word arrived in the resident's image,
  // which belongs to another process.
  EXPECT_EQ(kit::FarLoadWord(copy.CodeSegment, kRemoveRequestOffset), 1);
  EXPECT_FALSE(kit::FarStoreWord(copy.CodeSegment, 0x0FFF, 1));  // would end past the image
  // The word's second byte would wrap round to offset 0 in 16-bit arithmetic, so the bounds check
  // mustn't be fooled by the small sum.
  EXPECT_FALSE(kit::FarStoreWord(copy.CodeSegment, 0xFFFF, 1));
  EXPECT_FALSE(kit::FarStoreWord(0x1234, 0, 1));  // no such segment
  // The whole range has to fit: 0x0FF0 + 0x20 ends at 0x1010, past the image, so the result is
  // null.
  EXPECT_EQ(kit::FarPointer(copy.CodeSegment, 0x0FF0, 0x20), nullptr);
}

TEST_F(ResidentKit, ASecondCopyCannotGoResident) {
  StartChimebox();
  std::uint16_t segment = 0;
  std::uint8_t* image = nullptr;
  // The test process asks for the signature that the living child already holds.
  EXPECT_EQ(kit::MakeResidentMemory(kChimeboxSignature, segment, image),
            kit::ResidentMemory::kPresent);
}

TEST_F(ResidentKit, ResidentMemoryIsTheUsersAloneAndNoOtherIsUsed) {
  StartChimebox();
  struct stat st {};
  ASSERT_EQ(stat(ObjectPath("QBAC").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
  ASSERT_EQ(stat(ObjectPath("vectors").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  kit::ResidentCopy copy;
  ASSERT_NE(kit::FindResidentCopy(kChimeboxSignature, copy), 0);
  // Readable by others, or another user's: not used.
  ASSERT_EQ(chmod(ObjectPath("QBAC").c_str(), 0644), 0);
  // A separate result object is used for the look-ups that must fail; copy holds the successful
  // one.
  kit::ResidentCopy again;
  EXPECT_EQ(kit::FindResidentCopy(kChimeboxSignature, again), 0);
  // The mode is put back first, so that the next look-up can fail only because of the owner.
  ASSERT_EQ(chmod(ObjectPath("QBAC").c_str(), 0600), 0);
  // Giving a file to another user normally takes root, so this half is checked only then.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(ObjectPath("QBAC").c_str(), 65534, 65534), 0);
    EXPECT_EQ(kit::FindResidentCopy(kChimeboxSignature, again), 0);
  }
}

// The object keeps its name and its living owner; only the signature stored inside it changes,
// from QBAC to QBAX. The look-up must therefore compare the contents and not rely on the name, and
// the table query must refuse the copy too.
TEST_F(ResidentKit, ASegmentWithAWrongSignatureIsNotUsed) {
  StartChimebox();
  int fd = open(ObjectPath("QBAC").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  char sig[4] = {'Q', 'B', 'A', 'X'};
  ASSERT_EQ(pwrite(fd, sig, 4, 4), 4);  // the header's signature
  close(fd);
  kit::ResidentCopy copy;
  EXPECT_EQ(kit::FindResidentCopy(kChimeboxSignature, copy), 0);
  std::uint16_t segment = 0, offset = 0;
  EXPECT_FALSE(TableQuery(segment, offset));
}

TEST_F(ResidentKit, ACopyThatEndedCountsAsNoneAndCanBeReplaced) {
  pid_t first = StartChimebox();
  kit::ResidentCopy copy;
  ASSERT_NE(kit::FindResidentCopy(kChimeboxSignature, copy), 0);
  // SIGKILL can't be caught, so the child has no chance to release anything.
  StopChild(first);  // killed: its segment stays behind
  ASSERT_EQ(access(ObjectPath("QBAC").c_str(), F_OK), 0);
  EXPECT_EQ(kit::FindResidentCopy(kChimeboxSignature, copy), 0);
  std::uint16_t segment = 0, offset = 0;
  EXPECT_FALSE(TableQuery(segment, offset));

  // The new copy has to take over the name that the dead one left behind.
  StartChimebox();
  EXPECT_EQ(kit::FindResidentCopy(kChimeboxSignature, copy), 100);
  EXPECT_TRUE(TableQuery(segment, offset));
}

// Only going resident makes the vector table: a look-up without any
// resident, or a resident leaving after the table was removed, leaves none.
TEST_F(ResidentKit, TheVectorTableIsMadeOnlyByGoingResident) {
  kit::ResidentCopy copy;
  std::uint16_t s = 0, o = 0;
  EXPECT_EQ(kit::FindResidentCopy(kChimeboxSignature, copy), 0);
  EXPECT_FALSE(TableQuery(s, o));
  EXPECT_NE(access(ObjectPath("vectors").c_str(), F_OK), 0);

  std::uint16_t segment = 0;
  std::uint8_t* image = nullptr;
  // The test process goes resident itself here, since CanUnload and RequestUnload take no segment
  // and act on the caller's own copy.
  ASSERT_EQ(kit::MakeResidentMemory(kChimeboxSignature, segment, image),
            kit::ResidentMemory::kMade);
  ASSERT_TRUE(kit::SetVector(kit::kKeyboardVector, kKeyboardHookOffset));
  ASSERT_EQ(unlink(ObjectPath("vectors").c_str()), 0);
  EXPECT_TRUE(kit::CanUnload());
  kit::RequestUnload();
  // Unhooking must not create the table again when its name is gone.
  EXPECT_NE(access(ObjectPath("vectors").c_str(), F_OK), 0);
}

// Each round goes resident anew and lets the other program hook one of the two vectors afterwards.
// A later hook on either vector alone must hold up the unloading, because that program's chain
// leads on to this copy.
TEST_F(ResidentKit, UnloadWaitsWhileAnotherResidentHookedAfterIt) {
  for (std::uint8_t vector : {kit::kKeyboardVector, kit::kTimerVector}) {
    std::uint16_t segment = 0;
    std::uint8_t* image = nullptr;
    ASSERT_EQ(kit::MakeResidentMemory(kChimeboxSignature, segment, image),
              kit::ResidentMemory::kMade);
    ASSERT_TRUE(kit::SetVector(kit::kKeyboardVector, kKeyboardHookOffset));
    ASSERT_TRUE(kit::InstallTimerTask([] {}, 300, 1));
    EXPECT_TRUE(kit::CanUnload());

    pid_t other = StartOtherResident(vector);
    EXPECT_FALSE(kit::CanUnload()) << "vector " << int(vector);
    // The table shows the newest hook, which is the other resident's.
    EXPECT_EQ(kit::GetVector(vector).Offset, 0x0200);
    // The other resident's hook does not carry CHIMEBOX's code; the query
    // passes it and still reaches CHIMEBOX.
    std::uint16_t s = 0, o = 0;
    EXPECT_TRUE(TableQuery(s, o));
    EXPECT_EQ(s, segment);

    StopChild(other);
    // The other program was killed without unhooking, so a hook whose owner has ended must no
    // longer count.
    EXPECT_TRUE(kit::CanUnload());
    // The next round depends on this release: with the copy still resident, MakeResidentMemory
    // would not return kMade.
    kit::RequestUnload();
    kit::ResidentCopy copy;
    EXPECT_EQ(kit::FindResidentCopy(kChimeboxSignature, copy), 0);
    EXPECT_NE(access(ObjectPath("QBAC").c_str(), F_OK), 0) << "released";
    EXPECT_FALSE(TableQuery(s, o));
  }
}

}  // namespace
}  // namespace chime

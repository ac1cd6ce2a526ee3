// The link-slot file and the notes file names kept in it: claims, frees and
// names read back from CLINKREC.DAT, stations claiming at the same moment,
// and slot names or numbers that could reach outside the data directory.
#include "addressbook/link_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "addressbook/state.h"
#include "common/tests/screen_fixture.h"
#include "firmbook/address_record.h"
#include "firmbook/firmbook_book.h"
#include "firmbook/notes_files.h"
#include "isam/tests/child_process.h"
#include "platform/dos_file.h"

namespace firmbook {
namespace {

using book::kClaimedMark;
using book::kFreeMark;

class LinkSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book::ResetBookState(FirmBook());
    book::Book.DataDir = platform::DosNameOf(scratch.path().string()) + "\\";
    book::Book.StartDir = platform::DosCurrentDirectory();
  }

  std::filesystem::path LinkFile() const { return scratch.path() / "CLINKREC.DAT"; }

  // The slots as a reader of the file sees them.
  std::vector<std::string> Slots() const {
    std::ifstream in(LinkFile(), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes.size() % 9, 0u);
    std::vector<std::string> slots;
    for (std::size_t at = 0; at + 9 <= bytes.size(); at += 9) {
      const std::size_t len = static_cast<std::uint8_t>(bytes[at]);
      EXPECT_LE(len, 8u);
      slots.push_back(bytes.substr(at + 1, len));
      // What follows the text is zero.
      EXPECT_EQ(bytes.substr(at + 1 + len, 8 - len), std::string(8 - len, '\0'));
    }
    return slots;
  }

  void WriteSlots(const std::vector<std::string>& slots) const {
    std::string bytes;
    for (const std::string& s : slots) {
      std::string slot(9, '\0');
      slot[0] = static_cast<char>(s.size());
      slot.replace(1, s.size(), s);
      bytes += slot;
    }
    std::ofstream(LinkFile(), std::ios::binary) << bytes;
  }

  static book::Record RecordOf(std::string_view company, std::int32_t slot) {
    book::Record r = book::ClearedRecord();
    book::SetFieldText(FirmBook(), r, kCompany, company);
    book::SetLinkSlot(r, slot);
    return r;
  }

  std::string InData(std::string_view file) const { return book::Book.DataDir + std::string(file); }

  common::testing::ScratchDirectory scratch;
};

TEST_F(LinkSlotTest, ClaimsFreesAndNamesReadBack) {
  const std::string claimed = kClaimedMark, free = kFreeMark;
  EXPECT_EQ(book::ClaimLinkSlot(), 0);  // the file is made
  EXPECT_EQ(book::ClaimLinkSlot(), 1);
  EXPECT_EQ(book::ClaimLinkSlot(), 2);
  EXPECT_EQ(Slots(), (std::vector<std::string>{claimed, claimed, claimed}));
  book::FreeLinkSlot(1);
  EXPECT_EQ(Slots(), (std::vector<std::string>{claimed, free, claimed}));
  EXPECT_EQ(book::ClaimLinkSlot(), 1);  // a record that never had notes gives its slot back
  EXPECT_EQ(book::ClaimLinkSlot(), 3);

  // Without permission a claimed slot has no name; with it one is made.
  const book::Record sons1 = RecordOf("A.B. & Sons Ltd", 0), sons2 = RecordOf("A.B. & Sons Ltd", 1);
  const book::Record none1 = RecordOf("", 2), none2 = RecordOf("", 3);
  EXPECT_EQ(NotesFileName(sons1, false), "");
  EXPECT_EQ(NotesFileName(sons1, true), InData("ABSONSLT.CNP"));
  EXPECT_EQ(NotesFileName(sons2, true), InData("ABSONSL1.CNP"));
  EXPECT_EQ(NotesFileName(none1, true), InData("1.CNP"));
  EXPECT_EQ(NotesFileName(none2, true), InData("12.CNP"));
  EXPECT_EQ(NotesFileName(sons1, false), InData("ABSONSLT.CNP"));  // named for good
  EXPECT_EQ(Slots(), (std::vector<std::string>{"ABSONSLT", "ABSONSL1", "1", "12"}));

  // Delete: the notes file goes and the slot is free for the next record.
  std::ofstream(scratch.path() / "ABSONSL1.CNP") << "notes";
  DeleteNotes(sons2);
  book::FreeLinkSlot(1);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "ABSONSL1.CNP"));
  EXPECT_EQ(Slots(), (std::vector<std::string>{"ABSONSLT", free, "1", "12"}));
  EXPECT_EQ(book::ClaimLinkSlot(), 1);
}

// A batch of new records claims its slots in one run: the free slots
// first, then the rest appended; given back in one run too.
TEST_F(LinkSlotTest, AClaimRunTakesTheFreeSlotsFirstThenAppendsTheRest) {
  const std::string claimed = kClaimedMark, free = kFreeMark;
  WriteSlots({claimed, free, "ACME", free});
  EXPECT_EQ(book::ClaimLinkSlots(4), (std::vector<std::int32_t>{1, 3, 4, 5}));
  EXPECT_EQ(Slots(),
            (std::vector<std::string>{claimed, claimed, "ACME", claimed, claimed, claimed}));
  EXPECT_EQ(book::ClaimLinkSlots(2), (std::vector<std::int32_t>{6, 7}));
  book::FreeLinkSlots({4, 1, 99});
  EXPECT_EQ(Slots(), (std::vector<std::string>{claimed, free, "ACME", claimed, free, claimed,
                                               claimed, claimed}));
  EXPECT_EQ(book::ClaimLinkSlots(3), (std::vector<std::int32_t>{1, 4, 8}));
}

TEST_F(LinkSlotTest, NewNameIsNoneWhoseNotesFileExists) {
  std::ofstream(scratch.path() / "ACME.CNP") << "someone else's notes";
  ASSERT_EQ(book::ClaimLinkSlot(), 0);
  EXPECT_EQ(NotesFileName(RecordOf("Acme", 0), true), InData("ACME1.CNP"));
}

TEST_F(LinkSlotTest, SlotNamesAndNumbersOutsideTheRuleNameNoFile) {
  for (const auto& [name, ok] :
       std::vector<std::pair<std::string, bool>>{{"A", true},
                                                 {"ABSONSLT", true},
                                                 {"1", true},
                                                 {"Z9", true},
                                                 {"", false},
                                                 {"acme", false},
                                                 {"AB CD", false},
                                                 {"..\\EVIL", false},
                                                 {"A.CNP", false},
                                                 {"C:X", false},
                                                 {std::string(kClaimedMark), false},
                                                 {"\x80", false}}) {
    EXPECT_EQ(book::IsSlotName(name), ok) << name;
  }

  WriteSlots({"..\\EVIL", "acme", "", std::string(kFreeMark)});
  std::filesystem::create_directory(scratch.path() / "inner");
  book::Book.DataDir = platform::DosNameOf((scratch.path() / "inner").string()) + "\\";
  std::filesystem::rename(LinkFile(), scratch.path() / "inner" / "CLINKREC.DAT");
  std::ofstream(scratch.path() / "EVIL.CNP") << "outside the data directory";
  for (std::int32_t slot : {0, 1, 2, 3, 4, 99, -1}) {
    const book::Record r = RecordOf("Acme", slot);
    EXPECT_EQ(NotesFileName(r, false), "") << slot;
    DeleteNotes(r);
  }
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "EVIL.CNP"));
  // A slot outside the file gets no name and the file does not grow.
  EXPECT_EQ(NotesFileName(RecordOf("Acme", 4), true), "");
  EXPECT_EQ(std::filesystem::file_size(scratch.path() / "inner" / "CLINKREC.DAT"), 36u);
  // A slot without a valid name gets a new one.
  EXPECT_EQ(NotesFileName(RecordOf("Acme", 0), true), InData("ACME.CNP"));
}

TEST_F(LinkSlotTest, VolumeNameGivesWayToTheStartDrive) {
  book::Book.StartDir = "F:\\SUITE";
  const std::pair<std::string, std::string> cases[] = {
      {"SYS:\\DATA\\ACME.CNP", "F:\\DATA\\ACME.CNP"},
      {"AB:\\ACME.CNP", "F:\\ACME.CNP"},
      {"C:\\DATA\\ACME.CNP", "C:\\DATA\\ACME.CNP"},
      {"\\DATA\\ACME.CNP", "\\DATA\\ACME.CNP"},
  };
  for (const auto& [name, used] : cases) EXPECT_EQ(ApplyVolumeRule(name), used);
}

// Stations as processes: each claims slots as fast as it can and frees
// every third one at once, all at the same moment. The slots each ends up
// holding are its own, and the file says so.
TEST_F(LinkSlotTest, StationsClaimingAtOnceNeverShareASlot) {
  constexpr int kStations = 4;
  constexpr int kClaims = 150;
  std::vector<std::unique_ptr<isam::testing::ChildProcess>> stations;
  for (int s = 0; s < kStations; ++s) {
    stations.push_back(
        std::make_unique<isam::testing::ChildProcess>([](isam::testing::ChildProcess& self) {
          if (!self.Await()) return 1;
          for (int i = 0; i < kClaims; ++i) {
            const std::int32_t slot = book::ClaimLinkSlot();
            if (slot < 0) return 2;
            if (i % 3 == 2) {
              book::FreeLinkSlot(slot);
              continue;
            }
            if (!self.Report(slot)) return 3;
          }
          return 0;
        }));
    ASSERT_TRUE(stations.back()->Started());
  }
  for (auto& s : stations) ASSERT_TRUE(s->Signal());
  std::vector<std::set<std::int32_t>> held(kStations);
  for (int s = 0; s < kStations; ++s) {
    std::int32_t slot = 0;
    for (int i = 0; i < kClaims - kClaims / 3; ++i) {
      ASSERT_TRUE(stations[s]->Receive(slot));
      EXPECT_TRUE(held[s].insert(slot).second) << "station " << s << " got " << slot << " twice";
    }
    EXPECT_EQ(stations[s]->Wait(), 0);
  }
  const std::vector<std::string> slots = Slots();
  std::set<std::int32_t> all;
  for (const auto& h : held) {
    for (std::int32_t slot : h) {
      EXPECT_TRUE(all.insert(slot).second) << "slot " << slot << " held by two stations";
      ASSERT_LT(slot, static_cast<std::int32_t>(slots.size()));
      EXPECT_EQ(slots[slot], kClaimedMark) << slot;
    }
  }
  for (std::size_t n = 0; n < slots.size(); ++n) {
    if (!all.count(static_cast<std::int32_t>(n))) {
      EXPECT_EQ(slots[n], kFreeMark) << n;
    }
  }
}

}  // namespace
}  // namespace firmbook

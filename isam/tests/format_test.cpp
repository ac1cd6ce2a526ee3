// The files as bytes: a small file set written by the engine and read back
// here with a reader of the layouts of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "isam/data_file.h"
#include "isam/error_model.h"
#include "isam/file_set_raw.h"
#include "isam/index_file.h"

namespace isam::testing {
namespace {

using namespace isam::plain;
using Bytes = std::vector<std::uint8_t>;

// Kept apart from the engine's own code, so a mistake there cannot cancel out here. Going through
// unsigned lets a high byte of 0x80 or more set the sign: FF FF FF FF reads as -1.
std::int32_t I32(const Bytes& b, std::size_t at) {
  return std::int32_t(std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 |
                      std::uint32_t(b.at(at + 2)) << 16 | std::uint32_t(b.at(at + 3)) << 24);
}
int U16(const Bytes& b, std::size_t at) {
  return b.at(at) | b.at(at + 1) << 8;
}

struct DiskEntry {
  std::int32_t recNo, child;
  std::string key;
};

// Page n of the index at rowOffset with key length k, as the format says.
std::vector<DiskEntry> ReadPage(const Bytes& ix, std::size_t rowSize, std::size_t rowOffset, int k,
                                int n, std::int32_t* leftmost) {
  // A row holds one page of every index side by side, so page n of an index lies at n rows plus
  // that index's offset in the row.
  std::size_t at = n * rowSize + rowOffset;
  int count = U16(ix, at);
  *leftmost = I32(ix, at + 2);
  std::vector<DiskEntry> entries;
  for (int i = 0; i < count; ++i) {
    // Entries have a fixed stride of k + 9 whatever the length of their key. With k = 5 they start
    // at 6, 20 and 34, and BETA leaves its fifth text byte unused.
    std::size_t e = at + 6 + i * (k + 9);
    int len = ix.at(e + 8);
    entries.push_back(
        {I32(ix, e), I32(ix, e + 4), std::string(ix.begin() + e + 9, ix.begin() + e + 9 + len)});
  }
  return entries;
}

class FormatTest : public EngineTest {};

TEST_F(FormatTest, NewSetIsOneHeaderSlotMarkedDirtyUntilClosed) {
  KeyTable keys{};
  // A key length of 5 gives pages of (5 + 9) * 62 + 6 = 874 bytes, the size expected of the index
  // file below.
  keys[0] = {5, 0};
  FileSet* fs = nullptr;
  CreateFileSetRaw(fs, Name("NEW"), 30, 1, keys);
  ASSERT_DB_OK();
  Bytes dat = ReadHost("NEW.DAT");
  ASSERT_EQ(dat.size(), 30u);
  // The dirty byte is set before the header has any content, so a program that dies before the
  // first close leaves a set that the open refuses.
  EXPECT_EQ(dat[20], 1);
  EXPECT_EQ(I32(dat, 12), 0);  // header of zeros until the close
  Bytes ix = ReadHost("NEW.IX");
  EXPECT_EQ(ix, Bytes(874, 0));
  CloseFileSetRaw(fs);
  ASSERT_DB_OK();
  dat = ReadHost("NEW.DAT");
  ASSERT_EQ(dat.size(), 30u);
  // -1 is the empty free chain. The root at offset 16 of the index uses 0 for none, since page 0
  // is the header.
  EXPECT_EQ(I32(dat, 0), -1);
  EXPECT_EQ(I32(dat, 4), 0);
  EXPECT_EQ(I32(dat, 8), 0);
  EXPECT_EQ(I32(dat, 12), 30);
  EXPECT_EQ(I32(dat, 16), 1);
  EXPECT_EQ(dat[20], 0);
  // The header takes 21 bytes, and the remaining 9 of the 30 byte slot stay zero.
  EXPECT_EQ(Bytes(dat.begin() + 21, dat.end()), Bytes(9, 0));
  ix = ReadHost("NEW.IX");
  ASSERT_EQ(ix.size(), 874u);
  EXPECT_EQ(I32(ix, 0), -1);
  EXPECT_EQ(I32(ix, 12), 874);
  EXPECT_EQ(I32(ix, 16), 0);
}

TEST_F(FormatTest, HeadersRecordsAndPagesAsWritten) {
  FileSet* fs = Create("FMT", 30, {{5, 0}, {12, 1}});
  ASSERT_NE(fs, nullptr);
  const char* names[] = {"ALPHA", "BETA", "GAMMA"};
  for (int i = 0; i < 3; ++i) {
    char rec[30] = {};
    (void)std::snprintf(rec + 4, sizeof rec - 4, "%s record", names[i]);
    std::int32_t r = 0;
    AddRecord(fs, r, rec);
    ASSERT_DB_OK();
    AddKey(fs, 1, r, std::string(names[i]).substr(0, 5));
    AddKey(fs, 2, r, "SAME");
    ASSERT_DB_OK();
  }
  // Deleting a record does not touch the indexes. Its keys stay, which is why both still count 3
  // entries below and BETA still names record 2.
  DeleteRecord(fs, 2);
  ASSERT_DB_OK();
  CloseFileSetRaw(fs);
  ASSERT_DB_OK();

  Bytes dat = ReadHost("FMT.DAT");
  ASSERT_EQ(dat.size(), 4u * 30);
  EXPECT_EQ(I32(dat, 0), 2);  // free head
  EXPECT_EQ(I32(dat, 4), 1);  // free count
  EXPECT_EQ(I32(dat, 8), 3);  // highest
  EXPECT_EQ(I32(dat, 12), 30);
  EXPECT_EQ(I32(dat, 16), 2);
  EXPECT_EQ(dat[20], 0);
  EXPECT_EQ(I32(dat, 60), -1);  // the freed slot links to the end of the chain
  // Slot 2 starts at 2 * 30 = 60. The delete overwrote just its first 4 bytes with the link, so
  // the text from 64 on survives.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&dat[64])), "BETA record");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&dat[94])), "GAMMA record");

  // The pages are 874 and 1308 bytes, so a row is 2182. The file has two rows, the headers and
  // page 1 of both indexes, and the second index's page 1 starts at 2182 + 874 = 3056.
  const std::size_t page1 = 14 * 62 + 6, page2 = 21 * 62 + 6, row = page1 + page2;
  Bytes ix = ReadHost("FMT.IX");
  ASSERT_EQ(ix.size(), 2 * row);
  for (std::size_t off : {std::size_t(0), page1}) {
    EXPECT_EQ(I32(ix, off + 0), -1);
    EXPECT_EQ(I32(ix, off + 4), 0);
    EXPECT_EQ(I32(ix, off + 8), 1);
    EXPECT_EQ(I32(ix, off + 16), 1);
    EXPECT_EQ(I32(ix, off + 22), 3);
    EXPECT_EQ(ix[off + 21], 0);
  }
  EXPECT_EQ(I32(ix, 12), int(page1));
  EXPECT_EQ(I32(ix, page1 + 12), int(page2));
  EXPECT_EQ(ix[20], 0);
  // Byte 20 holds the second number of the key's specification, 0 for the first index and 1 for
  // the second, which takes the same key three times.
  EXPECT_EQ(ix[page1 + 20], 1);

  std::int32_t leftmost = -1;
  auto e1 = ReadPage(ix, row, 0, 5, 1, &leftmost);
  // A leftmost child of 0 means there is nothing below: with three entries the root is itself a
  // leaf.
  EXPECT_EQ(leftmost, 0);
  ASSERT_EQ(e1.size(), 3u);
  EXPECT_EQ(e1[0].key, "ALPHA");
  EXPECT_EQ(e1[1].key, "BETA");
  EXPECT_EQ(e1[2].key, "GAMMA");
  EXPECT_EQ(e1[1].recNo, 2);
  EXPECT_EQ(e1[2].child, 0);
  auto e2 = ReadPage(ix, row, page1, 12, 1, &leftmost);
  ASSERT_EQ(e2.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(e2[i].key, "SAME");
    EXPECT_EQ(e2[i].recNo, i + 1);
  }
  // Only the entries in use are written: the rest of the page slot keeps
  // the fill bytes the row was created with.
  EXPECT_EQ(Bytes(ix.begin() + row + 6 + 3 * 14, ix.begin() + row + page1), Bytes(page1 - 48, 0));
}

TEST_F(FormatTest, ChangeWritesTheDirtyByteAtOnceAndCloseClearsIt) {
  FileSet* fs = Create("DIRTY", 21, {});
  ASSERT_NE(fs, nullptr);
  // A set without keys has no index file at all.
  EXPECT_FALSE(std::ifstream(HostPath("DIRTY.IX")).good());
  EXPECT_EQ(ReadHost("DIRTY.DAT")[20], 0);
  char rec[21] = {};
  std::int32_t r = 0;
  AddRecord(fs, r, rec);
  ASSERT_DB_OK();
  // The byte must be on disk as soon as the first change is made, although the record itself may
  // still be waiting in the pool.
  EXPECT_EQ(ReadHost("DIRTY.DAT")[20], 1);
  // A program killed now leaves the set refused at the next open.
  Bytes killed = ReadHost("DIRTY.DAT");
  // The copy in killed was taken before this close, which clears the byte. Putting it back
  // afterwards gives the data file as a killed program would have left it.
  CloseFileSetRaw(fs);
  ASSERT_DB_OK();
  EXPECT_EQ(ReadHost("DIRTY.DAT")[20], 0);
  WriteHost("DIRTY.DAT", killed);
  FileSet* again = nullptr;
  OpenFileSetRaw(again, Name("DIRTY"), Name("DIRTY"), false);
  EXPECT_DB_ERROR(kErrSetNotUsable);
  EXPECT_EQ(again, nullptr);
}

}  // namespace
}  // namespace isam::testing

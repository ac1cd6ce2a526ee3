// An import into a real book on a disk that fills up: a failure injected at
// each file operation of an import in turn. The count must be what the
// book holds afterwards (after the rebuild the book then needs), the lines
// after the one that failed must not be read, and nothing may be doubled.
#include "addressbook/import_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "addressbook/field_use.h"
#include "addressbook/import_file.h"
#include "addressbook/tests/book_fixture.h"

namespace book::testing {
namespace {

using namespace firmbook;

constexpr int kLines = 24;

class ImportStoreTest : public BookTest {
 protected:
  static isam::KeyTable Keys() {
    isam::KeyTable keys{};
    keys[0] = {static_cast<std::uint8_t>(Desc().key1Length), 1};
    keys[1] = {static_cast<std::uint8_t>(Desc().key2Length), 1};
    return keys;
  }
  // The book as a station finds it after this run: closed, opened again,
  // and rebuilt when the open refuses it.
  static void Reopen() {
    isam::DbCloseFileSet(Book.AddressSet);
    isam::DbOpenFileSet(Book.AddressSet, Book.NamesBase);
    if (isam::DbOk) return;
    ASSERT_EQ(isam::DbError, isam::kErrSetNotUsable);
    isam::RebuildFileSet(Book.NamesBase, Desc().recordLength, 2, Keys(),
                         [](const void* record, int keyNo) {
                           Record r;
                           std::memcpy(r.data(), record, r.size());
                           return RecordKey(Desc(), r, keyNo);
                         });
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
    isam::DbOpenFileSet(Book.AddressSet, Book.NamesBase);
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
  }
  void Fresh() {
    isam::DbCloseFileSet(Book.AddressSet);
    isam::EraseFileSetFiles(Book.NamesBase);
    std::filesystem::remove(scratch.path() / "CLINKREC.DAT");
    isam::DbCreateFileSet(Book.AddressSet, Book.NamesBase, Desc().recordLength, 2, Keys());
    ASSERT_TRUE(isam::DbOk) << isam::DbError;
  }
  // The line numbers of the records in the book (line n has First "Ln").
  static std::multiset<int> LinesInBook() {
    std::multiset<int> lines;
    for (const Record& r : Stored()) lines.insert(std::stoi(Text(r, kFirst).substr(1)));
    return lines;
  }
};

TEST_F(ImportStoreTest, ADiskFullAtAnyWriteEndsTheImportThereWithTheCountTheBookHolds) {
  std::string csv;
  for (int i = 1; i <= kLines; ++i) csv += ",L" + std::to_string(i) + ",Hale,Kiln\r\n";
  WriteFile(scratch.path() / "IN.CSV", csv);
  int ended = 0, unknown = 0;
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE("disk full at file operation " + std::to_string(n));
    Fresh();
    // For any question a failure asks: each answer comes after a pause, as
    // the questions take only keys pressed once they are shown.
    for (int i = 0; i < 100; ++i) {
      keys.Idle(50);
      keys.Type("N");
    }
    ImportCounts counts;
    ImportHooks hooks;
    hooks.store = StoreImportedRecord;
    platform::FailFileOperation(n, platform::kDosDiskFull);
    const int rc =
        ImportFile(FirmBook(), DefaultFieldUse(FirmBook()), Book.DataDir + "IN.CSV", hooks, counts);
    const bool reached = platform::FailFileOperation(0) >= n;
    Reopen();
    const std::multiset<int> lines = LinesInBook();
    const auto held = static_cast<std::int32_t>(lines.size());
    if (!reached) {
      EXPECT_EQ(counts.stored, kLines);
      EXPECT_EQ(held, kLines);
      break;
    }
    if (rc != 0) {  // the import file's own open or read
      EXPECT_EQ(held, counts.stored);
      continue;
    }
    if (counts.endLine == 0) {
      // Nothing failed, or a lock call was refused (it counts as busy) and
      // given up: that line alone is lost.
      EXPECT_EQ(counts.stored + counts.notStored, kLines);
      EXPECT_LE(counts.notStored, 1);
      EXPECT_EQ(counts.stored, held);
    } else {
      ++ended;
      // Every line before the failed one is in the book, none after it.
      for (int line = 1; line < counts.endLine; ++line) EXPECT_EQ(lines.count(line), 1u) << line;
      EXPECT_TRUE(lines.empty() || *lines.rbegin() <= counts.endLine);
      // Each line read is counted once; the failed one only when known.
      EXPECT_EQ(counts.stored + counts.notStored + (counts.endLineUnknown ? 1 : 0), counts.endLine);
      if (counts.endLineUnknown) {
        ++unknown;
        EXPECT_EQ(counts.notStored, 0);
      } else {
        EXPECT_EQ(counts.stored, held);
      }
    }
    EXPECT_EQ(std::set<int>(lines.begin(), lines.end()).size(), lines.size());  // none twice
    EXPECT_LE(held, counts.stored + 1);
    EXPECT_GE(held, counts.stored);
  }
  EXPECT_GT(ended, kLines);  // many failure points were met inside stores
  EXPECT_GT(unknown, 0);     // and some of them left the book for a rebuild
}

}  // namespace
}  // namespace book::testing

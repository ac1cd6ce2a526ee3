// An import into a real book on a disk that fills up: a failure injected at
// each file operation of an import in turn. The count must be what the
// book holds afterwards (after the rebuild the book then needs; the lines
// of a batch whose release failed are counted as unknown), the lines after
// the one that failed must not be stored, and nothing may be doubled.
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

// Two batches: a failure in the second meets one whose release is done.
constexpr int kLines = static_cast<int>(kImportBatch) + 44;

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
  int ended = 0, endedInSecond = 0, unknown = 0;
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
    // What the store said of each line, by line number.
    std::set<int> storedLines, unknownLines, notStoredLines;
    hooks.store = [&](std::span<const Record> records) {
      std::vector<LineStore> out = StoreImportedRecords(records);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const int line = std::stoi(Text(records[i], kFirst).substr(1));
        if (out[i] == LineStore::kStored || out[i] == LineStore::kEndStored) {
          storedLines.insert(line);
        } else if (out[i] == LineStore::kUnknown || out[i] == LineStore::kEndUnknown) {
          unknownLines.insert(line);
        } else {
          notStoredLines.insert(line);
        }
      }
      return out;
    };
    platform::FailFileOperation(n, platform::kDosDiskFull);
    const int rc =
        ImportFile(FirmBook(), DefaultFieldUse(FirmBook()), Book.DataDir + "IN.CSV", hooks, counts);
    const bool reached = platform::FailFileOperation(0) >= n;
    Reopen();
    const std::multiset<int> lines = LinesInBook();
    const auto held = static_cast<std::int32_t>(lines.size());
    EXPECT_EQ(std::set<int>(lines.begin(), lines.end()).size(), lines.size());  // none twice
    // The counts are the store's own word, line by line.
    EXPECT_EQ(counts.stored, static_cast<std::int32_t>(storedLines.size()));
    EXPECT_EQ(counts.unknown, static_cast<std::int32_t>(unknownLines.size()));
    EXPECT_EQ(counts.notStored, static_cast<std::int32_t>(notStoredLines.size()));
    // What it counted as stored is there, what it counted as not is not,
    // and nothing else is but what it could not tell.
    for (int line : storedLines) EXPECT_EQ(lines.count(line), 1u) << line;
    for (int line : notStoredLines) EXPECT_EQ(lines.count(line), 0u) << line;
    for (int line : lines) {
      EXPECT_TRUE(storedLines.count(line) || unknownLines.count(line)) << line;
    }
    if (!reached) {
      EXPECT_EQ(counts.stored, kLines);
      EXPECT_EQ(held, kLines);
      break;
    }
    if (rc != 0) continue;  // the import file's own open or read
    if (counts.endLine == 0) {
      // Nothing failed, or a lock call was refused (it counts as busy) and
      // given up: that line alone is lost.
      EXPECT_EQ(counts.stored + counts.notStored, kLines);
      EXPECT_LE(counts.notStored, 1);
      EXPECT_EQ(counts.unknown, 0);
    } else {
      ++ended;
      if (counts.endLine > static_cast<std::int32_t>(kImportBatch)) {
        ++endedInSecond;
        // The first batch was released: it stays counted and in the book.
        EXPECT_GE(counts.stored + counts.notStored, static_cast<std::int32_t>(kImportBatch));
      }
      // Each line up to the failed one is counted once, none after it is
      // stored.
      EXPECT_EQ(counts.stored + counts.notStored + counts.unknown, counts.endLine);
      EXPECT_TRUE(lines.empty() || *lines.rbegin() <= counts.endLine);
      if (counts.endLineUnknown) {
        ++unknown;
        EXPECT_GE(counts.unknown, 1);
        EXPECT_EQ(counts.unknownFrom + counts.unknown - 1, counts.endLine);
      } else {
        EXPECT_EQ(counts.unknown, 0);
      }
    }
  }
  // Failure points were met inside the stores of both batches.
  EXPECT_GT(endedInSecond, 0);
  EXPECT_GT(ended, endedInSecond);
  EXPECT_GT(unknown, 0);  // and some of them left the book for a rebuild
}

}  // namespace
}  // namespace book::testing

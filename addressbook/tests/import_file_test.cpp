// Import files as the disk gives them: blocks, odd files, a round trip with
// the export lines; and the field-use file when it is short or nonsense.
#include "addressbook/import_file.h"

#include <gtest/gtest.h>

#include <random>

#include "addressbook/field_use.h"
#include "addressbook/tests/book_fixture.h"
#include "addressbook/transfer_lines.h"

namespace book::testing {
namespace {

using namespace firmbook;

// A store of single records as the batch hook: outcomes in order, up to
// one that ends the import.
std::function<std::vector<LineStore>(std::span<const Record>)> EachRecord(
    const std::function<LineStore(const Record&)>& store) {
  // The returned function holds its own copy of store, so it stays usable after the argument
  // passed in is gone.
  return [store](std::span<const Record> records) {
    std::vector<LineStore> out;
    for (const Record& r : records) {
      out.push_back(store(r));
      // The ending outcome is pushed before the loop breaks, so it is the last one in the vector.
      // A result shorter than the batch means the records after it were not tried.
      if (EndsImport(out.back())) break;
    }
    return out;
  };
}

class ImportFileTest : public BookTest {
 protected:
  // Imports bytes written to a file; the records handed over to be stored.
  std::vector<Record> Import(std::string_view bytes, ImportCounts& counts,
                             const FieldUse& use = DefaultFieldUse(FirmBook())) {
    WriteFile(scratch.path() / "IN.CSV", bytes);
    std::vector<Record> stored;
    ImportHooks hooks;
    // The record is noted before its outcome is chosen, so the returned list holds the refused
    // records too. Callers compare its size with stored plus notStored.
    hooks.store = EachRecord([&](const Record& r) {
      stored.push_back(r);
      // Every fourth store is given up at a lock.
      return stored.size() % 4 != 0 ? LineStore::kStored : LineStore::kNotStored;
    });
    // EXPECT and not ASSERT: a helper that returns a value cannot use the fatal form, so after a
    // failed import the records seen so far still come back.
    EXPECT_EQ(ImportFile(FirmBook(), use, Book.DataDir + "IN.CSV", hooks, counts), 0);
    return stored;
  }
};

TEST_F(ImportFileTest, CountsStoredFailedAndSkippedLines) {
  ImportCounts c;
  // Columns 1 Title and 10 (no field) fill no empty-test field; the fourth
  // store fails; a last line without an end counts.
  const auto stored = Import("a,b\r\n,,,,,,,,,x\r\nMr\r\n\r\n,c\r\n,d\r\n,e\r\n,f", c);
  EXPECT_EQ(stored.size(), 5u);
  EXPECT_EQ(c.stored, 4);
  EXPECT_EQ(c.notStored, 1);
  EXPECT_EQ(c.skipped, 2);
}

TEST_F(ImportFileTest, BadFilesEndWithAClearCountAndBoundedRecords) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string binary(256 * 1024, '\0');
  for (char& b : binary) b = static_cast<char>(rng());
  const std::string megabyteLine = "Ann," + std::string(1 << 20, 'q');
  struct Case {
    const char* name;
    std::string bytes;
    // The number of records expected, or -1 where the test does not fix it and checks just the
    // sums and the field lengths.
    std::int32_t records;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"a megabyte without a line end", megabyteLine, 1},
      {"binary", binary, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportCounts counts;
    const auto stored = Import(c.bytes, counts);
    if (c.records >= 0) {
      EXPECT_EQ(static_cast<std::int32_t>(stored.size()), c.records);
    }
    // Each record handed to the store must be counted once, as stored or as not stored, whatever
    // the bytes were.
    EXPECT_EQ(counts.stored + counts.notStored, static_cast<std::int32_t>(stored.size()));
    for (const Record& r : stored) {
      for (int f = 1; f <= FirmBook().FieldCount(); ++f)
        EXPECT_LE(Text(r, f).size(), FirmBook().Field(f).capacity);
    }
  }
}

TEST_F(ImportFileTest, EachEncodingGivesTheSameLettersAndNoTextIsRefusedWhole) {
  // The length is given because the text holds NUL bytes, at which a plain literal would end: 2
  // bytes of mark and 8 characters of 2 bytes make 18.
  const std::string utf16le("\xFF\xFE\xDC\0b\0,\0M\0\xFC\0l\0\r\0\n\0", 18);
  const std::string utf16be("\xFE\xFF\0\xDC\0b\0,\0M\0\xFC\0l\0\r\0\n", 18);
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;  // Title|First of each record handed over
    // Line numbers count from 1, and 0 says that no such line was found.
    std::int32_t nonUtf8Line, nulLine;
  };
  const Case cases[] = {
      {"UTF-16 LE with its mark",
       utf16le,
       {"\x9a"
        "b|M\x81l"},
       0,
       0},
      {"UTF-16 BE with its mark",
       utf16be,
       {"\x9a"
        "b|M\x81l"},
       0,
       0},
      {"UTF-8 with its mark", "\xef\xbb\xbf,M\xc3\xbcl\r\n", {"|M\x81l"}, 0, 0},
      // A stray byte in line 2 makes the file code page 437, and the
      // UTF-8 of line 1 is then read byte by byte.
      {"code page 437", ",M\xc3\xbcl\r\n,M\x81l\r\n", {"|Ml", "|M\x81l"}, 2, 0},
      {"a NUL byte in line 3",
       std::string(",Ann\r\n,Bo\r\n\0\x7f"
                   "ELF\r\n",
                   17),
       {},
       0,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportCounts counts;
    const auto stored = Import(c.bytes, counts);
    std::vector<std::string> names;
    for (const Record& r : stored) names.push_back(Text(r, kTitle) + "|" + Text(r, kFirst));
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(counts.text.firstNonUtf8Line, c.nonUtf8Line);
    EXPECT_EQ(counts.text.nulLine, c.nulLine);
  }
}

TEST_F(ImportFileTest, AStoreThatEndsTheImportLeavesTheRestUnreadAndNamesItsLine) {
  struct Case {
    LineStore end;
    std::int32_t stored, notStored;
    bool unknown;
  };
  // The third record counts as stored, as not stored, or in neither count when its outcome is
  // unknown; the two before it are stored in each case.
  const Case cases[] = {
      {LineStore::kEndStored, 3, 0, false},
      {LineStore::kEndNotStored, 2, 1, false},
      {LineStore::kEndUnknown, 2, 0, true},
  };
  // Line 2 fills no empty-test field; the third record's store fails.
  WriteFile(scratch.path() / "IN.CSV", ",a\r\nMr\r\n,b\r\n,c\r\n,d\r\n,e\r\n");
  for (const Case& c : cases) {
    // Starts again for each case, since the same file is read three times and the third call must
    // be the one that ends the import.
    int asked = 0;
    ImportHooks hooks;
    hooks.store =
        EachRecord([&](const Record&) { return ++asked == 3 ? c.end : LineStore::kStored; });
    ImportCounts counts;
    EXPECT_EQ(
        ImportFile(FirmBook(), DefaultFieldUse(FirmBook()), Book.DataDir + "IN.CSV", hooks, counts),
        0);
    // Five records are in the file, so a count of 3 shows that the last two were not offered again
    // after the end.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(counts.stored, c.stored);
    EXPECT_EQ(counts.notStored, c.notStored);
    EXPECT_EQ(counts.endLine, 4);
    EXPECT_EQ(counts.endLineUnknown, c.unknown);
    EXPECT_NE(ImportNotes(counts).find("stopped at line 4"), std::string::npos);
  }
}

// A batch whose lock release failed: its lines are neither stored nor
// failed, and the note names them for the check after the rebuild.
TEST_F(ImportFileTest, LinesOfAFailedReleaseAreCountedAsUnknownAndNamed) {
  WriteFile(scratch.path() / "IN.CSV", ",a\r\n,b\r\nMr\r\n,c\r\n,d\r\n,e\r\n,f\r\n");
  ImportHooks hooks;
  // Takes the batch whole instead of through EachRecord, because one failed release settles the
  // outcome of several lines together.
  hooks.store = [](std::span<const Record> records) {
    EXPECT_EQ(records.size(), 6u);
    // Five outcomes for six records: a is stored, b is not, c, d and e are unknown, and e ends the
    // import. The record f gets no outcome and enters no count.
    return std::vector<LineStore>{LineStore::kStored, LineStore::kNotStored, LineStore::kUnknown,
                                  LineStore::kUnknown, LineStore::kEndUnknown};
  };
  ImportCounts counts;
  ImportFile(FirmBook(), DefaultFieldUse(FirmBook()), Book.DataDir + "IN.CSV", hooks, counts);
  EXPECT_EQ(counts.stored, 1);
  EXPECT_EQ(counts.notStored, 1);
  EXPECT_EQ(counts.skipped, 1);
  EXPECT_EQ(counts.unknown, 3);
  EXPECT_EQ(counts.unknownFrom, 4);
  EXPECT_EQ(counts.endLine, 6);
  EXPECT_TRUE(counts.endLineUnknown);
  EXPECT_NE(ImportNotes(counts).find("stopped at line 6 (the book needs a rebuild; see whether "
                                     "lines 4 to 6 are in it)"),
            std::string::npos)
      << ImportNotes(counts);
}

// Records go to the store in full batches, each shown first as it is
// read; a stop between lines stores what was read before it.
TEST_F(ImportFileTest, BatchesGoFullToTheStoreAndAStopStoresWhatWasRead) {
  std::string csv;
  for (int i = 1; i <= 600; ++i) csv += ",L" + std::to_string(i) + "\r\n";
  WriteFile(scratch.path() / "IN.CSV", csv);
  std::vector<std::size_t> batches;
  int read = 0, readAtFirstStore = 0;
  ImportHooks hooks;
  // Comparing with a running number checks the order too: a record read twice or left out shifts
  // the ones that follow.
  hooks.read = [&](const Record& r) { EXPECT_EQ(Text(r, kFirst), "L" + std::to_string(++read)); };
  hooks.store = [&](std::span<const Record> records) {
    // Keeps how many records had been read when the first batch arrived. A value above
    // kImportBatch would mean that reading ran on past a full batch.
    if (batches.empty()) readAtFirstStore = read;
    batches.push_back(records.size());
    return std::vector<LineStore>(records.size(), LineStore::kStored);
  };
  // The test is for equality, so it relies on stop being asked after the 300th record and before
  // the next is read.
  hooks.stop = [&] { return read == 300; };
  ImportCounts counts;
  ImportFile(FirmBook(), DefaultFieldUse(FirmBook()), Book.DataDir + "IN.CSV", hooks, counts);
  // These two sizes hold while kImportBatch is from 150 to 299. A smaller batch would need more
  // than two stores, a larger one would leave no second part, and the 300 here would have to
  // change with it.
  EXPECT_EQ(batches, (std::vector<std::size_t>{kImportBatch, 300 - kImportBatch}));
  EXPECT_EQ(readAtFirstStore, static_cast<int>(kImportBatch));
  EXPECT_EQ(counts.stored, 300);
  // A stop asked for by the user of the hooks is no failure at a line, so no end line is set.
  EXPECT_EQ(counts.endLine, 0);
}

TEST_F(ImportFileTest, StopIsAskedBetweenBlocksOfAFileWithoutLineEnds) {
  // At 2048 bytes a block this is 50 blocks, far more than the three questions the test waits for.
  WriteFile(scratch.path() / "IN.CSV", std::string(100 * 1024, 'x'));
  int asked = 0;
  ImportHooks hooks;
  hooks.store = EachRecord([](const Record&) { return LineStore::kStored; });
  hooks.stop = [&] { return ++asked == 3; };
  ImportCounts counts;
  ImportFile(FirmBook(), DefaultFieldUse(FirmBook()), Book.DataDir + "IN.CSV", hooks, counts);
  // Exactly 3 shows both that the question comes without a line end and that it is not put again
  // once answered with true.
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(counts.stored, 0);
}

// Commas and double quotes inside a text are not kept by an import, so the
// texts here have none.
TEST_F(ImportFileTest, AnExportReadBackGivesTheSameRecords) {
  std::vector<Record> records = {
      Contact({{kTitle, "Dr"},
               {kFirst, "Anna"},
               {kSurname, "Bell"},
               {kCompany, "Kiln Quay & Co"},
               {kAddress1, "1 Mill Lane"},
               {kAddress4, "Leeds"},
               {kPostCode, "LS1 2AB"}}),
      Contact({{kFirst, std::string(20, 'f')},
               {kCompany, std::string(40, 'c')},
               {kPhoneNo, "0100 55"},
               {kNotes3,
                "\x82t\x82 \x9c"
                "5"},
               {kCodeI, "DATE"}}),
      Contact({{kSurname, "Ng"}}),
  };
  // Every field in its own column, last field first.
  FieldUse use = ClearedRecord();
  // With N fields, field 1 goes to column N and field N to column 1, so a mix-up of field and
  // column numbers would show. The export and the import below must share this same table.
  for (int f = 1; f <= FirmBook().FieldCount(); ++f)
    SetFieldText(FirmBook(), use, f, std::to_string(FirmBook().FieldCount() + 1 - f));
  std::string file;
  for (const Record& r : records)
    file += ExportLine(FirmBook(), FieldsByColumn(FirmBook(), use), r);
  ImportCounts counts;
  ImportHooks hooks;
  std::vector<Record> back;
  hooks.store = EachRecord([&](const Record& r) {
    back.push_back(r);
    return LineStore::kStored;
  });
  // The byte 82h in Notes3 is no valid UTF-8 where it stands, so the file is read back as code
  // page 437, the form the export wrote.
  WriteFile(scratch.path() / "IN.CSV", file);
  ImportFile(FirmBook(), use, Book.DataDir + "IN.CSV", hooks, counts);
  // Fatal on purpose, as the loop below indexes back by the positions in records.
  ASSERT_EQ(back.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_TRUE(SameFields(FirmBook(), back[i], records[i])) << i;
}

TEST_F(ImportFileTest, OnlyRegularFilesCanBeImported) {
  std::filesystem::create_directory(scratch.path() / "SUB");
  WriteFile(scratch.path() / "LIST.ACD", "a\r\n");
  // An empty result means that no file can be imported under the name. SUB exists but is a
  // directory; LIST without an extension is found as LIST.ACD.
  EXPECT_EQ(ResolveImportName(Book.DataDir + "SUB"), "");
  EXPECT_EQ(ResolveImportName(Book.DataDir + "LIST"), Book.DataDir + "LIST.ACD");
  EXPECT_EQ(ResolveImportName(Book.DataDir + "LIST.ACD"), Book.DataDir + "LIST.ACD");
  EXPECT_EQ(ResolveImportName(Book.DataDir + "NONE"), "");
  EXPECT_FALSE(IsImportFile("C:\\DEV\\NULL"));
}

TEST_F(ImportFileTest, AFieldUseFileThatIsShortOrNonsenseGivesTheDefaultOrItsNumbers) {
  const std::string name = Book.DataDir + std::string(FirmBook().fieldUseFile);
  const FieldUse def = DefaultFieldUse(FirmBook());
  EXPECT_EQ(ReadFieldUse(FirmBook(), name), def);  // missing

  WriteFile(scratch.path() / "CFldUse.dat", std::string(100, '\x05'));
  EXPECT_EQ(ReadFieldUse(FirmBook(), name), def);  // short

  // First and Title have usable columns. Surname is no number and Company is far out of range, and
  // both must read as column 0, which means no column.
  FieldUse odd = Contact({{kFirst, "3"}, {kSurname, "x"}, {kCompany, "99999999"}, {kTitle, "1"}});
  odd[FirmBook().Field(kPosition).offset] = 0xFF;  // a length beyond the field
  WriteFile(scratch.path() / "CFldUse.dat",
            std::string_view(reinterpret_cast<const char*>(odd.data()), 524));
  const FieldUse read = ReadFieldUse(FirmBook(), name);
  EXPECT_EQ(ColumnOf(FirmBook(), read, kFirst), 3);
  EXPECT_EQ(ColumnOf(FirmBook(), read, kTitle), 1);
  EXPECT_EQ(ColumnOf(FirmBook(), read, kSurname), 0);
  EXPECT_EQ(ColumnOf(FirmBook(), read, kCompany), 0);
  EXPECT_EQ(ColumnOf(FirmBook(), read, kPosition), 0);
  // Indexed by column, with place 0 unused: Title in 1, no field in 2, First in 3. The table ends
  // at the highest column in use.
  const std::vector<int> byColumn = FieldsByColumn(FirmBook(), read);
  EXPECT_EQ(byColumn, (std::vector<int>{0, kTitle, 0, kFirst}));
}

TEST_F(ImportFileTest, SavedFieldUseReplacesTheFileWhole) {
  // Longer than the 524 bytes of a saved file, so old bytes left at the end would show in the
  // size.
  WriteFile(scratch.path() / "CFldUse.dat", std::string(600, 'z'));
  FieldUse use = Contact({{kFirst, "2"}});
  SetLinkSlot(use, 77);
  SaveFieldUse(use);
  const std::string bytes = FileBytes(scratch.path() / "CFldUse.dat");
  ASSERT_EQ(bytes.size(), 524u);
  // The record was given link slot 77, yet the file must begin with eight zero bytes. The first
  // field follows at offset 8 as a length byte and its text: 1, then the digit 2.
  EXPECT_EQ(bytes.substr(0, 8), std::string(8, '\0'));
  EXPECT_EQ(bytes.substr(8, 2),
            "\x01"
            "2");
  // No file with the extension .$$$ may remain beside the finished one after a save.
  for (const auto& e : std::filesystem::directory_iterator(scratch.path()))
    EXPECT_NE(e.path().extension(), ".$$$") << e.path();
}

}  // namespace
}  // namespace book::testing

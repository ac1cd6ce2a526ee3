// The fixture of FIRMBOOK's in-process tests: the program on the memory
// console in a scratch suite (GEN30.DAT with DataPath DATA), single-user
// unless a test says otherwise, with keys typed as a user types them and
// the book's files read back through the engine.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/key_codes.h"
#include "common/settings.h"
#include "common/tests/recording_console.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"
#include "firmbook/address_record.h"
#include "firmbook/book/record.h"
#include "firmbook/book/run_book.h"
#include "firmbook/firmbook_book.h"
#include "isam/database.h"
#include "platform/dos_file.h"

namespace firmbook::testing {

using common::testing::DistinctColours;

// A contact by the fields a test cares about.
struct Contact {
  std::string first, surname, company, phone;
};

class BookTest : public common::testing::RecordingScreenTest {
 protected:
  void SetUp() override {
    RecordingScreenTest::SetUp();
    std::filesystem::create_directory(scratch.path() / "DATA");
    dataPath = platform::DosNameOf((scratch.path() / "DATA").string());
    ASSERT_LE(dataPath.size(), 40u) << "DataPath must fit GEN30.DAT";
    common::SettingsRecord s{};
    s.DataPath = dataPath;
    s.ProgramPath = dataPath;
    s.Colours = DistinctColours();
    s.ColourDisplay = 1;
    std::ofstream(scratch.path() / "GEN30.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(&s), sizeof s);
    setenv("QBX_NETKIND", "0", 1);
    setenv("QBXUSERNO", "7", 1);
  }
  void TearDown() override {
    unsetenv("QBX_NETKIND");
    unsetenv("QBXUSERNO");
    RecordingScreenTest::TearDown();
  }

  int Run(std::vector<std::string> args = {}) {
    return RunProgram([&args] { book::RunBook(FirmBook(), args); });
  }
  // Moves from First to field n with Enter, typing text there.
  void Field(int n, std::string_view text) {
    for (int i = 1; i < n; ++i) Press(common::kKeyEnter);
    Type(text);
  }
  // Ins, then each contact typed and accepted with F2, then Esc.
  void AddAll(const std::vector<Contact>& contacts) {
    Press(common::kKeyIns);
    for (const Contact& c : contacts) {
      Type(c.first);
      Press(common::kKeyEnter);
      Type(c.surname);
      for (int i = kSurname; i < kCompany; ++i) Press(common::kKeyEnter);
      Type(c.company);
      if (!c.phone.empty()) {
        for (int i = kCompany; i < kPhoneNo; ++i) Press(common::kKeyEnter);
        Type(c.phone);
      }
      Press(common::kKeyF2);
    }
    Press(common::kKeyEsc);
  }

  // The text shown in field n of the entry screen, without trailing blanks.
  std::string Shown(int n) const {
    const book::FieldSpec& f = FirmBook().Field(n);
    return common::TrimRight(Text(5 + f.column, 4 + f.row, f.length));
  }

  std::filesystem::path DataDir() const { return scratch.path() / "DATA"; }
  std::string DosDataDir() const { return dataPath + "\\"; }

  static std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The live records of a file set, read with the plain engine calls.
  static std::vector<book::Record> LiveRecords(const std::string& base) {
    std::vector<book::Record> out;
    isam::DbStartup();
    isam::DbInitPagePool(0);
    isam::FileSet* fs = nullptr;
    isam::DbOpenFileSet(fs, base);
    if (!isam::DbOk) return out;
    const std::int32_t length = isam::DbFileLength(fs);
    for (std::int32_t n = 1; n < length; ++n) {
      book::Record r{};
      isam::DbGetRecord(fs, n, r.data());
      if (isam::DbOk && book::ReservedOf(r) == 0) out.push_back(r);
    }
    isam::DbCloseFileSet(fs);
    isam::DbDonePagePool();
    return out;
  }
  std::vector<book::Record> Addresses() const { return LiveRecords(DosDataDir() + "CNAMES30"); }
  // The same contact's field n.
  static std::string F(const book::Record& r, int n) { return book::FieldText(FirmBook(), r, n); }

  common::testing::ScratchDirectory scratch;
  std::string dataPath;
};

}  // namespace firmbook::testing

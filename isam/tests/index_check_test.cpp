// The tree checker's reports: one small damaged index per report, each
// damage done to the bytes of a closed file set, each report expected word
// for word.
#include "isam/index_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "isam/data_file.h"
#include "isam/error_model.h"
#include "isam/file_set_raw.h"
#include "isam/index_file.h"
#include "isam/page_pool.h"
#include "platform/dos_file.h"

namespace isam::testing {
namespace {

using namespace isam::plain;
using Bytes = std::vector<std::uint8_t>;

void PutI32(Bytes& b, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = std::uint8_t(std::uint32_t(v) >> (8 * i));
}
std::int32_t GetI32(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(b.at(at + i)) << (8 * i);
  return std::int32_t(v);
}
void PutU16(Bytes& b, std::size_t at, int v) {
  b.at(at) = std::uint8_t(v);
  b.at(at + 1) = std::uint8_t(v >> 8);
}

// The index of key length 8: the header is page 0; a page is its entry
// count (2 bytes) and leftmost child (4), then 62 entries of record number
// (4), child (4) and key (9).
constexpr std::size_t kPage = (8 + 9) * 62 + 6;
constexpr std::size_t kRecord = 21;
constexpr std::size_t kFreeHead = 0, kHighest = 8, kRoot = 16;
constexpr std::size_t kLeftmost = 2;
std::size_t EntryAt(std::int32_t page, int i) {
  return page * kPage + 6 + (i - 1) * 17;
}

std::string Key(int i) {
  return "K" + std::to_string(1000 + i);
}

std::string Page(std::int32_t n) {
  return "page " + std::to_string(n);
}

class IndexCheckReports : public EngineTest {
 protected:
  // A closed set of 600 records under one index: a root over at least nine
  // leaves, and free pages from the keys 521..600 deleted again.
  void SetUp() override {
    EngineTest::SetUp();
    FileSet* fs = Create("CHK", kRecord, {{8, 0}});
    ASSERT_NE(fs, nullptr);
    char rec[kRecord] = {};
    for (int i = 1; i <= 600; ++i) {
      std::int32_t r = 0;
      AddRecord(fs, r, rec);
      AddKey(fs, 1, r, Key(i));
      ASSERT_DB_OK();
    }
    for (int i = 521; i <= 600; ++i) {
      DeleteKey(fs, 1, i, Key(i));
      ASSERT_DB_OK();
    }
    ASSERT_GE(fs->desc[1].freeCount, 1);
    CloseFileSetRaw(fs);
    ASSERT_DB_OK();
    ix_ = ReadHost("CHK.IX");
    root_ = GetI32(ix_, kRoot);
    ASSERT_GE(ix_.at(root_ * kPage), 8) << "the root has nine children";
  }
  // The root's children in key order.
  std::int32_t Child(int i) const {
    return i == 0 ? GetI32(ix_, root_ * kPage + kLeftmost) : GetI32(ix_, EntryAt(root_, i) + 4);
  }
  // The report of the set with ix as its index; armFault, when given, arms
  // a file fault just before the check.
  std::vector<std::string> Report(const Bytes& ix, std::uint64_t armFault = 0) {
    WriteHost("CHK.IX", ix);
    UsePool(16);
    FileSet* fs = nullptr;
    OpenFileSetRaw(fs, Name("CHK"), Name("CHK"), false, 0);
    EXPECT_DB_OK();
    if (!fs) return {"not opened"};
    if (armFault) platform::FailFileOperation(armFault, platform::kDosDriveNotReady);
    std::vector<std::string> report = CheckIndex(fs, 1);
    platform::FailFileOperation(0);
    CloseFileSetRaw(fs);
    return report;
  }

  Bytes ix_;
  std::int32_t root_ = 0;
};

bool Holds(const std::vector<std::string>& report, const std::string& line) {
  return std::find(report.begin(), report.end(), line) != report.end();
}

std::string Shown(const std::vector<std::string>& report) {
  std::string s;
  for (const auto& line : report) s += "\n  " + line;
  return s;
}

TEST_F(IndexCheckReports, ASoundIndexReportsNothing) {
  const auto report = Report(ix_);
  EXPECT_TRUE(report.empty()) << Shown(report);
}

TEST_F(IndexCheckReports, EachDamageHasItsReport) {
  const std::int32_t freePage = GetI32(ix_, kFreeHead);
  const std::int32_t highest = GetI32(ix_, kHighest);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string report;
    std::uint64_t fault = 0;  // the file operation that fails, from the check's start
  } cases[] = {
      {"a free page that leads back to itself",
       [&](Bytes& ix) { PutI32(ix, freePage * kPage, freePage); },
       "Free chain of the index loops at " + std::to_string(freePage)},
      {"a page the file cannot give", [](Bytes&) {},
       Page(root_) + " cannot be read (error " + std::to_string(kErrDriveNotReady) + ")", 1},
      {"a chain of inner pages deeper than a path can hold",
       [&](Bytes& ix) {
         // root, then children 0..6 each with one entry over the next: the
         // eighth level's page lies at depth 9.
         for (int i = 0; i < 7; ++i) {
           PutU16(ix, Child(i) * kPage, 1);
           PutI32(ix, Child(i) * kPage + kLeftmost, Child(i + 1));
           PutI32(ix, EntryAt(Child(i), 1) + 4, Child(i + 1));
         }
       },
       "Tree deeper than 8 levels at " + Page(Child(7))},
      {"a child past the last page",
       [&](Bytes& ix) { PutI32(ix, root_ * kPage + kLeftmost, highest + 5); },
       "Child " + Page(highest + 5) + " lies outside the index"},
      {"a leaf with fewer than 31 entries", [&](Bytes& ix) { PutU16(ix, Child(1) * kPage, 30); },
       Page(Child(1)) + " holds 30 entries"},
  };
  for (const Case& c : cases) {
    Bytes ix = ix_;
    c.damage(ix);
    const auto report = Report(ix, c.fault);
    EXPECT_TRUE(Holds(report, c.report))
        << c.what << ": " << c.report << " not in" << Shown(report);
  }
}

// The pool refuses such a page from the file; the checker sees it as a page
// changed in memory stands.
TEST_F(IndexCheckReports, AKeyLongerThanItsIndexInThePool) {
  WriteHost("CHK.IX", ix_);
  UsePool(16);
  FileSet* fs = nullptr;
  OpenFileSetRaw(fs, Name("CHK"), Name("CHK"), false, 0);
  ASSERT_DB_OK();
  PageBuffer* leaf = FetchPage(fs, 1, Child(1));
  ASSERT_NE(leaf, nullptr);
  leaf->image().EntryBytes(1)[8] = 9;  // the key's length byte
  const auto report = CheckIndex(fs, 1);
  const std::string expected = "Key longer than the index allows on " + Page(Child(1));
  EXPECT_TRUE(Holds(report, expected)) << expected << " not in" << Shown(report);
  leaf->image().EntryBytes(1)[8] = 8;  // not written back as it was
  CloseFileSetRaw(fs);
}

}  // namespace
}  // namespace isam::testing

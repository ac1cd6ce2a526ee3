// A file operation that fails, at every place in turn: the DOS layer fails
// the n-th operation for n = 1, 2, 3, ... of a workload of adds, rewrites
// and deletes inside write locks, until the workload gets through. After
// each run the set is opened again: it is sound and holds everything
// committed, or it is refused as unfinished (10010) and the rebuild gives
// back everything committed. A run whose failure no call reported ends
// with every change in.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include "workload.h"

namespace isam::testing {
namespace {

struct Change {
  enum Kind { kAdd, kRewrite, kDelete } kind;
  std::uint32_t id;
  std::uint32_t version;  // the new one for adds and rewrites
};
using Transaction = std::vector<Change>;

constexpr std::uint32_t kBaseRecords = 70;  // two levels in both indexes

class IoFaultTest : public LockTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    LockTest::SetUp();
    if (GetParam() == 2) StartShared();
    FileSet* fs = CreateSet("IOF", kWorkRecordLength, {{12, 0}, {8, 1}});
    ASSERT_NE(fs, nullptr);
    AddWorkRecords(fs, kBaseRecords, 1);
    ASSERT_DB_OK();
    base_ = ReadContent(fs, &baseWhere_);
    DbCloseFileSet(fs);
    ASSERT_DB_OK();
    for (const char* file : {"IOF.DAT", "IOF.IX", "IOF.DIA"}) saved_.push_back(ReadHost(file));
    MakeWorkload();
  }
  void TearDown() override {
    platform::FailFileOperation(0);
    LockTest::TearDown();
  }

  // Seven transactions of one to four changes; each record at most once in
  // a transaction.
  void MakeWorkload() {
    std::mt19937 rng(16);
    Content model = base_;
    std::uint32_t nextId = kBaseRecords + 1;
    for (int t = 0; t < 7; ++t) {
      Transaction tx;
      std::set<std::uint32_t> used;
      const int count = 1 + int(rng() % 4);
      for (int i = 0; i < count; ++i) {
        const unsigned dice = rng() % 3;
        auto it = model.begin();
        std::advance(it, rng() % model.size());
        if (dice == 0 || !used.insert(it->first).second) {
          tx.push_back({Change::kAdd, nextId, 0});
          used.insert(nextId++);
        } else if (dice == 1) {
          tx.push_back({Change::kRewrite, it->first, it->second + 1 + std::uint32_t(rng() % 9)});
        } else {
          tx.push_back({Change::kDelete, it->first, 0});
        }
      }
      for (const Change& c : tx) Apply(model, c);
      workload_.push_back(tx);
    }
    final_ = model;
  }

  static void Apply(Content& model, const Change& c) {
    if (c.kind == Change::kDelete) {
      model.erase(c.id);
    } else {
      model[c.id] = c.version;
    }
  }

  // One change, the record first, so that a failed record step leaves the
  // keys as they were.
  void Run(FileSet* fs, const Change& c, Content& model,
           std::map<std::uint32_t, std::int32_t>& where) {
    if (c.kind == Change::kAdd) {
      const auto rec = WorkRecord(c.id, c.version);
      std::int32_t n = 0;
      DbAddRecord(fs, n, rec.data());
      if (!DbOk) return;
      where[c.id] = n;
      DbAddKey(fs, 1, n, WorkKey(c.id, c.version, 1));
      if (DbOk) DbAddKey(fs, 2, n, WorkKey(c.id, c.version, 2));
    } else if (c.kind == Change::kRewrite) {
      const std::int32_t n = where.at(c.id);
      const auto rec = WorkRecord(c.id, c.version);
      DbPutRecord(fs, n, rec.data());
      if (DbOk) DbDeleteKey(fs, 2, n, WorkKey(c.id, model.at(c.id), 2));
      if (DbOk) DbAddKey(fs, 2, n, WorkKey(c.id, c.version, 2));
    } else {
      const std::int32_t n = where.at(c.id);
      DbDeleteRecord(fs, n);
      if (DbOk) DbDeleteKey(fs, 1, n, WorkKey(c.id, model.at(c.id), 1));
      if (DbOk) DbDeleteKey(fs, 2, n, WorkKey(c.id, model.at(c.id), 2));
    }
  }

  // What one run with the n-th operation failing leaves.
  struct Outcome {
    bool failed = false;   // some call reported a failure
    bool reached = false;  // the n-th operation came
    Content committed, withPending;
    std::set<std::uint32_t> touched;
  };

  Outcome RunWithFailureAt(std::uint64_t n) {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      WriteHost(std::array{"IOF.DAT", "IOF.IX", "IOF.DIA"}[i], saved_[i]);
    }
    std::filesystem::remove(HostPath("IOF.SAV"));
    Outcome out;
    out.committed = base_;
    auto where = baseWhere_;
    platform::FailFileOperation(n);
    FileSet* fs = nullptr;
    DbOpenFileSet(fs, Name("IOF"), kWorkRecordLength);
    out.failed = !DbOk;
    for (std::size_t t = 0; t < workload_.size() && !out.failed; ++t) {
      DbLockAll();
      if (!DbOk) {
        out.failed = true;
        break;
      }
      Content model = out.committed;
      for (const Change& c : workload_[t]) {
        out.touched.insert(c.id);
        Run(fs, c, model, where);
        if (!DbOk) break;
        Apply(model, c);
      }
      out.failed = !DbOk;
      out.withPending = out.committed;
      for (const Change& c : workload_[t]) Apply(out.withPending, c);
      DbUnlockAll();  // as a program does after it has shown a failure
      out.failed = out.failed || !DbOk;
      if (!out.failed) {
        out.committed = model;
        out.touched.clear();
      }
    }
    if (fs != nullptr) {
      DbCloseFileSet(fs);
      out.failed = out.failed || !DbOk;
    }
    out.reached = platform::FailFileOperation(0) >= n;
    return out;
  }

  Content base_, final_;
  std::map<std::uint32_t, std::int32_t> baseWhere_;
  std::vector<Transaction> workload_;
  std::vector<std::vector<std::uint8_t>> saved_;
};

TEST_P(IoFaultTest, EveryFailingOperationLosesNothingCommitted) {
  UsePool(8);  // pages reach the disk inside the write lock too
  int opened = 0, rebuilt = 0;
  std::uint64_t n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 20000u) << "the workload never gets through";
    const Outcome out = RunWithFailureAt(n);
    if (!out.reached) {
      EXPECT_FALSE(out.failed);
      break;
    }
    FileSet* fs = OpenSet("IOF");
    if (fs == nullptr) {
      ASSERT_EQ(DbError, kErrSetNotUsable) << "failure at operation " << n;
      EXPECT_TRUE(out.failed) << "an unreported failure at operation " << n;
      ++rebuilt;
      RebuildWorkSet(Name("IOF"));
      ASSERT_DB_OK() << "failure at operation " << n;
      fs = OpenSet("IOF");
      ASSERT_DB_OK() << "failure at operation " << n;
    } else {
      ++opened;
    }
    const Content found = ReadContent(fs);
    if (out.failed) {
      ExpectCommittedKept(found, out.committed, out.withPending, out.touched);
    } else {
      EXPECT_EQ(found, final_) << "an unreported failure at operation " << n;
    }
    ExpectIndexesComplete(fs);
    DbCloseFileSet(fs);
    ASSERT_DB_OK();
    if (HasFailure()) {
      ADD_FAILURE() << "failure at operation " << n;
      break;
    }
  }
  // The last run got through untouched and committed the whole workload.
  FileSet* fs = OpenSet("IOF");
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(ReadContent(fs), final_);
  EXPECT_GT(opened, 0);
  EXPECT_GT(rebuilt, 0);
  RecordProperty("operations", int(n - 1));
  RecordProperty("rebuilt", rebuilt);
}

INSTANTIATE_TEST_SUITE_P(Kinds, IoFaultTest, ::testing::Values(0, 2), [](const auto& info) {
  return info.param == 0 ? "SingleUser" : "Shared";
});

}  // namespace
}  // namespace isam::testing

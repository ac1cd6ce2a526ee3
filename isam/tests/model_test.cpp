// The index against a plain model: a sorted set of (key, record number),
// driven by fixed-seed random mixes of every key operation. Results, the
// cursor and the tree's invariants are compared as it goes and after the
// files are closed and opened again.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "isam/data_file.h"
#include "isam/error_model.h"
#include "isam/index_check.h"
#include "isam/index_file.h"

namespace isam::testing {
namespace {

using namespace isam::plain;
using Entry = std::pair<std::string, std::int32_t>;

struct ModelCase {
  const char* name;
  int keyLength;
  bool duplicates;
  int poolBuffers;
  int operations;
  unsigned seed;
};

class Model {
 public:
  explicit Model(bool dups) : dups_(dups) {}

  bool Contains(const Entry& e) const { return Match(e) != set_.end(); }
  // The entry an add of e would collide with, or the entry a delete of e
  // removes.
  std::set<Entry>::const_iterator Match(const Entry& e) const {
    if (dups_) return set_.find(e);
    auto it = set_.lower_bound({e.first, INT32_MIN});
    return (it != set_.end() && it->first == e.first) ? it : set_.end();
  }
  // First entry after (key, rec) as a repositioning search sees it.
  std::set<Entry>::const_iterator After(const Entry& e) const {
    return dups_ ? set_.upper_bound(e) : set_.upper_bound({e.first, INT32_MAX});
  }
  // First entry at or after (key, rec).
  std::set<Entry>::const_iterator AtOrAfter(const Entry& e) const {
    return dups_ ? set_.lower_bound(e) : set_.lower_bound({e.first, INT32_MIN});
  }
  std::set<Entry> set_;
  bool dups_;
};

class ModelTest : public EngineTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelTest, IndexAgreesWithTheModel) {
  const ModelCase& mc = GetParam();
  UsePool(mc.poolBuffers);
  FileSet* fs = Create("MODEL", 21, {{std::uint8_t(mc.keyLength), std::uint8_t(mc.duplicates)}});
  ASSERT_NE(fs, nullptr);
  constexpr int kRecords = 3000;
  char record[21] = {};
  for (int i = 0; i < kRecords; ++i) {
    std::int32_t r = 0;
    AddRecord(fs, r, record);
    ASSERT_DB_OK();
  }
  std::mt19937 rng(mc.seed);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  // A pool of keys from a small alphabet, so that keys are often equal or
  // prefixes of one another; lengths up to the key length.
  std::vector<std::string> keys;
  const int letters = mc.duplicates ? 4 : 8;
  for (int i = 0; i < 20000; ++i) {
    int len = pick(4) == 0 ? mc.keyLength : pick(mc.keyLength + 1);
    std::string k;
    for (int j = 0; j < len; ++j) k += "AaBbCcDd"[pick(letters)];
    keys.push_back(k);
  }

  Model model(mc.duplicates);
  // The engine's cursor as the model sees it: valid, and standing on an
  // entry or on none (before the first and after the last).
  bool valid = false;
  std::optional<Entry> pos;
  bool reposition = false;
  Entry held{"", 0};  // what a program holds from its last call

  auto check = [&](const char* where, int op) {
    auto report = CheckIndex(fs, 1);
    ASSERT_TRUE(report.empty()) << where << " after op " << op << ": " << report.front();
    ASSERT_EQ(fs->desc[1].entryCount, std::int32_t(model.set_.size()));
  };
  auto expectEntry = [&](std::set<Entry>::const_iterator it, std::int32_t r, const std::string& k,
                         int missError, int op) {
    if (it == model.set_.end()) {
      ASSERT_FALSE(DbOk) << "op " << op;
      ASSERT_EQ(DbError, missError) << "op " << op;
      pos.reset();
    } else {
      ASSERT_TRUE(DbOk) << "op " << op << " DbError " << DbError;
      ASSERT_EQ(k, it->first) << "op " << op;
      ASSERT_EQ(r, it->second) << "op " << op;
      pos = *it;
      held = *it;
    }
    valid = true;
  };

  for (int op = 0; op < mc.operations; ++op) {
    const int what = pick(100);
    std::string key = keys[pick(int(keys.size()))];
    std::int32_t rec = 1 + pick(kRecords);
    if (what < 34) {  // add
      AddKey(fs, 1, rec, key);
      if (model.Contains({key, rec})) {
        ASSERT_FALSE(DbOk);
        ASSERT_EQ(DbError, kErrKeyExists) << "op " << op;
      } else {
        ASSERT_TRUE(DbOk) << "op " << op << " DbError " << DbError;
        model.set_.insert({key, rec});
      }
      valid = false;
    } else if (what < 58) {  // delete, mostly of an entry that exists
      if (!model.set_.empty() && pick(5) != 0) {
        auto it = model.set_.begin();
        std::advance(it, pick(int(std::min<std::size_t>(model.set_.size(), 64))));
        if (pick(2)) it = model.AtOrAfter({key, rec});
        if (it == model.set_.end()) it = model.set_.begin();
        key = it->first;
        rec = it->second;
      }
      DeleteKey(fs, 1, rec, key);
      auto it = model.Match({key, rec});
      if (it == model.set_.end()) {
        ASSERT_FALSE(DbOk);
        ASSERT_EQ(DbError, kErrDeleteKeyNotFound) << "op " << op;
      } else {
        ASSERT_TRUE(DbOk) << "op " << op << " DbError " << DbError;
        model.set_.erase(it);
      }
      valid = false;
    } else if (what < 66) {  // find
      std::int32_t r = -1;
      FindKey(fs, 1, r, key);
      auto it = model.AtOrAfter({key, 0});
      if (it != model.set_.end() && it->first == key) {
        ASSERT_TRUE(DbOk) << "op " << op << " DbError " << DbError;
        ASSERT_EQ(r, it->second) << "op " << op;
        pos = *it;
        held = *it;
      } else {
        ASSERT_FALSE(DbOk);
        ASSERT_EQ(DbError, kErrKeyNotFound) << "op " << op;
        if (mc.duplicates) {
          pos = it == model.set_.end() ? std::nullopt : std::optional<Entry>(*it);
        } else if (it == model.set_.begin()) {
          pos.reset();
        } else {
          pos = *std::prev(it);
        }
      }
      valid = true;
    } else if (what < 74) {  // search
      std::int32_t r = 0;
      std::string k = key;
      SearchKey(fs, 1, r, k);
      expectEntry(model.AtOrAfter({key, 0}), r, k, kErrNothingAtOrAfter, op);
    } else if (what < 76) {  // clear
      ClearKey(fs, 1);
      ASSERT_TRUE(DbOk);
      valid = true;
      pos.reset();
    } else if (what < 77) {
      AllowReposition(fs, 1);
      reposition = true;
    } else {  // next or previous, from the entry last handed out
      const bool next = what < 89;
      std::int32_t r = held.second;
      std::string k = held.first;
      if (next) {
        NextKey(fs, 1, r, k);
      } else {
        PrevKey(fs, 1, r, k);
      }
      if (!valid && !reposition) {
        ASSERT_FALSE(DbOk);
        ASSERT_EQ(DbError, next ? kErrNextPositionLost : kErrPrevPositionLost) << "op " << op;
        continue;
      }
      std::set<Entry>::const_iterator it;
      if (next) {
        if (!valid) {
          it = model.After(held);
        } else {
          it = pos ? model.After(*pos) : model.set_.begin();
        }
      } else {
        auto from =
            !valid ? model.AtOrAfter(held) : (pos ? model.set_.find(*pos) : model.set_.end());
        it = from == model.set_.begin() ? model.set_.end() : std::prev(from);
      }
      expectEntry(it, r, k, next ? kErrNoNextKey : kErrNoPrevKey, op);
    }
    if (op % 2500 == 0) check("check", op);
    if (::testing::Test::HasFatalFailure()) return;
  }
  check("end", mc.operations);
  if (::testing::Test::HasFatalFailure()) return;

  Reopen(fs, "MODEL");
  ASSERT_NE(fs, nullptr);
  check("reopened", mc.operations);
  if (::testing::Test::HasFatalFailure()) return;
  ClearKey(fs, 1);
  for (const Entry& e : model.set_) {
    std::int32_t r = 0;
    std::string k;
    NextKey(fs, 1, r, k);
    ASSERT_DB_OK();
    ASSERT_EQ(k, e.first);
    ASSERT_EQ(r, e.second);
  }
  std::int32_t r = 0;
  std::string k;
  NextKey(fs, 1, r, k);
  EXPECT_DB_ERROR(kErrNoNextKey);
  if (mc.keyLength < kMaxKeyLength) {
    AddKey(fs, 1, 1, std::string(mc.keyLength + 1, 'A'));
    EXPECT_DB_ERROR(kErrKeyTooLong);
  }
  // The mix must have built a tree of some height, not a root alone.
  EXPECT_GT(model.set_.size(), 1000u);
  EXPECT_GT(fs->desc[1].allocated, 15);
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, ModelTest,
    ::testing::Values(ModelCase{"ShortDupsMinimalPool", 10, true, 8, 50000, 11},
                      ModelCase{"LongUniqueMinimalPool", 50, false, 8, 50000, 22},
                      ModelCase{"LongDupsLargePool", 50, true, 1000, 50000, 33},
                      ModelCase{"ShortUniqueLargePool", 6, false, 1000, 50000, 44}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace isam::testing

// The steps of one change to a file set under the write lock: a record
// added, rewritten or deleted, keys added and deleted. Each step that
// succeeds leaves how to take it back; when a later one fails, the steps
// done are taken back in reverse order while the lock is still held, so
// that no record is left without its keys nor a key without its record.
// Taking them back rather than leaving them done is deliberate: a record
// without its keys is found by no key and cannot be deleted from the
// screen, and keys without a record lead Next and Find to nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "isam/file_set.h"

namespace book {

class ChangeSteps {
 public:
  explicit ChangeSteps(isam::FileSet* fs) : fs_(fs) {}

  // Runs change with the lock rule (its failure shown); remembers undo
  // when it succeeded, takes every step back when it failed.
  bool Do(const std::function<void()>& change, std::function<void()> undo);

  bool AddRecord(std::int32_t& recNo, const void* record);
  // before: the record's bytes as they were, put back by the undo.
  bool PutRecord(std::int32_t recNo, const void* record, std::vector<std::uint8_t> before);
  // The last step of a delete: nothing after it to fail.
  bool DeleteRecord(std::int32_t recNo);
  bool AddKey(int keyNo, std::int32_t recNo, const std::string& key);
  // A key already gone counts as deleted, with nothing to take back.
  bool DeleteKey(int keyNo, std::int32_t recNo, const std::string& key);

  // Takes back every step done, newest first; the first failure of that is
  // shown.
  void Undo();

 private:
  isam::FileSet* fs_;
  std::vector<std::function<void()>> undo_;
};

}  // namespace book

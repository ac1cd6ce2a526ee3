// Finding phone book entries: every entry of PHONE30 whose name (key 1) or
// company (key 2) begins with a text, letter case ignored as the keys are
// built, both found lists merged without duplicates. Each engine call reads
// under this station's momentary read lock; nothing is ever written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "isam/file_set.h"

namespace phonebook {

// One entry as the phone book shows it. Texts are code page 437.
struct PhoneEntry {
  std::int32_t recNo = 0;
  std::string name, company, phone, fax;
  char book = '?';  // C company, P private: the letter key 3 begins with
  std::int32_t linkSlot = 0;
  std::string sourceDir;
};

// What a search found; error is the engine error that ended it early
// (0 when the whole phone book was read).
struct SearchResult {
  std::vector<PhoneEntry> entries;
  int error = 0;
};

// Asked after an engine call met another station's lock (error class 2):
// true tries the call again, false gives the search up with that error.
using LockRetry = std::function<bool()>;

// The entries whose name or company begins with text, in name order (then
// company, then record number), each once. An empty text finds them all.
SearchResult FindEntries(isam::FileSet* fs, std::string_view text, const LockRetry& retry);

// The key of key 1 (name) or 2 (company) as the address books build it.
std::string SearchKeyOf(std::string_view text);

}  // namespace phonebook

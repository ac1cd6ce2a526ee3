// An import file read into a book, the same way for the Transfer menu and
// for the command-line import: the file is read in blocks of 2048 bytes
// (twice when it may be UTF-8: once to tell, once to read), its lines turned
// into records by the field use, and every record that is not empty handed
// over to be stored. Screen-free: what is shown and how the user stops it
// are the caller's hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "firmbook/book/description.h"
#include "firmbook/book/field_use.h"
#include "firmbook/book/record.h"

namespace book {

constexpr std::uint32_t kImportBlock = 2048;
constexpr std::string_view kTransferExtension = ".ACD";

struct ImportCounts {
  std::int32_t stored = 0;     // lines stored as new records
  std::int32_t notStored = 0;  // lines whose store failed (a lock given up, an engine error)
  std::int32_t skipped = 0;    // lines with text that fill none of the empty-test fields
};

struct ImportHooks {
  // A record that is not empty: true when it was stored.
  std::function<bool(const Record&)> store;
  // Asked after each line and each block: true ends the import there.
  std::function<bool()> stop;
};

// Whether name is an existing regular file: a directory, a device or a pipe
// is not one that can be imported.
bool IsImportFile(std::string_view name);

// The file an import of name reads: name itself, else name + ".ACD"; ""
// when neither is a file.
std::string ResolveImportName(std::string_view name);

// Imports file name into the book of desc. The DOS error of the open or of a
// read that failed (the lines before it stay imported), 0 otherwise.
int ImportFile(const BookDescription& desc, const FieldUse& use, std::string_view name,
               const ImportHooks& hooks, ImportCounts& counts);

}  // namespace book

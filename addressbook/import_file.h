// An import file read into a book, the same way for the Transfer menu and
// for the command-line import: the file is read in blocks of 2048 bytes
// twice, once to tell its encoding (a file that is no text is refused
// then, before anything is stored), once to turn its lines into records by
// the field use; the records that are not empty are handed over to be
// stored in batches of up to kImportBatch, each batch once it is full,
// when the user stops between lines, and at the end. A store that ends the
// import (an error that is not a refused lock) leaves the rest of the
// batch unstored and the rest of the file unread. Screen-free: what is
// shown and how the user stops it are the caller's hooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/field_use.h"
#include "addressbook/import_encoding.h"
#include "addressbook/import_store.h"
#include "addressbook/record.h"

namespace book {

constexpr std::uint32_t kImportBlock = 2048;
constexpr std::size_t kImportBatch = 256;
constexpr std::string_view kTransferExtension = ".ACD";

struct ImportCounts {
  std::int32_t stored = 0;     // lines stored as new records
  std::int32_t notStored = 0;  // lines whose store failed (a lock given up, an engine error)
  std::int32_t skipped = 0;    // lines with text that fill none of the empty-test fields
  // Lines stored in a write-lock cycle whose release failed, and the first
  // of them: whether they are in the book after its rebuild is not known.
  std::int32_t unknown = 0;
  std::int32_t unknownFrom = 0;
  ImportText text;  // how the file was read
  // The line whose store ended the import, 0 when none did; the lines
  // after it were not stored.
  std::int32_t endLine = 0;
  bool endLineUnknown = false;  // whether that line is in the book is not known
};

struct ImportHooks {
  // A record that is not empty, as it is read (before it is stored).
  std::function<void(const Record&)> read;
  // A batch of such records, in order: what became of each; fewer outcomes
  // than records only after one that ends the import (EndsImport).
  std::function<std::vector<LineStore>(std::span<const Record>)> store;
  // Asked after each line and each block: true ends the import there.
  std::function<bool()> stop;
};

// The records an import has read and not stored yet, each with the number
// of the line (or card) it came from: handed to hooks.store a batch at a
// time and counted in counts by what became of each.
class ImportBatch {
 public:
  ImportBatch(const ImportHooks& hooks, ImportCounts& counts);
  // Adds r; a full batch is stored. tagged marks records whose stores are
  // counted apart (TaggedStored). False once a store ended the import.
  bool Add(const Record& r, std::int32_t number, bool tagged = false);
  // Stores what is left; an import calls it however its reading ended.
  void Flush();
  bool Ended() const { return ended_; }
  std::int32_t TaggedStored() const { return taggedStored_; }

 private:
  const ImportHooks& hooks_;
  ImportCounts& counts_;
  std::vector<Record> records_;
  std::vector<std::int32_t> numbers_;
  std::vector<bool> tagged_;
  bool ended_ = false;
  std::int32_t taggedStored_ = 0;
};

// Whether name is an existing regular file: a directory, a device or a pipe
// is not one that can be imported.
bool IsImportFile(std::string_view name);

// The file an import of name reads: name itself, else name + ".ACD"; ""
// when neither is a file.
std::string ResolveImportName(std::string_view name);

// Imports file name into the book of desc. The DOS error of the open or of a
// read that failed (the lines before it stay imported), 0 otherwise; a file
// that is no text (counts.text.nulLine set) stores nothing.
int ImportFile(const BookDescription& desc, const FieldUse& use, std::string_view name,
               const ImportHooks& hooks, ImportCounts& counts);

// The words that follow the counts when the import ended at a line or read
// the file as code page 437, each part led by "; "; "" for neither.
std::string ImportNotes(const ImportCounts& counts);

// The refusal of a file that is no text: "... is not a text file (a NUL byte
// in line n); nothing was imported".
std::string NotTextMessage(std::string_view name, const ImportText& text);

}  // namespace book

// Transfer: label files and export files written from the book, imports of
// comma-delimited text into it, and the field-use definition that says
// which column of those files each field takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "addressbook/import_file.h"
#include "addressbook/record.h"
#include "common/key_codes.h"

namespace book {

constexpr std::string_view kLabelFilePrompt = "Label File Name:         .ACD";
constexpr std::string_view kExportFilePrompt = "Export File Name:         .ACD";
constexpr std::string_view kFileExists =
    "A file exists with this name - Do you want to overwrite it (Y/N) ?";
constexpr std::string_view kPromptIndividual =
    "Prompt for individual records to be included (Y/N) ?";
constexpr std::string_view kIncludeRecord = "Do you want to include this record (Y/N) ?";
constexpr std::string_view kNoMatchingFound = "No matching records found";
constexpr std::string_view kRecordsExportedTo = "records exported to";
constexpr std::string_view kImportFilePrompt = "Import File Name:";
constexpr std::string_view kFileNotFound = "File not found";
constexpr std::string_view kRecordsImportedFrom = "records imported from";
constexpr std::string_view kCountEnd = "- Press any key";

// Main menu Transfer: its pick list until Esc, Left or Right; returns the
// key that ended it, Esc given back as a blank.
common::KeyCode TransferMenu();

// Create label file (label) and Export to ASCII file: the records chosen by
// selection criteria into DataDir + name + ".ACD".
void WriteAddresses(bool label);

// How the scan of a label or export file ended.
struct WriteResult {
  std::int32_t count = 0;  // records written
  bool created = false;    // the file exists (at least one record written)
  bool escaped = false;    // the user ended the scan
  int readError = 0;       // the engine error that ended it, 0 for none
};

// The scan of WriteAddresses, screen-free: every live record that is not
// empty and matches criteria ("begins with") is given to include, whose
// answer ('Y' to write it, 'N', Esc) decides; an Esc ends the scan after
// that record when the book says so. The file DataDir + name is created at
// the first record written. stop is asked after each record read.
WriteResult WriteMatching(std::string_view name, bool label, const Record& criteria,
                          const std::function<common::KeyCode(const Record&)>& include,
                          const std::function<bool()>& stop);

// Import ASCII file: every line of a comma-delimited file stored as a new
// record; the count of stored records (and of lines that could not be
// stored) at the end.
void ImportAddresses();

// The hooks of that import: each record shown as it is read, stored in
// batches, the record count drawn after each batch, Esc between lines.
ImportHooks TransferImportHooks();

// Define Import/Export: the field-use definition edited on the entry screen
// and saved unless left with Esc.
void DefineFieldUse();

}  // namespace book

// FIRMBOOK's notes files: a free-form text file per contact, DataDir +
// name + ".CNP", edited with an external editor. The name is made once from
// the company's letters and digits and kept in the record's link slot.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "firmbook/book/record.h"

namespace firmbook {

// The notes file name of r: "" when it has none (and mayCreate is false),
// or when its slot cannot be read. mayCreate makes and stores a new name.
std::string NotesFileName(const book::Record& r, bool mayCreate);

// The name a record of company would get when existing names are taken:
// letters and digits, the first 8, upper-cased, then 1, 12, 123, ... until
// taken says no.
std::string MakeNotesName(std::string_view company,
                          const std::function<bool(std::string_view)>& taken);

// Main menu Notes on the record shown: runs the editor on its notes file.
void EditNotes();

// Deletes r's notes file, when it has one; failures are ignored.
void DeleteNotes(const book::Record& r);

}  // namespace firmbook

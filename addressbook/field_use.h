// The field-use definition: which column of label-free transfer files (the
// export files and the import files) each field of the book takes. It is
// one record of the book's layout whose text fields hold, as decimal text,
// the field's column (1 is the first); a field whose text is empty, 0 or not
// a whole number takes no column. Kept per book in its field-use file in
// DataDir, and read again by every export and import.
#pragma once

#include <string_view>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/record.h"

namespace book {

using FieldUse = Record;

// Columns above this take no field (a whole number, but no column a line
// of an address book ever reaches).
constexpr int kMaxColumn = 9999;

// The book's definition for a missing file (Desc().defaultFieldUse).
FieldUse DefaultFieldUse(const BookDescription& desc);

// The column field takes: 1..kMaxColumn, or 0 for none.
int ColumnOf(const BookDescription& desc, const FieldUse& use, int field);

// For each column c (index c, from 1) the first field in field order that
// takes it, 0 for a column no field takes; index 0 is unused. As long as the
// highest column taken, plus one.
std::vector<int> FieldsByColumn(const BookDescription& desc, const FieldUse& use);

// Reads the definition file (read-only, shared with others) as one record of
// the book's length; the book's default when it cannot be opened or is
// shorter than a record.
FieldUse ReadFieldUse(const BookDescription& desc, std::string_view fileName);

// The running book's definition: its field-use file in DataDir.
FieldUse LoadFieldUse();

// Writes the running book's definition whole, bytes 0-7 zero, under a
// temporary name that then replaces the file. An unchecked write: a failure
// ends the program.
void SaveFieldUse(const FieldUse& use);

}  // namespace book

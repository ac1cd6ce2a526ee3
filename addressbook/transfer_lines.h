// The lines of label files and export files: comma-delimited text, each
// field in double quotes, a double quote inside a text doubled so that every
// reader keeps the columns, the line ended by CR LF. Code page 437 bytes as
// stored. A line is built whole, however long its fields make it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/field_use.h"
#include "addressbook/record.h"

namespace book {

// The label line of r: the name (title, first name and surname, each one
// that is not empty followed by a blank), then the book's label fields.
std::string LabelLine(const BookDescription& desc, const Record& r);

// The export line of r: for each column 1 to the book's field count in turn
// the first field (in field order) that takes it, as FieldsByColumn gives
// them; a column no field takes is left out, not written empty.
std::string ExportLine(const BookDescription& desc, const std::vector<int>& fieldsByColumn,
                       const Record& r);

}  // namespace book

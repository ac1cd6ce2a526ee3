// The columns of an import file named on the command line, in place of the
// book's field-use file: each name is a field as the entry screen labels it
// (without the colon and the spaces, letter case ignored, "PhoneNo" for
// "Phone No:"); a label over several lines names them with a number from 1
// ("Address1".."Address4", "Notes1".."Notes3"; "Address" alone is the first).
// An empty name leaves its column unread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/field_use.h"

namespace qbxsetup {

// The field of each column of list (index 0 is column 1; 0: no field), or
// false with the reason in error: a name no field has, a field named twice,
// no field named at all, more columns than a definition holds.
bool ParseColumnNames(const book::BookDescription& desc, std::string_view list,
                      std::vector<int>& fields, std::string& error);

// The names the book's fields go by, comma-separated, in field order.
std::string ColumnNames(const book::BookDescription& desc);

// The field-use definition that reads the columns as fields gives them.
book::FieldUse FieldUseOfColumns(const book::BookDescription& desc, const std::vector<int>& fields);

}  // namespace qbxsetup

/*
 * Turns a record into one line of comma-separated quoted fields ended by CR LF, for label files
 * and export files. Both builders send each field through Append, which places the commas and has
 * QuotedField do the quoting.
 */
#include "firmbook/book/transfer_lines.h"

#include <algorithm>

namespace book {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void Append(std::string& line, bool& first, std::string_view text) {
  if (!first) line += ',';
  first = false;
  line += QuotedField(text);
}

}  // namespace

std::string QuotedField(std::string_view text) {
  std::string q = "\"";
  for (char c : text) {
    // A quote inside the text is doubled: 5" pipe becomes "5"" pipe".
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  return q;
}

std::string LabelLine(const BookDescription& desc, const Record& r) {
  std::string name;
  for (int field : {desc.titleField, desc.firstField, desc.surnameField}) {
    const std::string part = FieldText(desc, r, field);
    // Each part brings its own trailing blank, so Mr and Smith give "Mr Smith ", last blank
    // included.
    if (!part.empty()) name += part + " ";
  }
  std::string line;
  bool first = true;
  Append(line, first, name);
  for (int field : desc.labelFields) Append(line, first, FieldText(desc, r, field));
  line += kLineEnd;
  return line;
}

std::string ExportLine(const BookDescription& desc, const std::vector<int>& fields,
                       const Record& r) {
  std::string line;
  bool first = true;
  // Columns count from 1 and entry 0 is not read; an empty vector gives -1 and so a bare line end.
  const int last = std::min(desc.FieldCount(), static_cast<int>(fields.size()) - 1);
  for (int column = 1; column <= last; ++column) {
    if (fields[column] != 0) Append(line, first, FieldText(desc, r, fields[column]));
  }
  line += kLineEnd;
  return line;
}

}  // namespace book

/*
 * Builds the text lines of label and export files from a record. LabelLine has a fixed layout led
 * by the joined name, ExportLine follows a table of fields by column, and both add each text
 * through Append, which sets the commas and quotes.
 */
#include "addressbook/transfer_lines.h"

#include <algorithm>

namespace book {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Appends text in double quotes, a double quote inside it doubled.
void AppendQuoted(std::string& to, std::string_view text) {
  to += '"';
  for (std::size_t at = 0;;) {
    const std::size_t quote = text.find('"', at);
    // The piece taken includes the quote found, and the next line adds its double: a"b goes in as
    // a", then ", then b.
    to.append(text.substr(at, quote == std::string_view::npos ? quote : quote + 1 - at));
    if (quote == std::string_view::npos) break;
    to += '"';
    at = quote + 1;
  }
  to += '"';
}

void Append(std::string& line, bool& first, std::string_view text) {
  if (!first) line += ',';
  first = false;
  AppendQuoted(line, text);
}

}  // namespace

std::string LabelLine(const BookDescription& desc, const Record& r) {
  std::string name;
  for (int field : {desc.titleField, desc.firstField, desc.surnameField}) {
    const std::string part = FieldText(desc, r, field);
    if (!part.empty()) name += part + " ";
  }
  std::string line;
  bool first = true;
  Append(line, first, name);
  for (int field : desc.labelFields) Append(line, first, FieldView(desc, r, field));
  line += kLineEnd;
  return line;
}

std::string ExportLine(const BookDescription& desc, const std::vector<int>& fields,
                       const Record& r) {
  std::string line;
  line.reserve(256);
  bool first = true;
  // Entry 0 of fields is unused, so a table of 10 entries reaches column 9 at most.
  const int last = std::min(desc.FieldCount(), static_cast<int>(fields.size()) - 1);
  for (int column = 1; column <= last; ++column) {
    if (fields[column] != 0) Append(line, first, FieldView(desc, r, fields[column]));
  }
  line += kLineEnd;
  return line;
}

}  // namespace book

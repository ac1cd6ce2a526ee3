/*
 * Turns the list given to --columns into a field-use definition. NamesOf derives the names from
 * the book's own labels, ParseColumnNames matches the list against them and yields a field number
 * per column, and FieldUseOfColumns turns that round into a column number per field. No state is
 * kept between calls: the names are built afresh from the description, so matching, error messages
 * and ColumnNames share one spelling.
 */
#include "tools/qbxsetup/column_names.h"

#include <cctype>

#include "addressbook/record.h"

namespace qbxsetup {

namespace {

// The label without its colon and spaces, in capitals.
std::string Folded(std::string_view text) {
  std::string folded;
  for (char c : text) {
    if (c == ':' || c == ' ' || c == '\t') continue;
    // toupper is undefined for a negative char, so the byte goes through unsigned char first.
    folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return folded;
}

// Cuts the ends only, so that an error can show the name with its inner spaces. A column of blanks
// becomes empty and is left unread.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

struct FieldName {
  std::string shown;  // as help and errors give it
  std::string alias;  // the bare label of a numbered first line, or empty
};

// The name of each field (index 0 unused): its label, or for an unlabelled
// field the label above it with the line's number.
std::vector<FieldName> NamesOf(const book::BookDescription& desc) {
  const int count = desc.FieldCount();
  std::vector<FieldName> names(static_cast<std::size_t>(count) + 1);
  for (int field = 1; field <= count; ++field) {
    // "Post code:" is PostCode: a word after a space starts with a capital.
    std::string label;
    bool word = false;
    for (char c : desc.Field(field).label) {
      if (c == ':' || c == ' ') {
        word = c == ' ';
        continue;
      }
      label += word ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      word = false;
    }
    // An unlabelled field got its name, if it has one, when the label above it was met; its entry
    // must stay as it is.
    if (label.empty()) continue;
    // Counts the labelled field and the unlabelled ones straight after it: Address over four lines
    // gives 4, hence Address1 to Address4, with the alias Address on the first.
    int lines = 1;
    while (field + lines <= count && desc.Field(field + lines).label.empty()) ++lines;
    if (lines == 1) {
      names[field].shown = label;
      continue;
    }
    names[field].alias = label;
    for (int line = 0; line < lines; ++line) {
      names[field + line].shown = label + std::to_string(line + 1);
    }
  }
  return names;
}

}  // namespace

bool ParseColumnNames(const book::BookDescription& desc, std::string_view list,
                      std::vector<int>& fields, std::string& error) {
  const std::vector<FieldName> names = NamesOf(desc);
  fields.clear();
  bool any = false;
  std::size_t start = 0;
  // Runs once even for an empty list, and a comma at the end adds one more unread column.
  // "First,,Surname" gives the number of First, then 0, then the number of Surname.
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string name =
        Trimmed(list.substr(start, comma == std::string_view::npos ? list.npos : comma - start));
    int found = 0;
    if (!name.empty()) {
      const std::string wanted = Folded(name);
      for (int field = 1; field < static_cast<int>(names.size()) && found == 0; ++field) {
        if (Folded(names[field].shown) == wanted ||
            (!names[field].alias.empty() && Folded(names[field].alias) == wanted)) {
          found = field;
        }
      }
      if (found == 0) {
        error = "no field of " + std::string(desc.programName) + " is named '" + name +
                "' (the names: " + ColumnNames(desc) + ")";
        return false;
      }
      // An empty name does not come here, so several columns may be unread, while a field has room
      // for one column number.
      for (int taken : fields) {
        if (taken == found) {
          error = "--columns names " + names[found].shown + " twice";
          return false;
        }
      }
      any = true;
    }
    fields.push_back(found);
    if (fields.size() > static_cast<std::size_t>(book::kMaxColumn)) {
      error = "--columns names more than " + std::to_string(book::kMaxColumn) + " columns";
      return false;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (!any) {
    error = "--columns names no field";
    return false;
  }
  return true;
}

std::string ColumnNames(const book::BookDescription& desc) {
  const std::vector<FieldName> names = NamesOf(desc);
  std::string text;
  for (std::size_t field = 1; field < names.size(); ++field) {
    if (names[field].shown.empty()) continue;
    if (!text.empty()) text += ',';
    text += names[field].shown;
  }
  return text;
}

book::FieldUse FieldUseOfColumns(const book::BookDescription& desc,
                                 const std::vector<int>& fields) {
  book::FieldUse use = book::ClearedRecord();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The fields {1, 0, 2} store "1" in field 1 and "3" in field 2; the unread column 2 is written
    // nowhere.
    if (fields[i] != 0) book::SetFieldText(desc, use, fields[i], std::to_string(i + 1));
  }
  return use;
}

}  // namespace qbxsetup

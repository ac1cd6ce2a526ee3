/*
 * Keeps the column numbers as text in an ordinary record, so the record's own field routines read
 * and write them. ColumnOf turns one field into a number, and FieldsByColumn inverts the whole set
 * into a list indexed by column.
 */
#include "addressbook/field_use.h"

#include <string>

#include "addressbook/state.h"
#include "common/safe_file.h"
#include "platform/dos_file.h"

namespace book {

FieldUse DefaultFieldUse(const BookDescription& desc) {
  FieldUse use = ClearedRecord();
  for (const DefaultColumn& c : desc.defaultFieldUse) SetFieldText(desc, use, c.field, c.column);
  return use;
}

int ColumnOf(const BookDescription& desc, const FieldUse& use, int field) {
  const std::string text = FieldText(desc, use, field);
  if (text.empty()) return 0;
  int column = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    column = column * 10 + (c - '0');
    // Tested after each digit, so a long string cannot overflow: "99999" is rejected at its fifth
    // digit.
    if (column > kMaxColumn) return 0;
  }
  return column;
}

std::vector<int> FieldsByColumn(const BookDescription& desc, const FieldUse& use) {
  std::vector<int> fields(1, 0);
  for (int field = 1; field <= desc.FieldCount(); ++field) {
    const int column = ColumnOf(desc, use, field);
    if (column == 0) continue;
    if (static_cast<int>(fields.size()) <= column) fields.resize(column + 1, 0);
    // Fields 1, 2 and 3 with columns 3, 1 and 3 give {0, 2, 0, 1}: field 1 keeps column 3.
    if (fields[column] == 0) fields[column] = field;
  }
  return fields;
}

FieldUse ReadFieldUse(const BookDescription& desc, std::string_view fileName) {
  platform::DosHandle h = -1;
  if (platform::DosOpen(fileName, platform::kDosReadOnly | platform::kDosDenyNone, h) != 0) {
    return DefaultFieldUse(desc);
  }
  FieldUse use = ClearedRecord();
  std::uint32_t done = 0;
  const int rc = platform::DosRead(h, use.data(), desc.recordLength, done);
  // Closed before the result is judged, so neither return leaks the handle.
  platform::DosClose(h);
  if (rc != 0 || done < static_cast<std::uint32_t>(desc.recordLength)) return DefaultFieldUse(desc);
  return use;
}

FieldUse LoadFieldUse() {
  return ReadFieldUse(Desc(), Book.DataDir + std::string(Desc().fieldUseFile));
}

void SaveFieldUse(const FieldUse& use) {
  // The zeroing is done on a copy; the caller's record keeps its values.
  FieldUse stored = use;
  SetReserved(stored, 0);
  SetLinkSlot(stored, 0);
  common::WriteWholeFile(Book.DataDir + std::string(Desc().fieldUseFile), stored.data(),
                         static_cast<std::uint32_t>(Desc().recordLength));
}

}  // namespace book

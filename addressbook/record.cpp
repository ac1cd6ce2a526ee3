/*
 * Reads and writes the head numbers and text fields inside the raw bytes of a record. A text field
 * is a length byte followed by its characters, found through the book's field table. FieldView
 * does the bounds work; FieldText copies its result, and the emptiness, match and change tests
 * rest on those two.
 */
#include "addressbook/record.h"

#include <cstring>

#include "addressbook/description.h"
#include "common/text_utils.h"

namespace book {

namespace {

std::uint32_t Word32(const Record& r, int offset) {
  // The bytes are widened before the shift, since a byte of 80h or more moved up 24 bits would not
  // fit an int. Bytes 2C 01 00 00 give 300.
  return static_cast<std::uint32_t>(r[offset]) | static_cast<std::uint32_t>(r[offset + 1]) << 8 |
         static_cast<std::uint32_t>(r[offset + 2]) << 16 |
         static_cast<std::uint32_t>(r[offset + 3]) << 24;
}

void SetWord32(Record& r, int offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) r[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The characters the field editor lets the user type.
bool Allowed(std::uint8_t c) {
  return (c >= 0x20 && c <= 0xBA) || c >= 0xD4;
}

}  // namespace

Record ClearedRecord() {
  return Record{};
}

std::uint32_t ReservedOf(const Record& r) {
  return Word32(r, kReservedOffset);
}

void SetReserved(Record& r, std::uint32_t value) {
  SetWord32(r, kReservedOffset, value);
}

std::int32_t LinkSlotOf(const Record& r) {
  return static_cast<std::int32_t>(Word32(r, kLinkSlotOffset));
}

void SetLinkSlot(Record& r, std::int32_t slot) {
  SetWord32(r, kLinkSlotOffset, static_cast<std::uint32_t>(slot));
}

std::string FieldText(const BookDescription& book, const Record& r, int field) {
  return std::string(FieldView(book, r, field));
}

std::string_view FieldView(const BookDescription& book, const Record& r, int field) {
  const FieldSpec& f = book.Field(field);
  // A length byte above the capacity is cut, so the view stays inside its field. It points into r
  // and lasts no longer than r does.
  const std::size_t len = std::min<std::size_t>(r[f.offset], f.capacity);
  return std::string_view(reinterpret_cast<const char*>(&r[f.offset + 1]), len);
}

void SetFieldText(const BookDescription& book, Record& r, int field, std::string_view text) {
  const FieldSpec& f = book.Field(field);
  const std::size_t len = std::min<std::size_t>(text.size(), f.capacity);
  // Clears the old tail, so that a shorter text leaves nothing behind. The text must not be a view
  // of this same field, which is wiped before the copy.
  std::memset(&r[f.offset + 1], 0, f.capacity);
  std::memcpy(&r[f.offset + 1], text.data(), len);
  r[f.offset] = static_cast<std::uint8_t>(len);
}

bool IsEmptyRecord(const BookDescription& book, const Record& r) {
  for (int field : book.emptyTestFields) {
    for (char c : FieldView(book, r, field))
      if (Allowed(static_cast<std::uint8_t>(c))) return false;
  }
  return true;
}

bool MatchRecord(const BookDescription& book, const Record& criteria, const Record& candidate,
                 bool exact) {
  for (int field = 1; field <= book.FieldCount(); ++field) {
    const std::string want = common::UpperStr(FieldText(book, criteria, field));
    const std::string have = common::UpperStr(FieldText(book, candidate, field));
    // A candidate shorter than the criteria fails too: SMI finds Smith, but SMITHS does not.
    if (exact ? want != have : have.compare(0, want.size(), want) != 0) return false;
  }
  return true;
}

bool SameFields(const BookDescription& book, const Record& a, const Record& b) {
  for (int field = 1; field <= book.FieldCount(); ++field)
    if (FieldText(book, a, field) != FieldText(book, b, field)) return false;
  return true;
}

std::string RecordKey(const BookDescription& book, const Record& r, int keyNo) {
  return book.buildKey(r, keyNo);
}

}  // namespace book

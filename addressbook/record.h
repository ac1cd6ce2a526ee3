// A stored address as the address-book library sees it: the record bytes of
// a book, whose text fields the book's field table describes. Both books
// keep the same head: bytes 0-3 `Reserved` (0 while the record is live, the
// engine's free-chain link once deleted) and bytes 4-7 `LinkSlot` (a 32-bit
// signed slot number in the link-slot file, negative for none).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace book {

struct BookDescription;

// The longest record of any book (FIRMBOOK's); a book uses its first
// recordLength bytes.
constexpr int kMaxRecordLength = 524;
constexpr int kReservedOffset = 0;
constexpr int kLinkSlotOffset = 4;
constexpr int kFirstFieldOffset = 8;

using Record = std::array<std::uint8_t, kMaxRecordLength>;

// One text field: where it is stored and how the entry screen shows it
// (column and row relative to the entry window).
struct FieldSpec {
  std::uint16_t offset;   // of its length byte
  std::uint8_t capacity;  // characters it stores
  std::uint8_t column;
  std::uint8_t row;
  std::uint8_t length;  // characters the editor allows
  bool upperCase;
  std::string_view label;  // "" for a continuation line
};

// A zero record: every field empty, `Reserved` 0, `LinkSlot` 0.
Record ClearedRecord();

std::uint32_t ReservedOf(const Record& r);
void SetReserved(Record& r, std::uint32_t value);
std::int32_t LinkSlotOf(const Record& r);
void SetLinkSlot(Record& r, std::int32_t slot);

// Field numbers count from 1 in the order of the book's field table.
std::string FieldText(const BookDescription& book, const Record& r, int field);
// The same text where it stands in the record.
std::string_view FieldView(const BookDescription& book, const Record& r, int field);
// Stores text cut to the field's capacity; the unused tail is cleared.
void SetFieldText(const BookDescription& book, Record& r, int field, std::string_view text);

// True when none of the book's empty-test fields holds a character the
// editor allows (20h-BAh, D4h-FFh); a field of blanks is not empty.
bool IsEmptyRecord(const BookDescription& book, const Record& r);

// Compares the text fields in field order, both upper-cased. Exact: equal
// fields. Not exact: each criteria field equals the start of the candidate's
// field, so an empty criteria field matches anything. `Reserved` and
// `LinkSlot` are never compared.
bool MatchRecord(const BookDescription& book, const Record& criteria, const Record& candidate,
                 bool exact);

// The text fields byte for byte: the change and conflict tests, which must
// see a correction of letter case.
bool SameFields(const BookDescription& book, const Record& a, const Record& b);

// The key of index keyNo (1 or 2) for a record, as the book builds it.
std::string RecordKey(const BookDescription& book, const Record& r, int keyNo);

}  // namespace book

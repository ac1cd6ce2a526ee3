// HOMEBOOK's stored contact, 409 bytes: the head every book shares, then 13
// length-prefixed text fields, numbered 1 (First) to 13 (Notes3).
#pragma once

#include <cstddef>

#include "platform/little_endian.h"
#include "platform/pstring.h"

namespace homebook {

#pragma pack(push, 1)
// Packing to one byte keeps the fields adjacent. Each PString<N> takes N + 1 bytes, so First fills
// bytes 8 to 33 and Surname starts at 34. The 8-byte head and 401 bytes of fields make 409.
struct HomeRecord {
  platform::LeU32 Reserved;
  platform::LeI32 LinkSlot;
  platform::PString<25> First;
  platform::PString<25> Surname;
  platform::PString<4> Title;
  platform::PString<40> Address1;
  platform::PString<40> Address2;
  platform::PString<40> Address3;
  platform::PString<16> Address4;
  platform::PString<8> PostCode;
  platform::PString<35> HomeNo;
  platform::PString<35> WorkNo;
  platform::PString<40> Notes1;
  platform::PString<40> Notes2;
  platform::PString<40> Notes3;
};
#pragma pack(pop)
static_assert(sizeof(HomeRecord) == 409);
// The size alone would not notice two fields of equal capacity changing places; the offsets do.
static_assert(offsetof(HomeRecord, First) == 8 && offsetof(HomeRecord, Surname) == 34 &&
              offsetof(HomeRecord, Title) == 60 && offsetof(HomeRecord, Address1) == 65 &&
              offsetof(HomeRecord, Address2) == 106 && offsetof(HomeRecord, Address3) == 147 &&
              offsetof(HomeRecord, Address4) == 188 && offsetof(HomeRecord, PostCode) == 205 &&
              offsetof(HomeRecord, HomeNo) == 214 && offsetof(HomeRecord, WorkNo) == 250 &&
              offsetof(HomeRecord, Notes1) == 286 && offsetof(HomeRecord, Notes2) == 327 &&
              offsetof(HomeRecord, Notes3) == 368);

// Field numbers of the entry screen and the field-use definition.
enum Field {
  // Numbering starts at 1, so field n is entry n - 1 of a table, and 0 can stand for no field.
  kFirst = 1,
  kSurname,
  kTitle,
  kAddress1,
  kAddress2,
  kAddress3,
  kAddress4,
  kPostCode,
  kHomeNo,
  kWorkNo,
  kNotes1,
  kNotes2,
  kNotes3
};
// Sizes the field tables, so it has to change together with the enum.
constexpr int kFieldCount = 13;

}  // namespace homebook

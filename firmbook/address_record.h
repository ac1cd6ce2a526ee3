// FIRMBOOK's stored contact, 524 bytes: the head every book shares, then 24
// length-prefixed text fields, numbered 1 (First) to 24 (CodeI).
#pragma once

#include <cstddef>

#include "platform/little_endian.h"
#include "platform/pstring.h"

namespace firmbook {

#pragma pack(push, 1)
// The packed byte layout of a stored contact, in which each PString<N> takes N + 1 bytes, its
// length byte first. First thus fills bytes 8 to 28 and Surname starts at 29. The Field numbers
// below follow the order of the text members, so a field that is added or moved must change both.
struct AddressRecord {
  platform::LeU32 Reserved;
  platform::LeI32 LinkSlot;
  platform::PString<20> First;
  platform::PString<20> Surname;
  platform::PString<4> Title;
  platform::PString<20> Position;
  platform::PString<40> Company;
  platform::PString<40> Address1;
  platform::PString<40> Address2;
  platform::PString<40> Address3;
  platform::PString<16> Address4;
  platform::PString<8> PostCode;
  platform::PString<35> PhoneNo;
  platform::PString<35> FaxNo;
  platform::PString<40> Notes1;
  platform::PString<40> Notes2;
  platform::PString<40> Notes3;
  platform::PString<6> Codes[9];  // CodeA to CodeI
};
#pragma pack(pop)
// Nine codes of 7 bytes from offset 461 end at 524; a layout that no longer fits the stored
// records stops the build here.
static_assert(sizeof(AddressRecord) == 524);
static_assert(offsetof(AddressRecord, First) == 8 && offsetof(AddressRecord, Surname) == 29 &&
              offsetof(AddressRecord, Title) == 50 && offsetof(AddressRecord, Position) == 55 &&
              offsetof(AddressRecord, Company) == 76 && offsetof(AddressRecord, Address1) == 117 &&
              offsetof(AddressRecord, Address2) == 158 &&
              offsetof(AddressRecord, Address3) == 199 &&
              offsetof(AddressRecord, Address4) == 240 &&
              offsetof(AddressRecord, PostCode) == 257 && offsetof(AddressRecord, PhoneNo) == 266 &&
              offsetof(AddressRecord, FaxNo) == 302 && offsetof(AddressRecord, Notes1) == 338 &&
              offsetof(AddressRecord, Notes2) == 379 && offsetof(AddressRecord, Notes3) == 420 &&
              offsetof(AddressRecord, Codes) == 461);

// Field numbers of the entry screen and the field-use definition.
enum Field {
  // Counting starts at 1, which leaves 0 free to mean no field.
  kFirst = 1,
  kSurname,
  kTitle,
  kPosition,
  kCompany,
  kAddress1,
  kAddress2,
  kAddress3,
  kAddress4,
  kPostCode,
  kPhoneNo,
  kFaxNo,
  kNotes1,
  kNotes2,
  kNotes3,
  kCodeA,
  // 16 + 8 = 24, the last field; code field n is Codes[n - kCodeA].
  kCodeI = kCodeA + 8
};
// The 15 single fields and the 9 codes.
constexpr int kFieldCount = 24;
constexpr int kCodeFields = 9;

}  // namespace firmbook

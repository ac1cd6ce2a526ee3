// The phone book link: every stored, changed or deleted address is mirrored
// as an entry of the phone book file set PHONE30 in PhoneDir, which the
// suite's phone book program reads. Key 3 ties an entry to one record of one
// address book: the book's letter (C or P), the link slot in decimal and
// the book's DataDir. Each routine does nothing while PhoneLinkOn is false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "addressbook/record.h"
#include "platform/little_endian.h"
#include "platform/pstring.h"

namespace book {

#pragma pack(push, 1)
struct PhoneRecord {
  platform::LeU32 Reserved;
  platform::LeU32 Owner;  // the letter of the book that wrote the entry
  platform::PString<25> Name;
  platform::PString<40> Company;
  platform::PString<35> Phone;
  platform::PString<35> Fax;
  platform::LeI32 LinkSlot;
  platform::PString<50> SourceDir;
};
#pragma pack(pop)
static_assert(sizeof(PhoneRecord) == 202);
static_assert(offsetof(PhoneRecord, Name) == 8 && offsetof(PhoneRecord, Company) == 34 &&
              offsetof(PhoneRecord, Phone) == 75 && offsetof(PhoneRecord, Fax) == 111 &&
              offsetof(PhoneRecord, LinkSlot) == 147 && offsetof(PhoneRecord, SourceDir) == 151);

constexpr std::string_view kPhoneBookFile = "PHONE30";
constexpr int kPhoneRecordLength = 202;

// The phone entry of an address record and its three keys. Bytes 4 to 7
// hold the book's letter, so that a rebuild of PHONE30 can make key 3
// again from the records alone.
PhoneRecord PhoneEntryOf(const Record& r);
// Key keyNo of an entry; key 3 with letter, else with the letter the entry
// holds, else with this book's.
std::string PhoneKey(const PhoneRecord& p, int keyNo, char letter = '\0');
// The book letter (C or P) an entry holds; 0 for an entry that names none.
char EntryLetter(const PhoneRecord& p);

// Whether the bytes of an entry can be one an address book wrote: it
// always names its book's directory. One without is a slot a power cut
// tore, which a rebuild drops.
bool IsBookEntry(const void* entry);

// Adds, rewrites and deletes the entry of the record with r's link slot.
// Each takes its own write lock cycle unless the caller holds the lock
// already (inLock); the entry to rewrite or delete is looked up under the
// lock. A step that fails (its error number shown) undoes the steps of the
// same change done before it; a key already gone counts as deleted. An
// entry that is not there is added by an update and counts as deleted for
// a delete, without a message; an add finding an entry under the new
// record's slot (a stale one) rewrites it. True when the phone book is as
// the record says (or the link is off).
bool PhoneAdd(const Record& r, bool inLock);
bool PhoneUpdate(const Record& r, bool inLock = false);
bool PhoneDelete(std::int32_t linkSlot, bool inLock);

// For the rebuild's check, on the open PhoneSet, the caller holding the
// write lock or being its sole user:
// This book's entries (key 3 of its letter and DataDir): link slot to
// record number; ok false (the error shown) when key 3 cannot be walked.
std::map<std::int32_t, std::int32_t> BookPhoneEntries(bool& ok);
// Adds an entry with its three keys; removes the entry recNo with its keys;
// rewrites the entry recNo as p unless it holds p already (rewritten then
// false). A failure shows its error number and undoes the change's steps.
bool PhoneAddEntry(const PhoneRecord& p);
bool PhoneRemoveEntry(std::int32_t recNo);
bool PhoneRewriteEntry(std::int32_t recNo, const PhoneRecord& p, bool& rewritten);

}  // namespace book

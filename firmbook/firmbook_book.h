// FIRMBOOK, the company address book, as a description of the address-book
// library: CNAMES30 in company order, 24 fields with nine code fields, the
// nine-item menu with Notes and Codes, and its help topics.
#pragma once

#include "addressbook/description.h"

namespace firmbook {

// The description with FIRMBOOK's codes and notes hooks in place.
const book::BookDescription& FirmBook();

// Key 2: the first 10 characters of Surname followed by the first 10 of
// First (the rebuild's report shows them as they are).
std::string NamesPart(const book::Record& r);

}  // namespace firmbook

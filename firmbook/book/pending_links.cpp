// Stand-in until the link slots and the phone book land (delete this file
// with the real link_slots.cpp and phone_book.cpp).
#include "firmbook/book/link_slots.h"
#include "firmbook/book/phone_book.h"
namespace book {
std::int32_t ClaimLinkSlot() { return 0; }
void FreeLinkSlot(std::int32_t) {}
bool PhoneAdd(const Record&, bool) { return true; }
bool PhoneUpdate(const Record&) { return true; }
bool PhoneDelete(std::int32_t, bool) { return true; }
}  // namespace book

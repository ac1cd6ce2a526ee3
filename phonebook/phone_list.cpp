#include "phonebook/phone_list.h"

#include <algorithm>

namespace phonebook {

void PhoneList::Reset(int count) {
  count_ = std::max(0, count);
  selected_ = 0;
  top_ = 0;
}

void PhoneList::Select(int entry) {
  if (count_ == 0) return;
  selected_ = std::clamp(entry, 0, count_ - 1);
  if (selected_ < top_) top_ = selected_;
  if (selected_ >= top_ + rows_) top_ = selected_ - rows_ + 1;
}

bool PhoneList::Move(common::KeyCode key) {
  switch (key) {
    case common::kKeyUp:
      Select(selected_ - 1);
      return true;
    case common::kKeyDown:
      Select(selected_ + 1);
      return true;
    case common::kKeyPgUp:
      // A page back: the row the highlight was on shows the entry a page
      // earlier, as far as the list goes.
      top_ = std::max(0, top_ - rows_);
      Select(selected_ - rows_);
      return true;
    case common::kKeyPgDn:
      top_ = std::max(0, std::min(top_ + rows_, count_ - rows_));
      Select(selected_ + rows_);
      return true;
    case common::kKeyHome:
      Select(0);
      return true;
    case common::kKeyEnd:
      Select(count_ - 1);
      return true;
    default:
      return false;
  }
}

}  // namespace phonebook

// The scrolling list of the phone book screen as numbers: how many entries
// there are, which one is highlighted and which one stands on the list's
// first row. The screen draws from it; the keys move it.
#pragma once

#include "common/key_codes.h"

namespace phonebook {

class PhoneList {
 public:
  explicit PhoneList(int rows) : rows_(rows) {}

  // A new list of count entries: the first one highlighted and on top.
  void Reset(int count);

  // Up, Down, PgUp, PgDn, Home, End; true when the key is one of them.
  // The highlight stays within the list and the top follows it, so that
  // the highlighted entry is always on a shown row.
  bool Move(common::KeyCode key);

  int Count() const { return count_; }
  int Selected() const { return selected_; }  // 0-based; 0 for an empty list
  int Top() const { return top_; }            // the entry on the first row
  int Rows() const { return rows_; }

 private:
  void Select(int entry);

  int rows_;
  int count_ = 0;
  int selected_ = 0;
  int top_ = 0;
};

}  // namespace phonebook

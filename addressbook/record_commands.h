// The main menu commands that work on the entry screen directly: Add, the
// editing half of Update, Next and Prev in key 1 order.
#pragma once

namespace book {

// Add (or Ins): records typed one after the other until Esc, each stored as
// a new record; RecordShown becomes false.
void AddRecords();

// Update on the record shown: re-read, edit, and save with the conflict
// check (SaveUpdate).
void UpdateRecord();

// Next and Prev on key 1, wrapping at both ends. False when the move failed
// with something other than the end codes (DbError tells what).
bool NextRecord();
bool PrevRecord();

// Puts key 1's position on the entry of CurrentRecord at CurrentRecNo, so
// that Next and Prev go on from the record shown (after a Find on another
// key, or after a store that replaced the keys).
void SeatOnCurrentRecord();

}  // namespace book

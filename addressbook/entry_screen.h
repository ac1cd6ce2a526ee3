// The entry screen: the window in which a record is shown and edited, and
// with other modes the criteria of Find, the selection of label and export
// files and the field-use definition. Also the record count and the bottom
// bar of the main frame.
#pragma once

#include "addressbook/record.h"
#include "common/key_codes.h"

namespace book {

// The entry modes; each book maps them to its help topics.
enum class EntryMode { kEdit, kSelect, kFieldUse, kFind };

constexpr std::string_view kEnterCriteria = "Enter in search criteria";
constexpr std::string_view kNoEntryMade = "No Entry made";

// Clears the message line; the window and attribute stay.
void ClearMessageLine();

// The help topic the book passes for a mode.
int ModeHelpTopic(EntryMode mode);

// The window around the entry window (with ColourMode), every label with
// its empty field band, and the book's frame extras (FIRMBOOK's code
// header).
void DrawEntryFrame();
// Redraws every field band blank; the labels stay.
void ClearEntryValues();
// Every field band blank, then each field's text.
void ShowRecord(const Record& r);
// The number of used records of the address set on row 2 (or 3), in
// ColourTable entries 2 on 0, " nnnnn record  " / " nnnnn records". Every
// fifth call flushes all sets when the book asks for it.
void ShowRecordCount();
// Row 24 from column 3: 0 the frame line only; 1 with F1 Help; 2 with F1
// Help and F2 Accept.
void DrawBottomBar(int variant);

// The entry loop on r in place; returns the key that ended it: F2, Esc, or
// Enter that wrapped from the last field to the first. In kEdit an empty
// record is refused with "No Entry made".
common::KeyCode EditRecord(Record& r, EntryMode mode);
// Bottom bar 2, r cleared to zeros, the bands blank, EditRecord in mode,
// the message line cleared; returns the exit key.
common::KeyCode EnterCriteria(EntryMode mode, Record& r);

}  // namespace book

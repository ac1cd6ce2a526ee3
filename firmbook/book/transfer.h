// Transfer: label files and export files written from the book, imports of
// comma-delimited text into it, and the field-use definition that says
// which column of those files each field takes.
#pragma once

#include "common/key_codes.h"

namespace book {

// Main menu Transfer: its pick list until Esc, Left or Right; returns the
// key that ended it, Esc given back as a blank.
common::KeyCode TransferMenu();

}  // namespace book

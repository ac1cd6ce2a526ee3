// Kit-internal: the resident copy as the host of a terminal session. The
// user's shell runs in a pseudo-terminal whose output the host relays to
// the real terminal unchanged while an emulator keeps every cell, the
// cursor and the pen of the screen; keys go the other way unchanged. The
// host sleeps in one poll until a byte is to be relayed, the terminal
// changes size or the timer task is due.
//
// While the timer task runs, the host reads nothing from the program, so
// the program is suspended as it was inside its interrupt; the task may
// draw over the terminal (Overlay...), read keys from it and ring its bell.
// Drawing starts only where the program's output stands between two
// sequences, and Restore redraws from the emulator, so whatever was under
// a pop-up comes back as the program drew it.
#pragma once

#include <cstdint>
#include <string>

namespace chime::kit::detail {

// Runs $SHELL (/bin/sh when unset) hosted on standard input and output,
// which must be terminals, until it ends; the terminal's modes are given
// back afterwards. Returns false when the session could not start.
bool HostSession();
bool Hosting();

// The real terminal's size (also without a session, from standard output;
// 0 x 0 when it is not a terminal).
void TerminalSize(int& columns, int& rows);

// Drawing over the terminal, rows and columns from 0. Begin hides the
// cursor and sets plain modes; End gives the program its pen, modes,
// cursor and visibility back.
void OverlayBegin();
void OverlayPut(int row, int column, const std::string& utf8, std::uint8_t attribute);
// Redraws a block from the emulator's cells.
void OverlayRestore(int row, int column, int rows, int columns);
void OverlayEnd();
// The emulator's cell as a code page 437 character and attribute (a
// character outside the code page as '?').
void EmulatorCell(int row, int column, std::uint8_t& ch, std::uint8_t& attribute);

// Rings the terminal's bell.
void Bell();
// Waits up to ms for a key from the terminal; true when one is waiting
// (it stays waiting). ms < 0 waits as long as it takes. A change of the
// terminal's size ends the wait too (false): under an overlay the screen
// has then been redrawn from the emulator at the new size.
bool WaitKey(int ms);
// True once after each change of the terminal's size since OverlayBegin.
bool TakeSizeChange();
// Takes one key (all bytes of an escape sequence) from the terminal; it
// does not reach the program. Waits for one.
std::string TakeKey();

}  // namespace chime::kit::detail

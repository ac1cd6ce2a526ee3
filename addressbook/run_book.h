// The program body of an address book: start-up, the choice of run (the
// configuration screen, the rebuild or the main menu loop), and the close
// that ends every run.
#pragma once

#include <string>
#include <vector>

#include "addressbook/description.h"

namespace book {

constexpr std::string_view kNotEnoughMemory = "Not enough memory";
constexpr std::string_view kFilesNotOpened = "Files could not be opened. Program aborting.";
constexpr std::string_view kDatabaseEmpty = "Database empty";
constexpr std::string_view kNoRecordDisplayed = "No record displayed";
constexpr std::string_view kClosingFiles = "Closing data files ....";
constexpr std::string_view kRebuilding = "Rebuilding Data file and Indexes ....";

// What a start shows while another station holds a set, and when it gives
// up after about kBusyWaitMs.
struct BusyTexts {
  std::string_view waiting, gaveUp;
};
constexpr BusyTexts kPhoneBookBusy{"Phone book in use by another station - waiting ....",
                                   "Phone book in use by another station. Program aborting."};
constexpr BusyTexts kAddressBookBusy{"Address book in use by another station - waiting ....",
                                     "Address book in use by another station. Program aborting."};
constexpr unsigned kBusyWaitMs = 10000;

// Runs the book described by desc with the program's arguments. Needs
// GEN30.DAT in the current directory. Ends through the exit chain: 0 in
// every orderly end, 3 when the configuration cannot be saved, 1 after a
// fatal error.
[[noreturn]] void RunBook(const BookDescription& desc, const std::vector<std::string>& args);

// Opens (creating on 9903) the phone book, when the link is on, and the
// address set. A set that another station holds is tried again for about
// kBusyWaitMs. False after the message that says why: the set in use, its
// control file denied, or "Files could not be opened. Program aborting.".
bool OpenBookFiles();

// Releases the locks and closes both sets ("... data may be corrupt." on a
// failure), stops the page pool and the network, then the station-file step.
void CloseBookFiles();

// The "/BX" run: rebuilds the address set with the book's key builder and
// shows the error number of a rebuild that failed.
void RebuildAddresses();

}  // namespace book

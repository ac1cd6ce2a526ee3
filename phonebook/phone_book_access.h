// The phone book opened for reading beside the address books that write it:
// this process becomes a station of the engine's network (in kind 2 with a
// number from the suite's station file, as every process that shares a file
// set), builds its page pool and opens PHONE30 shared. Nothing here writes
// to the phone book; the engine's own bookkeeping stays in its control file.
#pragma once

#include <string>
#include <string_view>

#include "isam/file_set.h"

namespace phonebook {

constexpr std::string_view kPhoneBookName = "PHONE30";
constexpr int kPhoneRecordLength = 202;

// Joins the network, builds the page pool and opens dir + PHONE30 into fs
// (DbStartup has run). 0 on success, otherwise the engine error, with
// everything this call started undone: 9903 when there is no phone book
// (9900 when there is not even its directory; NoPhoneBook tells both),
// 10010 for one that is damaged or was not closed properly, 10065 for a set
// of another record length, 10355 while another station holds its open lock.
int OpenPhoneBook(const std::string& dir, isam::FileSet*& fs);

// The error of OpenPhoneBook says that there is no phone book in its directory.
bool NoPhoneBook(int error);

// Closes the phone book, frees the pool, leaves the network and gives the
// station number back; the first engine error, else 0.
int ClosePhoneBook(isam::FileSet*& fs);

}  // namespace phonebook

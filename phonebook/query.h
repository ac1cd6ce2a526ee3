// The phone book without a screen, for scripts and dialers:
//
//   phonebook --query TEXT
//
// prints the entries the screen would list for TEXT, one per line, as
// tab-separated UTF-8: name, company, phone, fax, C or P. Started in the
// suite directory like the screen (GEN30.DAT from the current directory).
// Needs no terminal.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "phonebook/phone_search.h"

namespace phonebook {

constexpr std::string_view kQueryOption = "--query";

// Exit codes: an entry matched; nothing matched; a wrong command line; the
// settings or the phone book could not be read (the reason on standard
// error).
constexpr int kQueryFound = 0;
constexpr int kQueryNothing = 1;
constexpr int kQueryUsage = 2;
constexpr int kQueryUnreadable = 3;

constexpr std::string_view kUsage =
    "Usage: phonebook             the phone book on the screen\n"
    "       phonebook --query TEXT  the entries whose name or company begins with\n"
    "                             TEXT, one per line: name, company, phone, fax\n"
    "                             and the book (C company, P private), tab-separated\n";

// One entry as a line of the output, its texts turned into UTF-8.
std::string QueryLine(const PhoneEntry& e);

// Runs the command line args (without the program name) that begins with
// kQueryOption or is no screen's; returns the exit code.
int RunQuery(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace phonebook

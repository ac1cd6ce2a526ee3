// The phone book's one screen: the search field "Begins with" over a
// scrolling list of the entries whose name or company begins with what is
// typed, followed as it is typed; Enter shows the highlighted entry whole,
// F1 helps, Esc leaves.
#pragma once

#include <string>
#include <string_view>

namespace phonebook {

constexpr std::string_view kProgramName = "Phonebook";
constexpr std::string_view kScreenTitle = "[Phone Book]";
constexpr std::string_view kBeginsWith = "Begins with";
constexpr std::string_view kNoPhoneBook = "No phone book in ";
constexpr std::string_view kLockPrevents = "A lock prevents access. Try again (Y/N) ?";
constexpr int kSearchLength = 40;  // a company's capacity, the longer key
constexpr int kListRows = 12;

// The program body: settings, the phone book in the company book's phone
// directory, the screen until Esc, then the close. Ends through the exit
// chain with 0 (1 after a fatal error).
[[noreturn]] void RunPhonebook();

}  // namespace phonebook

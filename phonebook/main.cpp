// phonebook: the suite's phone book, on the screen or, with --query, for
// scripts without one.
#include <iostream>
#include <string>
#include <vector>

#include "phonebook/phone_screen.h"
#include "phonebook/query.h"
#include "platform/terminal_session.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!args.empty()) return phonebook::RunQuery(args, std::cout, std::cerr);
  return platform::RunOnTerminal(argc, argv, [] { phonebook::RunPhonebook(); });
}

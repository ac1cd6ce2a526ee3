// homebook: the private address book.
#include <string>
#include <vector>

#include "addressbook/run_book.h"
#include "homebook/homebook_book.h"
#include "platform/terminal_session.h"

int main(int argc, char** argv) {
  // Leaves out the program name; with argc 0 both ends are argv, so the list is empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return platform::RunOnTerminal(argc, argv,
                                 [&args] { book::RunBook(homebook::HomeBook(), args); });
}

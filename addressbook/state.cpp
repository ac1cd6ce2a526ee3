/*
 * Holds the program's single book state and restarts it.
 */
#include "addressbook/state.h"

#include "platform/dos_file.h"

namespace book {

BookState Book;

void ResetBookState(const BookDescription& desc) {
  // Must precede the assignment, which resets the handle to -1.
  if (Book.LinkFile.handle >= 0) platform::DosClose(Book.LinkFile.handle);
  Book = BookState{};
  Book.desc = &desc;
}

}  // namespace book

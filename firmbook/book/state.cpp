/*
 * Holds the one book state and points it at a description, which must outlive it.
 */
#include "firmbook/book/state.h"

namespace book {

BookState Book;

void ResetBookState(const BookDescription& desc) {
  Book = BookState{};
  Book.desc = &desc;
}

}  // namespace book

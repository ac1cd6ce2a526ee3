// Stand-in until Find lands (delete this file with the real find.cpp).
#include "firmbook/book/find.h"
namespace book {
void Find() {}
}  // namespace book

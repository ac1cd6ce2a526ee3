// Stand-in until Transfer lands (delete this file with the real transfer.cpp).
#include "firmbook/book/transfer.h"
namespace book {
common::KeyCode TransferMenu() { return common::kKeySpace; }
}  // namespace book

// A small file of the book rewritten whole: written under a temporary name
// in the same directory and then put in place of the old one, so that a
// kill or a full disk in between leaves the old file, never a cut one.
#pragma once

#include <string>
#include <string_view>

namespace book {

// name with its extension replaced by "$$$" (added when it has none).
std::string TemporaryNameOf(std::string_view name);

// Writes bytes as the whole of file name. Unchecked: a failure ends the
// program with its DOS error (101 for a write that does not complete).
void WriteWholeFile(std::string_view name, std::string_view bytes);

}  // namespace book

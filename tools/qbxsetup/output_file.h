// Where a qbxsetup command writes what it makes: standard output for "-",
// otherwise a host file written whole under a temporary name beside it and
// then renamed over the old one, so a reader never sees half a file and a
// failure leaves the old file as it was.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace qbxsetup {

// Writes bytes to name ("-": to out). False with a one-line reason in error.
bool WriteOutput(const std::string& name, std::string_view bytes, std::ostream& out,
                 std::string& error);

// Writes bytes to the host file name whole, as above.
bool WriteFileWhole(const std::string& name, std::string_view bytes, std::string& error);

}  // namespace qbxsetup

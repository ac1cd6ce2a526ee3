// How the engine derives the names of a file set's files.
#pragma once

#include <string>
#include <string_view>

namespace isam {

// The name with its extension replaced by (or, without one, given) ext. A
// dot counts only when no "\" follows it, so C:\DIR.OLD\ADR becomes
// C:\DIR.OLD\ADR.DAT.
std::string ForceExtension(std::string_view name, std::string_view ext);

struct SetNameParts {
  std::string data;
  std::string index;
};
// Blanks removed; "DATA;INDEX" gives the two parts, a name without ";"
// gives the whole name for both.
SetNameParts SplitSetName(std::string_view name);

}  // namespace isam

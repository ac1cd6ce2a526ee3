/*
 * Builds file names by text alone, without looking at the disk; SplitSetName cuts at the first
 * semicolon, so in A;B;C the index part is B;C, and blanks inside names vanish too.
 */
#include "isam/file_names.h"

namespace isam {

std::string ForceExtension(std::string_view name, std::string_view ext) {
  auto dot = name.rfind('.');
  bool hasExtension =
      dot != std::string_view::npos && name.find('\\', dot) == std::string_view::npos;
  std::string r(hasExtension ? name.substr(0, dot + 1) : name);
  if (!hasExtension) r += '.';
  r += ext;
  return r;
}

SetNameParts SplitSetName(std::string_view name) {
  std::string s;
  for (char c : name) {
    if (c != ' ') s += c;
  }
  auto semi = s.find(';');
  if (semi == std::string::npos) return {s, s};
  return {s.substr(0, semi), s.substr(semi + 1)};
}

}  // namespace isam

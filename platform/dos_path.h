// Platform-internal: DOS names parsed and mapped onto host paths, the
// pieces the DOS file services share (dos_file.h tells the mapping).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// A DOS name as its drive and its names, "." and ".." resolved.
struct DosPath {
  char drive = 'C';
  std::vector<std::string> names;
};

char Upper(char c);
std::string UpperCased(std::string_view s);
bool SameNoCase(std::string_view a, std::string_view b);
bool HasWildcard(std::string_view s);
// DOS names end at the first NUL, as ASCIIZ names did.
std::string_view AsciiZ(std::string_view name);
std::string HostCwd();

// Parses a DOS name into its drive and names; 15 for a bad drive letter.
int ParseDosName(std::string_view name, DosPath& out);
// Maps a parsed DOS path onto the host; 3 when a directory on the way is
// missing. The last name is spelt as given when nothing matches it.
int MapToHost(const DosPath& p, std::string& hostPath);
// Parses and maps `name`; wildcards are refused with `wildcardCode`.
int HostPathFor(std::string_view name, std::string& hostPath, int wildcardCode);

bool IsDirectory(const std::string& hostPath);
std::string ParentOf(const std::string& hostPath);

// The DOS code for a host errno on hostPath: a missing entry is "file not
// found" when its directory exists and "path not found" otherwise.
int DosCodeOf(int err, const std::string& hostPath = {});

// open() with close-on-exec, again when a signal interrupts it.
int OpenHostWith(const std::string& hostPath, int flags);

// The DOS attributes of a host entry called name.
std::uint8_t AttributesOf(const std::string& name, const struct stat& st);

// The armed failure's code when this file operation is the one to fail
// (FailFileOperation), else 0; every operation it covers asks first.
int InjectedFault();

}  // namespace platform::detail

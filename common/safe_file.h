// Whole files written safely. A file that a program rewrites as a whole
// (REM30.DAT, a calendar file, the suite's settings and user files, the
// address books' side files) is written under a temporary name in its own
// directory, committed to the disk, and only then put in the place of the
// old file in one step. A run cut short or a full disk therefore leaves the
// old file as it was, whole; only a killed program can leave the temporary
// file behind (QBnnnnnn.$$$, named after its process), never a part of the
// real one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// The temporary name beside name: same drive and directory.
std::string TemporaryNameFor(std::string_view name);

// Writes the size bytes at data as the whole file name, creating it or
// replacing the old one. Returns 0, a DOS error code, or kDiskWriteError
// (101) when the disk filled before the end. Every step is checked: the
// write, the commit of the new content, the close, the move over the old
// name and the commit of the directory. A failure up to the move leaves the
// old file unchanged; one of the directory's commit leaves the new file in
// its place, not known to be on the disk. No temporary file is left.
int TryWriteWholeFile(std::string_view name, const void* data, std::uint32_t size);

// The same, unchecked: a failure ends the program with that run-time error
// (101 for a full disk) at the caller's code address.
void WriteWholeFile(std::string_view name, const void* data, std::uint32_t size);

// True for the codes of a full disk: 101 from a write that did not
// complete, 39 from the host.
bool IsDiskFull(int code);

}  // namespace common

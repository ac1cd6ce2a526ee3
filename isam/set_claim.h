// Claims of open file sets held by this process: a byte-range lock on a
// region of a control file, kept on a handle of its own for as long as any
// file set of this process has that control file open. The lock goes with
// the handle, so a process that dies drops its claims.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace isam {

// Claims length bytes at offset of the control file controlName and sets
// claimKey to what releases the claim. A second claim of this process on the
// same file only counts up. False when another process holds part of the
// region or the file cannot be opened; claimKey is then empty.
bool ClaimControlFile(std::string_view controlName, std::uint32_t offset, std::uint32_t length,
                      std::string& claimKey);

// Drops one claim named by claimKey; the last one of the file unlocks the
// region and closes the claim's handle. An empty or unknown key is ignored.
void ReleaseControlFile(const std::string& claimKey);

}  // namespace isam

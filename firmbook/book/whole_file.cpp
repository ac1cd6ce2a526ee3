/*
 * Replaces a file by writing a temporary one beside it, then erasing the old file and renaming the
 * new. A DOS error at any step but the erasing of a missing file ends the program.
 */
#include "firmbook/book/whole_file.h"

#include "common/checked_file.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"

namespace book {

namespace {

void Check(int rc) {
  if (rc != 0) platform::RunError(rc);
}

}  // namespace

std::string TemporaryNameOf(std::string_view name) {
  const std::size_t dir = name.find_last_of("\\/:");
  const std::size_t dot = name.rfind('.');
  const std::size_t base = dir == std::string_view::npos ? 0 : dir + 1;
  // A dot before the base name belongs to a directory: C:\A.B\NAME becomes C:\A.B\NAME.$$$.
  if (dot == std::string_view::npos || dot < base) return std::string(name) + ".$$$";
  return std::string(name.substr(0, dot)) + ".$$$";
}

void WriteWholeFile(std::string_view name, std::string_view bytes) {
  const std::string temporary = TemporaryNameOf(name);
  platform::DosHandle h = -1;
  Check(platform::DosCreate(temporary, 0, h));
  std::uint32_t done = 0;
  Check(platform::DosWrite(h, bytes.data(), static_cast<std::uint32_t>(bytes.size()), done));
  if (done != bytes.size()) platform::RunError(common::kDiskWriteError);
  // The new bytes must be on the disk before the old file is erased, or a power cut could lose
  // both.
  Check(platform::DosCommit(h));
  Check(platform::DosClose(h));
  // A DOS rename never replaces a file: the old one goes first.
  const int erased = platform::DosErase(name);
  // On the first writing there is no old file, which is no error.
  if (erased != platform::kDosFileNotFound) Check(erased);
  Check(platform::DosRename(temporary, name));
}

}  // namespace book

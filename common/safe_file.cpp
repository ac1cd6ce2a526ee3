#include "common/safe_file.h"

#include <unistd.h>

#include <cstdio>

#include "common/checked_file.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"

namespace common {

std::string TemporaryNameFor(std::string_view name) {
  const std::size_t cut = name.find_last_of("\\/:");
  char own[16];
  (void)std::snprintf(own, sizeof own, "QB%06X.$$$", static_cast<unsigned>(getpid()) & 0xFFFFFFu);
  return std::string(name.substr(0, cut == std::string_view::npos ? 0 : cut + 1)) + own;
}

int TryWriteWholeFile(std::string_view name, const void* data, std::uint32_t size) {
  const std::string temporary = TemporaryNameFor(name);
  platform::DosHandle handle = -1;
  int code = platform::DosCreate(temporary, 0, handle);
  if (code != platform::kDosOk) return code;
  std::uint32_t done = 0;
  code = platform::DosWrite(handle, data, size, done);
  if (code == platform::kDosOk && done < size) code = kDiskWriteError;
  // On the disk before the name moves, so that a crash cannot leave the
  // new name on an empty file.
  if (code == platform::kDosOk) code = platform::DosCommit(handle);
  // The handle is closed even after a failed write; the close's own code counts only when nothing
  // failed earlier.
  const int closed = platform::DosClose(handle);
  if (code == platform::kDosOk) code = closed;
  if (code == platform::kDosOk) code = platform::DosReplace(temporary, name);
  if (code != platform::kDosOk) platform::DosErase(temporary);
  return code;
}

// Must stay out of line, or the return address would no longer be that of the caller.
__attribute__((noinline)) void WriteWholeFile(std::string_view name, const void* data,
                                              std::uint32_t size) {
  if (int code = TryWriteWholeFile(name, data, size); code != platform::kDosOk) {
    platform::RunErrorAt(IsDiskFull(code) ? kDiskWriteError : code,
                         platform::LocationOf(__builtin_return_address(0)));
  }
}

bool IsDiskFull(int code) {
  return code == kDiskWriteError || code == platform::kDosDiskFull;
}

}  // namespace common

// Byte-range locks on open files, as POSIX open-file-description locks.
#include <fcntl.h>

#include <cerrno>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace platform {

namespace {
int LockOp(DosHandle handle, std::uint32_t offset, std::uint32_t length, short type) {
  if (int rc = detail::InjectedFault()) return rc;
  if (length == 0) return kDosOk;  // a host length of 0 would mean "to the end"
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  while (::fcntl(handle, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return kDosLockViolation;
    if (errno == EBADF && ::fcntl(handle, F_GETFL) >= 0) return kDosAccessDenied;  // read-only
    return detail::DosCodeOf(errno);
  }
  return kDosOk;
}
}  // namespace

int DosLockRegion(DosHandle handle, std::uint32_t offset, std::uint32_t length) {
  return LockOp(handle, offset, length, F_WRLCK);
}

int DosUnlockRegion(DosHandle handle, std::uint32_t offset, std::uint32_t length) {
  return LockOp(handle, offset, length, F_UNLCK);
}

}  // namespace platform

// Byte-range locks on open files, as POSIX open-file-description locks.
// A host that does not know them (EINVAL) gets classic POSIX locks.
#include <fcntl.h>

#include <cerrno>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_file_layer.h"
#include "platform/network_files.h"

namespace platform {

namespace {
int LockOp(DosHandle handle, std::uint32_t offset, std::uint32_t length, short type) {
  if (int rc = detail::InjectedFault()) return rc;
  if (length == 0) return kDosOk;  // a host length of 0 would mean "to the end"
  if (type == F_UNLCK) {
    // What this station wrote on a network file system reaches the server
    // before anyone else may take the lock.
    if (int rc = detail::NetworkCommitBeforeUnlock()) return rc;
    if (detail::hostLayer) detail::hostLayer->Unlocking(handle);
  }
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  int command = F_OFD_SETLK;
  while (::fcntl(handle, command, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL && command == F_OFD_SETLK) {
      command = F_SETLK;
      continue;
    }
    if (errno == EAGAIN || errno == EACCES) return kDosLockViolation;
    if (errno == EBADF && ::fcntl(handle, F_GETFL) >= 0) return kDosAccessDenied;  // read-only
    return detail::DosCodeOf(errno);
  }
  if (type != F_UNLCK) {
    detail::NetworkLocked();
    if (detail::hostLayer) detail::hostLayer->Locked(handle);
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

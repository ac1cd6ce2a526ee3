// Host errors as DOS error codes.
#include <cerrno>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace platform {

// Several host errors share one DOS code, so the errno can't be recovered from the result. One
// that is not listed becomes kDosGeneralFailure.
int DosErrorOf(int err) {
  switch (err) {
    case 0:
      return kDosOk;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
      return kDosAccessDenied;
    case ETXTBSY:
      return kDosSharingViolation;
    case EBADF:
      return kDosInvalidHandle;
    case ENOMEM:
      return kDosNotEnoughMemory;
    case EXDEV:
      return kDosNotSameDevice;
    case EEXIST:
      return kDosFileExists;
    // The host's answer when a lock that does not wait is refused.
    case EAGAIN:
      return kDosLockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosDiskFull;
    case EIO:
    case ENXIO:
    case ESTALE:
    case ENODEV:
    case ENOMEDIUM:
    case EREMOTEIO:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENOLINK:
      return kDosDriveNotReady;
    case EINVAL:
      return kDosInvalidFunction;
    default:
      return kDosGeneralFailure;
  }
}

// Only ENOENT needs the path: for a missing /a/b/f.txt the answer is file not found when /a/b is a
// directory, path not found when it is not. errno must be passed in by value, since the directory
// test may overwrite it.
int detail::DosCodeOf(int err, const std::string& hostPath) {
  if (err == ENOENT && !hostPath.empty() && !detail::IsDirectory(detail::ParentOf(hostPath))) {
    return kDosPathNotFound;
  }
  return DosErrorOf(err);
}

}  // namespace platform

// Handles of open files: creating, opening, reading, writing, seeking.
// Handles are host descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/host_file_layer.h"
#include "platform/mapped_reads.h"
#include "platform/network_files.h"

namespace platform {

using namespace detail;

// Both hooks start null and stay optional: the calls here test the pointer before using it, so
// without a layer or a watch the host calls do all the work.
DosFileWatch* detail::fileWatch = nullptr;
HostFileLayer* detail::hostLayer = nullptr;

// The previous layer is returned so that a caller can put it back later; null removes the layer.
// Only the pointer changes, so a new layer gets no Opened call for handles that are already open.
HostFileLayer* LayerHostFiles(HostFileLayer* layer) {
  HostFileLayer* before = hostLayer;
  hostLayer = layer;
  return before;
}

DosFileWatch* WatchFileChanges(DosFileWatch* watch) {
  DosFileWatch* before = fileWatch;
  fileWatch = watch;
  return before;
}

int detail::OpenHostWith(const std::string& hostPath, int flags) {
  int fd;
  do {
    // The mode counts only when flags hold O_CREAT, and the process umask is then taken off it.
    fd = ::open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

namespace {

// Sets handle only on success. On failure errno is turned into a DOS code together with the path,
// which is what tells a missing file from a missing directory.
int OpenHost(const std::string& hostPath, int flags, DosHandle& handle) {
  int fd = -1;
#ifdef O_NOATIME
  // DOS keeps no time of last access; without one the host spares every
  // read its check. Only the file's owner may ask, others open as usual.
  fd = OpenHostWith(hostPath, flags | O_NOATIME);
  // EPERM is what the host answers when someone other than the owner asks for O_NOATIME. Any other
  // error is final and goes to the caller.
  if (fd < 0 && errno == EPERM) fd = OpenHostWith(hostPath, flags);
#else
  fd = OpenHostWith(hostPath, flags);
#endif
  if (fd < 0) return DosCodeOf(errno, hostPath);
  handle = fd;
  return kDosOk;
}

// Shared by both create calls; extra is O_TRUNC or O_EXCL. The name and the attribute are checked
// before the open, so a refused request creates and empties nothing.
int CreateWith(std::string_view name, std::uint8_t attribute, int extra, DosHandle& handle) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosPathNotFound)) return rc;
  if (attribute & (kDosAttrDirectory | kDosAttrVolume)) return kDosAccessDenied;
  DosHandle fd = -1;
  if (int rc = OpenHost(host, O_RDWR | O_CREAT | extra, fd)) return rc;
  // The host checks permissions at open, so this descriptor stays writable after the write bits
  // are gone; only later opens are affected. Mode 0644 becomes 0444, for example. A failing fchmod
  // is ignored and the create still succeeds.
  if (attribute & kDosAttrReadOnly) {
    struct stat st {};
    if (fstat(fd, &st) == 0) fchmod(fd, st.st_mode & ~0222);
  }
  if (hostLayer) hostLayer->Opened(fd, host);
  // Either flag leaves an empty file behind, so the last argument is true for both create calls;
  // DosOpen passes false.
  if (fileWatch) fileWatch->Opened(fd, host, (extra & O_TRUNC) || (extra & O_EXCL));
  handle = fd;
  return kDosOk;
}

// Writes until count bytes are done; a full disk ends it early without an
// error, so that the caller sees the short write as DOS reported it.
template <typename WriteSome>
int WriteAll(std::uint32_t count, std::uint32_t& done, WriteSome writeSome) {
  // writeSome must work from the same done that is advanced here, since that is how each round
  // resumes after the last. With count 1000 and a first write of 600, the second round asks for
  // 400.
  while (done < count) {
    ssize_t n = writeSome();
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return kDosOk;
      return DosCodeOf(errno);
    }
    // A write that takes nothing ends the loop, which would otherwise spin for ever.
    if (n == 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  return kDosOk;
}

// A transfer the layer under the calls takes; false when it leaves it to
// the host.
bool LayerReadAt(DosHandle handle, std::uint64_t position, void* buffer, std::uint32_t count,
                 std::uint32_t& done, int& rc) {
  if (!hostLayer) return false;
  int err = 0;
  // On false the outputs mean nothing and the caller goes on to the host's own call; on true rc
  // holds the final result.
  if (!hostLayer->ReadAt(handle, position, buffer, count, done, err)) return false;
  rc = err ? DosCodeOf(err) : kDosOk;
  return true;
}

bool LayerWriteAt(DosHandle handle, std::uint64_t position, const void* data, std::uint32_t count,
                  std::uint32_t& done, int& rc) {
  if (!hostLayer) return false;
  int err = 0;
  if (!hostLayer->WriteAt(handle, position, data, count, done, err)) return false;
  // The same three errors as in WriteAll pass as a short write, so callers see a full disk alike
  // with or without a layer.
  rc = err ? (err == ENOSPC || err == EDQUOT || err == EFBIG ? kDosOk : DosCodeOf(err)) : kDosOk;
  return true;
}

// Cuts the file of handle at size.
int CutAt(DosHandle handle, std::uint64_t size) {
  // This comes before the file shrinks, because touching a mapped page beyond a file's new end
  // raises SIGBUS.
  MappedFileCut(handle, size);
  NetworkWritten(handle);
  int err = 0;
  if (hostLayer && hostLayer->Cut(handle, size, err)) {
    // EINVAL is let through on both paths: the host gives it for descriptors that have no length
    // to set.
    if (err != 0 && err != EINVAL) return DosCodeOf(err);
  } else if (::ftruncate(handle, off_t(size)) != 0 && errno != EINVAL) {
    return DosCodeOf(errno);
  }
  if (fileWatch) fileWatch->Cut(handle, size);
  return kDosOk;
}

}  // namespace

int DosCreate(std::string_view name, std::uint8_t attribute, DosHandle& handle) {
  if (int rc = detail::InjectedFault()) return rc;
  return CreateWith(name, attribute, O_TRUNC, handle);
}

// O_EXCL makes the open fail when the name already exists, where DosCreate would empty that file.
int DosCreateNew(std::string_view name, std::uint8_t attribute, DosHandle& handle) {
  if (int rc = detail::InjectedFault()) return rc;
  return CreateWith(name, attribute, O_EXCL, handle);
}

int DosOpen(std::string_view name, std::uint8_t access, DosHandle& handle) {
  if (int rc = detail::InjectedFault()) return rc;
  int flags;
  // Only the low three bits choose the access; higher bits are ignored, so 0x42 is treated as 2.
  switch (access & 0x07) {
    case kDosReadOnly:
      flags = O_RDONLY;
      break;
    case kDosWriteOnly:
      flags = O_WRONLY;
      break;
    case kDosReadWrite:
      flags = O_RDWR;
      break;
    default:
      return kDosInvalidAccess;
  }
  std::string host;
  if (int rc = HostPathFor(name, host, kDosFileNotFound)) return rc;
  DosHandle fd = -1;
  if (int rc = OpenHost(host, flags, fd)) return rc;
  struct stat st {};
  // The host lets a directory be opened for reading, so it is turned away here, before the layer
  // or the watch hears of the handle.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  if (hostLayer) hostLayer->Opened(fd, host);
  if (fileWatch) fileWatch->Opened(fd, host, false);
  handle = fd;
  return kDosOk;
}

// All records kept under this number are dropped before the descriptor is closed, because the host
// may give the same number to the next open at once.
int DosClose(DosHandle handle) {
  if (handle < 0) return kDosInvalidHandle;
  ForgetMapping(handle);
  NetworkForget(handle);
  if (hostLayer) hostLayer->Closing(handle);
  if (fileWatch) fileWatch->Closed(handle);
  // The fault is asked for late, unlike in the other calls: even a close that reports failure has
  // released the descriptor and its records.
  if (int rc = detail::InjectedFault()) {
    ::close(handle);
    return rc;
  }
  // A close interrupted by a signal has still released the descriptor.
  if (::close(handle) != 0 && errno != EINTR) return DosCodeOf(errno);
  return kDosOk;
}

int DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& done) {
  done = 0;
  if (int rc = detail::InjectedFault()) return rc;
  if (DosNetworkWay(handle) != 0 || hostLayer) {
    // At the file position, as the positioned read of the same path.
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    // A pipe or terminal has no position (lseek gives -1) and takes the plain read below, as does
    // a position beyond 32 bits.
    if (at >= 0 && at <= off_t(0xFFFFFFFFLL)) {
      int rc = kDosOk;
      // The network is asked first, then the layer. Both read at a given position and leave the
      // host's file position alone, so it is moved on by done afterwards.
      if (NetworkRead(handle, std::uint32_t(at), buffer, count, done, rc) ||
          LayerReadAt(handle, std::uint64_t(at), buffer, count, done, rc)) {
        ::lseek(handle, at + off_t(done), SEEK_SET);
        return rc;
      }
    }
  }
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = ::read(handle, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosCodeOf(errno);
    }
    // End of file is no error: the caller gets kDosOk and a done smaller than count.
    if (n == 0) break;
    done += static_cast<std::uint32_t>(n);
    if (done < count) {
      // Devices return what they have; only regular files are read on.
      struct stat st {};
      if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) break;
    }
  }
  return kDosOk;
}

int DosWrite(DosHandle handle, const void* buffer, std::uint32_t count, std::uint32_t& done) {
  done = 0;
  if (int rc = detail::InjectedFault()) return rc;
  // As in DOS, writing zero bytes sets the file's length to the current position: at position 100
  // a 500-byte file is cut to 100 bytes, and a 50-byte file grows to 100. A pipe has nothing to
  // cut and reports success.
  if (count == 0) {
    off_t pos = ::lseek(handle, 0, SEEK_CUR);
    if (pos < 0) return errno == ESPIPE ? kDosOk : DosCodeOf(errno);
    return CutAt(handle, std::uint64_t(pos));
  }
  const auto* p = static_cast<const char*>(buffer);
  NetworkWritten(handle);
  // Must be taken before the write, which moves the position. Without a watch or a layer nobody
  // needs it, and the system call is spared.
  const off_t from = fileWatch || hostLayer ? ::lseek(handle, 0, SEEK_CUR) : 0;
  if (hostLayer && from >= 0) {
    int rc = kDosOk;
    if (LayerWriteAt(handle, std::uint64_t(from), p, count, done, rc)) {
      ::lseek(handle, from + off_t(done), SEEK_SET);
      if (fileWatch && done > 0) fileWatch->Wrote(handle, std::uint64_t(from), p, done);
      return rc;
    }
  }
  const int rc = WriteAll(count, done, [&] { return ::write(handle, p + done, count - done); });
  // Bytes that got through are reported even when rc is an error, since they are in the file.
  if (fileWatch && from >= 0 && done > 0) fileWatch->Wrote(handle, std::uint64_t(from), p, done);
  return rc;
}

// Reads without moving the file position. The sources are tried in the order network, layer,
// mapping, host, and the first that takes the request ends the search.
int DosReadAt(DosHandle handle, std::uint32_t position, void* buffer, std::uint32_t count,
              std::uint32_t& done) {
  done = 0;
  if (int rc = detail::InjectedFault()) return rc;
  if (int rc = kDosOk; NetworkRead(handle, position, buffer, count, done, rc) ||
                       LayerReadAt(handle, position, buffer, count, done, rc)) {
    return rc;
  }
  if (MappedRead(handle, position, buffer, count, done)) return kDosOk;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    // The position is widened before done is added, so with a 64-bit off_t a read that starts just
    // under 4 GiB runs on instead of wrapping to the start.
    ssize_t n = ::pread(handle, p + done, count - done, static_cast<off_t>(position) + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosCodeOf(errno);
    }
    if (n == 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  return kDosOk;
}

int DosWriteAt(DosHandle handle, std::uint32_t position, const void* buffer, std::uint32_t count,
               std::uint32_t& done) {
  done = 0;
  if (int rc = detail::InjectedFault()) return rc;
  // The zero-byte rule of DosWrite, but with the given position as the new length.
  if (count == 0) return CutAt(handle, position);
  const auto* p = static_cast<const char*>(buffer);
  NetworkWritten(handle);
  if (int rc = kDosOk; LayerWriteAt(handle, position, p, count, done, rc)) {
    if (fileWatch && done > 0) fileWatch->Wrote(handle, position, p, done);
    return rc;
  }
  const int rc = WriteAll(count, done, [&] {
    return ::pwrite(handle, p + done, count - done, static_cast<off_t>(position) + done);
  });
  if (fileWatch && done > 0) fileWatch->Wrote(handle, position, p, done);
  return rc;
}

// Writes the pieces back to back from position, as one run of bytes. Unlike DosWriteAt, a total of
// zero bytes cuts nothing.
int DosWriteAtGathered(DosHandle handle, std::uint32_t position, const DosPiece* pieces, int count,
                       std::uint32_t& done) {
  done = 0;
  if (int rc = detail::InjectedFault()) return rc;
  std::uint32_t total = 0;
  for (int i = 0; i < count; ++i) total += pieces[i].bytes;
  NetworkWritten(handle);
  if (hostLayer) {
    // Piece by piece through the layer, which takes every transfer of a
    // handle or none.
    int rc = kDosOk;
    bool taken = true;
    for (int i = 0; i < count && taken; ++i) {
      if (pieces[i].bytes == 0) continue;
      const std::uint64_t at = std::uint64_t(position) + done;
      std::uint32_t n = 0;
      taken = LayerWriteAt(handle, at, pieces[i].data, pieces[i].bytes, n, rc);
      if (!taken) break;
      if (fileWatch && n > 0) fileWatch->Wrote(handle, at, pieces[i].data, n);
      done += n;
      // A short piece ends the call; going on would put the next piece at the wrong place in the
      // run.
      if (rc != kDosOk || n < pieces[i].bytes) return rc;
    }
    if (taken) return rc;
  }
  std::vector<iovec> rest;
  rest.reserve(std::size_t(count));
  const int rc = WriteAll(total, done, [&] {
    // The pieces from the first byte not yet written.
    rest.clear();
    // With pieces of 10, 20 and 30 bytes and done at 15, the first is passed over and leaves skip
    // at 5, the second starts at its byte 5 with 15 left, and the third goes whole. Empty pieces
    // drop out too.
    std::uint32_t skip = done;
    for (int i = 0; i < count; ++i) {
      if (skip >= pieces[i].bytes) {
        skip -= pieces[i].bytes;
        continue;
      }
      rest.push_back({const_cast<char*>(static_cast<const char*>(pieces[i].data)) + skip,
                      pieces[i].bytes - skip});
      skip = 0;
    }
    // The host refuses more than IOV_MAX pieces in one call; the rest follow in WriteAll's next
    // round.
    const int n = std::min<int>(int(rest.size()), IOV_MAX);
    return ::pwritev(handle, rest.data(), n, static_cast<off_t>(position) + done);
  });
  if (fileWatch) {
    std::uint32_t told = 0;
    for (int i = 0; i < count && told < done; ++i) {
      // Only what was written is told: with done at 15 and pieces of 10 and 20 bytes, the watch
      // hears of 10 bytes, then of 5.
      const std::uint32_t n = std::min(pieces[i].bytes, done - told);
      if (n > 0) fileWatch->Wrote(handle, std::uint64_t(position) + told, pieces[i].data, n);
      told += n;
    }
  }
  return rc;
}

int DosSeek(DosHandle handle, std::int64_t offset, int origin, std::uint32_t& position) {
  if (int rc = detail::InjectedFault()) return rc;
  std::int64_t base = 0;
  std::uint64_t layerSize = 0;
  // The layer's size comes first for a seek from the end, as the host's own length may differ from
  // it.
  if (origin == 2 && hostLayer && hostLayer->Size(handle, layerSize)) {
    base = std::int64_t(layerSize);
  } else if (origin == 1 || origin == 2) {
    off_t b = ::lseek(handle, 0, origin == 1 ? SEEK_CUR : SEEK_END);
    if (b < 0) return DosCodeOf(errno);
    base = b;
  } else if (origin != 0) {
    return kDosInvalidFunction;
  }
  std::int64_t target = base + offset;
  // DOS positions are 32 bits wide and unsigned. A target past the end of the file is allowed:
  // from the end of a 100-byte file, -10 gives 90 and +10 gives 110.
  if (target < 0 || target > 0xFFFFFFFFLL) return kDosInvalidFunction;
  // The host position is set even when a layer holds the file, because DosRead and DosWrite take
  // their starting point from it.
  if (::lseek(handle, static_cast<off_t>(target), SEEK_SET) < 0) return DosCodeOf(errno);
  position = static_cast<std::uint32_t>(target);
  return kDosOk;
}

int DosDuplicate(DosHandle handle, DosHandle& copy) {
  if (int rc = detail::InjectedFault()) return rc;
  // The copy shares one file position with the original, so a seek through either moves both.
  int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return DosCodeOf(errno);
  if (hostLayer) hostLayer->Duplicated(handle, fd);
  copy = fd;
  return kDosOk;
}

int DosCommit(DosHandle handle) {
  if (int rc = detail::InjectedFault()) return rc;
  // The layer is told before the sync, so that anything it writes to the descriptor in this call
  // is covered by it.
  if (hostLayer) hostLayer->Committing(handle);
  // EINVAL and EROFS come from descriptors that cannot be synced and count as success. After a
  // real failure neither the network record nor the watch is told of a commit.
  if (::fsync(handle) != 0 && errno != EINVAL && errno != EROFS) return DosCodeOf(errno);
  NetworkCommitted(handle);
  if (fileWatch) fileWatch->Committed(handle);
  return kDosOk;
}

// Like DosCommit, but fdatasync may leave out details not needed to read the data back, such as
// the modification time; a changed length is still written.
int DosCommitData(DosHandle handle) {
  if (int rc = detail::InjectedFault()) return rc;
  if (hostLayer) hostLayer->Committing(handle);
  if (::fdatasync(handle) != 0 && errno != EINVAL && errno != EROFS) return DosCodeOf(errno);
  NetworkCommitted(handle);
  if (fileWatch) fileWatch->Committed(handle);
  return kDosOk;
}

}  // namespace platform

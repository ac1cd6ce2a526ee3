#include "platform/network_files.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dos_path.h"
#include "platform/host_file_layer.h"
#include "platform/mapped_reads.h"

namespace platform {

namespace {

enum Way { kLocal = 0, kDirect = 1, kRevalidating = 2 };

struct NetworkHandle {
  Way way = kLocal;
  std::uint64_t seen = 0;  // the lock generation its cache was last dropped at
  bool pending = false;    // written since its last commit
};

std::vector<NetworkHandle> handles;   // by handle
std::vector<DosHandle> pendingOrder;  // handles with writes to commit, first written first
std::uint64_t lockGeneration = 1;

// Far past any DOS file position, so that it meets no lock of the engine's.
constexpr off_t kRevalidateOffset = off_t(1) << 40;

// Remote and cluster file systems, by statfs magic: their clients keep a
// cache of their own per machine.
constexpr unsigned long kNetworkMagics[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x65735546,  // FUSE
    0x01021997,  // 9P
    0x00C36400,  // Ceph
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x73757245,  // Coda
    0x564C,      // NCP
    0x7461636F,  // OCFS2
    0x01161970,  // GFS2
    0x0BD00BD0,  // Lustre
    0x47504653,  // GPFS
    0x20030528,  // OrangeFS
};
// Those whose clients take O_DIRECT transfers at any size and position.
constexpr unsigned long kDirectMagics[] = {0x6969, 0x517B, 0xFF534D42, 0xFE534D42};

unsigned long MagicOf(DosHandle handle) {
  struct statfs fs {};
  if (::fstatfs(handle, &fs) != 0) return 0;
  return static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
}

bool AmongMagics(unsigned long magic, const unsigned long* from, const unsigned long* to) {
  return std::find(from, to, magic) != to;
}

NetworkHandle* StateOf(DosHandle handle) {
  if (handle < 0 || std::size_t(handle) >= handles.size()) return nullptr;
  NetworkHandle& h = handles[std::size_t(handle)];
  return h.way == kLocal ? nullptr : &h;
}

// A read lock on the file and its release: the host drops what it cached
// of the file when it is granted.
int Revalidate(DosHandle handle) {
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kRevalidateOffset;
  fl.l_len = 1;
  while (::fcntl(handle, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return detail::DosCodeOf(errno);
  }
  if (detail::hostLayer) detail::hostLayer->Locked(handle);
  if (detail::hostLayer) detail::hostLayer->Unlocking(handle);
  fl.l_type = F_UNLCK;
  while (::fcntl(handle, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
  }
  return kDosOk;
}

bool TakeDirect(DosHandle handle) {
  if (detail::hostLayer) return detail::hostLayer->TakeDirect(handle);
  const unsigned long magic = MagicOf(handle);
  if (!AmongMagics(magic, std::begin(kDirectMagics), std::end(kDirectMagics))) return false;
  const int flags = ::fcntl(handle, F_GETFL);
  return flags >= 0 && ::fcntl(handle, F_SETFL, flags | O_DIRECT) == 0;
}

}  // namespace

bool DosOnNetworkFileSystem(DosHandle handle) {
  if (const char* forced = std::getenv("QBX_NETWORK_FS")) {
    if (std::strcmp(forced, "1") == 0) return true;
    if (std::strcmp(forced, "0") == 0) return false;
  }
  const unsigned long magic = MagicOf(handle);
  return AmongMagics(magic, std::begin(kNetworkMagics), std::end(kNetworkMagics));
}

void DosShareSafely(DosHandle handle) {
  if (handle < 0) return;
  detail::ForgetMapping(handle);
  if (std::size_t(handle) >= handles.size()) handles.resize(std::size_t(handle) + 1);
  NetworkHandle& h = handles[std::size_t(handle)];
  h = NetworkHandle{};
  h.way = TakeDirect(handle) ? kDirect : kRevalidating;
  h.seen = lockGeneration;  // the open itself revalidated the host's cache
}

int DosNetworkWay(DosHandle handle) {
  const NetworkHandle* h = StateOf(handle);
  return h ? int(h->way) : 0;
}

bool detail::NetworkRead(DosHandle handle, std::uint32_t position, void* buffer,
                         std::uint32_t count, std::uint32_t& done, int& dosCode) {
  NetworkHandle* h = StateOf(handle);
  if (!h) return false;
  dosCode = kDosOk;
  done = 0;
  if (h->way == kRevalidating && h->seen != lockGeneration) {
    if ((dosCode = Revalidate(handle)) != kDosOk) return true;
    h->seen = lockGeneration;
  }
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    std::uint32_t n = 0;
    if (hostLayer) {
      int err = 0;
      if (hostLayer->ReadAt(handle, std::uint64_t(position) + done, p + done, count - done, n,
                            err)) {
        if (err != 0) {
          dosCode = DosCodeOf(err);
          return true;
        }
        done += n;
        if (n == 0) break;
        continue;
      }
    }
    const ssize_t got = ::pread(handle, p + done, count - done, off_t(position) + done);
    if (got < 0) {
      if (errno == EINTR) continue;
      dosCode = DosCodeOf(errno);
      return true;
    }
    if (got == 0) break;
    done += std::uint32_t(got);
  }
  return true;
}

void detail::NetworkWritten(DosHandle handle) {
  NetworkHandle* h = StateOf(handle);
  if (!h || h->pending) return;
  h->pending = true;
  pendingOrder.push_back(handle);
}

void detail::NetworkCommitted(DosHandle handle) {
  if (NetworkHandle* h = StateOf(handle)) h->pending = false;
}

void detail::NetworkLocked() {
  ++lockGeneration;
}

int detail::NetworkCommitBeforeUnlock() {
  int first = kDosOk;
  for (DosHandle fd : pendingOrder) {
    NetworkHandle* h = StateOf(fd);
    if (!h || !h->pending) continue;
    if (hostLayer) hostLayer->Committing(fd);
    int rc = kDosOk;
    while (::fdatasync(fd) != 0) {
      if (errno == EINTR) continue;
      if (errno != EINVAL && errno != EROFS) rc = DosCodeOf(errno);
      break;
    }
    if (rc == kDosOk) {
      h->pending = false;
      if (fileWatch) fileWatch->Committed(fd);
    } else if (first == kDosOk) {
      first = rc;
    }
  }
  // Handles that failed stay to be committed at the next unlock.
  std::erase_if(pendingOrder, [](DosHandle fd) {
    const NetworkHandle* h = StateOf(fd);
    return !h || !h->pending;
  });
  return first;
}

void detail::NetworkForget(DosHandle handle) {
  if (handle < 0 || std::size_t(handle) >= handles.size()) return;
  handles[std::size_t(handle)] = NetworkHandle{};
  std::erase(pendingOrder, handle);
}

}  // namespace platform

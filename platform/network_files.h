// The network-safe file path. On a network file system every station has
// its own cache of the files' pages on its own machine, kept coherent with
// the server only at an open, a lock or an unlock of that same file, a
// commit and a close. The engine keeps its own cache of blocks, refreshed by
// the change bits under the locks on the control file; for that the files
// of a set must read what the server holds and have every write there
// before a lock is let go. A handle on the network path:
// - has no mapping: it reads through the host;
// - reads past the host's cache (O_DIRECT) where the file system takes
//   transfers of any size and position that way (NFS, SMB), else takes a
//   lock on the very file once after each lock of this process, which makes
//   the host drop its cached pages of it;
// - has what was written through it committed to the server before any
//   lock of this process is let go (DosUnlockRegion), in the order written.
// On a local file system none of this is used.
#pragma once

#include "platform/dos_file.h"

namespace platform {

// True when the file of handle lives on a network file system (NFS, SMB,
// FUSE and other remote or cluster types), or when QBX_NETWORK_FS says so:
// "1" forces the network path, "0" the local one.
bool DosOnNetworkFileSystem(DosHandle handle);

// Puts handle on the network path until it is closed.
void DosShareSafely(DosHandle handle);

// How a handle on the network path reads, for tests: 0 not on it, 1 past
// the host's cache, 2 after a revalidating lock.
int DosNetworkWay(DosHandle handle);

namespace detail {

// The read of a handle on the network path; false when it is not on it.
bool NetworkRead(DosHandle handle, std::uint32_t position, void* buffer, std::uint32_t count,
                 std::uint32_t& done, int& dosCode);
// Something was written (or cut) through handle / its data was committed.
void NetworkWritten(DosHandle handle);
void NetworkCommitted(DosHandle handle);
// A lock of this process was granted.
void NetworkLocked();
// Before a lock of this process is let go: commits every handle on the
// network path written since its last commit; the first failure's DOS code.
int NetworkCommitBeforeUnlock();
void NetworkForget(DosHandle handle);

}  // namespace detail
}  // namespace platform

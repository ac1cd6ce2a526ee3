// Positioned reads of a file through a shared read-only mapping of it. A
// handle marked with DosMapReads has its DosReadAt calls served by a copy
// from the mapping wherever the file reaches, so that a read the host's
// file cache can answer costs no host call; what the call returns and the
// failures it can inject are the same as without. The mapping shows the
// file's bytes as they stand, with every write made through any handle of
// this host, as a host read does.
//
// The part of the file a read may copy is the size last seen (a read
// beyond it asks the host for the size again). A file cut shorter through
// another handle makes the copy of a part past the cut fault: that read and
// every later one of the handle go to the host instead, and the program
// does not end; bytes past the cut but inside the host page the cut falls
// in read as zeros until then.
#pragma once

#include <cstdint>

#include "platform/dos_file.h"

namespace platform {

// Reads of handle through a mapping from now on until it is closed. A
// handle of anything but a regular file, or one the host cannot map, keeps
// host reads.
void DosMapReads(DosHandle handle);

namespace detail {

// A positioned read the mapping serves: true with done set (fewer than
// count at the end of the file); false when the host is to read.
bool MappedRead(DosHandle handle, std::uint32_t position, void* buffer, std::uint32_t count,
                std::uint32_t& done);
// The file of handle was cut to size through it.
void MappedFileCut(DosHandle handle, std::uint64_t size);
// handle is being closed.
void ForgetMapping(DosHandle handle);
// From a SIGBUS handler: returns only when the fault is not a mapped
// read's (that one continues at its fallback).
void MappedReadFault(int sig);

}  // namespace detail
}  // namespace platform

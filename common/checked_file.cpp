/*
 * Reads and writes fixed-size records through one DOS handle, which the object owns and closes
 * when destroyed. TryReset and TryRewrite return the error code, while the checked methods end in
 * a run-time error at their caller's address. Record numbers count from 0 and are turned into byte
 * positions by the record size.
 */
#include "common/checked_file.h"

#include "platform/exit_chain.h"

namespace common {

namespace {
// The failure location is the caller's code address, as the run-time system
// reported the statement that failed.
[[noreturn]] void Fail(int code, const void* caller) {
  platform::RunErrorAt(code, platform::LocationOf(caller));
}

// A macro, because the address must be taken in the checked method's own frame. The methods using
// it are noinline; inlined, they would report an outer caller.
#define QBX_CALLER __builtin_return_address(0)
}  // namespace

RecordFile::~RecordFile() {
  if (IsOpen()) platform::DosClose(handle_);
}

int RecordFile::TryReset(std::string_view name, std::uint8_t access) {
  if (IsOpen()) {
    platform::DosClose(handle_);
    // Cleared before opening, so a failed open leaves the file closed and not holding a stale
    // handle.
    handle_ = -1;
  }
  platform::DosHandle h = -1;
  const int code = platform::DosOpen(name, access, h);
  if (code == 0) handle_ = h;
  return code;
}

int RecordFile::TryRewrite(std::string_view name) {
  if (IsOpen()) {
    platform::DosClose(handle_);
    handle_ = -1;
  }
  platform::DosHandle h = -1;
  const int code = platform::DosCreate(name, 0, h);
  if (code == 0) handle_ = h;
  return code;
}

__attribute__((noinline)) void RecordFile::Reset(std::string_view name, std::uint8_t access) {
  if (int code = TryReset(name, access); code != 0) Fail(code, QBX_CALLER);
}

__attribute__((noinline)) void RecordFile::Rewrite(std::string_view name) {
  if (int code = TryRewrite(name); code != 0) Fail(code, QBX_CALLER);
}

__attribute__((noinline)) void RecordFile::Read(void* record) {
  if (!IsOpen()) Fail(kFileNotOpen, QBX_CALLER);
  std::uint32_t done = 0;
  if (int code = platform::DosRead(handle_, record, recordSize_, done); code != 0) {
    Fail(code, QBX_CALLER);
  }
  // A short read carries no error code of its own: 100 bytes left for a 128-byte record fail here.
  if (done < recordSize_) Fail(kDiskReadError, QBX_CALLER);
}

__attribute__((noinline)) void RecordFile::Write(const void* record) {
  if (!IsOpen()) Fail(kFileNotOpen, QBX_CALLER);
  std::uint32_t done = 0;
  if (int code = platform::DosWrite(handle_, record, recordSize_, done); code != 0) {
    Fail(code, QBX_CALLER);
  }
  if (done < recordSize_) Fail(kDiskWriteError, QBX_CALLER);
}

__attribute__((noinline)) void RecordFile::Seek(std::uint32_t n) {
  if (!IsOpen()) Fail(kFileNotOpen, QBX_CALLER);
  std::uint32_t position = 0;
  // Widened before multiplying, so the product can't wrap at 32 bits.
  if (int code = platform::DosSeek(handle_, std::int64_t{n} * recordSize_, 0, position);
      code != 0) {
    Fail(code, QBX_CALLER);
  }
}

__attribute__((noinline)) std::uint32_t RecordFile::FileSize() {
  if (!IsOpen()) Fail(kFileNotOpen, QBX_CALLER);
  std::uint32_t here = 0, end = 0;
  // Notes the position, seeks to the end for the size, then goes back. A partial last record isn't
  // counted: 250 bytes in records of 100 give 2.
  int code = platform::DosSeek(handle_, 0, 1, here);
  if (code == 0) code = platform::DosSeek(handle_, 0, 2, end);
  if (code == 0) code = platform::DosSeek(handle_, here, 0, here);
  if (code != 0) Fail(code, QBX_CALLER);
  return end / recordSize_;
}

__attribute__((noinline)) std::uint32_t RecordFile::FilePos() {
  if (!IsOpen()) Fail(kFileNotOpen, QBX_CALLER);
  std::uint32_t here = 0;
  if (int code = platform::DosSeek(handle_, 0, 1, here); code != 0) Fail(code, QBX_CALLER);
  return here / recordSize_;
}

bool RecordFile::Eof() {
  // FileSize restores the position, so the two calls may run in either order.
  return FilePos() >= FileSize();
}

__attribute__((noinline)) void RecordFile::Truncate() {
  if (!IsOpen()) Fail(kFileNotOpen, QBX_CALLER);
  std::uint32_t done = 0;
  // In DOS, writing zero bytes cuts the file at the current position.
  if (int code = platform::DosWrite(handle_, nullptr, 0, done); code != 0) Fail(code, QBX_CALLER);
}

__attribute__((noinline)) void RecordFile::Close() {
  if (!IsOpen()) Fail(kFileNotOpen, QBX_CALLER);
  const int code = platform::DosClose(handle_);
  // Cleared before the code is checked, so a failed close isn't tried again by the destructor.
  handle_ = -1;
  if (code != 0) Fail(code, QBX_CALLER);
}

}  // namespace common

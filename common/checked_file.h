// The programs' own data files as files of fixed-size records. Operations
// whose failure the caller does not expect are unchecked: a failure ends the
// program through the run-time error path (platform::RunError) with the DOS
// error code, 100 for a read past the end of the file, 101 for a write that
// does not complete. The Try... opens return the DOS code for callers that
// expect and report failures (optional files, files created on first use).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_file.h"

namespace common {

constexpr int kDiskReadError = 100;
constexpr int kDiskWriteError = 101;
constexpr int kFileNotOpen = 103;

class RecordFile {
 public:
  explicit RecordFile(std::uint32_t recordSize) : recordSize_(recordSize) {}
  ~RecordFile();  // closes the file if open, without checks
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file (access as for platform::DosOpen), at record 0.
  int TryReset(std::string_view name, std::uint8_t access = platform::kDosReadWrite);
  // Creates the file or empties an existing one, open read/write.
  int TryRewrite(std::string_view name);
  // The same, unchecked.
  void Reset(std::string_view name, std::uint8_t access = platform::kDosReadWrite);
  void Rewrite(std::string_view name);

  // One record at the file position, which then moves on by one. A read
  // past the end ends the program with 100, a short write with 101.
  void Read(void* record);
  void Write(const void* record);
  // Moves to record n (0-based; n may be the end, for appending).
  void Seek(std::uint32_t n);
  // Record count, and the current record number.
  std::uint32_t FileSize();
  std::uint32_t FilePos();
  bool Eof();
  // Cuts the file at the current record.
  void Truncate();
  void Close();

  bool IsOpen() const { return handle_ >= 0; }
  std::uint32_t RecordSize() const { return recordSize_; }

 private:
  std::uint32_t recordSize_;
  platform::DosHandle handle_ = -1;
};

// A file of records of type T (a packed record with a fixed size).
template <typename T>
class TypedFile : public RecordFile {
 public:
  TypedFile() : RecordFile(sizeof(T)) {}
  void Read(T& record) { RecordFile::Read(&record); }
  void Write(const T& record) { RecordFile::Write(&record); }
};

}  // namespace common

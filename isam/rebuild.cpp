#include "isam/rebuild.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "isam/data_file.h"
#include "isam/engine_settings.h"
#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/file_names.h"
#include "isam/file_set_raw.h"
#include "isam/index_file.h"
#include "isam/lock_errors.h"
#include "isam/lock_provider.h"
#include "isam/set_claim.h"
#include "isam/write_back.h"
#include "platform/dos_file.h"

namespace isam {

namespace {

constexpr std::int32_t kLongestRebuildRecord = 65535;
constexpr std::int32_t kShortestRecord = 21;
// The run-time system's code for a write that did not fit on the disk.
constexpr int kReportDiskFull = 101;

struct RebuildNames {
  std::string data, index, backup;
  bool separateBackup = false;
};

// DATA;INDEX;BACKUP, a missing part standing for the one before it and the
// backup defaulting to the data part.
RebuildNames SplitRebuildName(std::string_view name) {
  const SetNameParts outer = SplitSetName(name);
  const SetNameParts inner = SplitSetName(outer.index);
  RebuildNames n{outer.data, inner.data, inner.index, false};
  if (n.backup == n.index) n.backup = n.data;
  n.separateBackup = n.backup != n.data;
  return n;
}

// The duplicate report, created at the first duplicate. Its failures carry
// the DOS code, as the run-time system's I/O result did.
class DuplicateReport {
 public:
  explicit DuplicateReport(std::string name) : name_(std::move(name)) {}
  ~DuplicateReport() { Close(); }

  bool Add(const std::string& key, int keyNo, const void* record, std::uint32_t length) {
    if (handle_ < 0) {
      const int rc = platform::DosCreate(name_, 0, handle_);
      if (rc != platform::kDosOk) return Failed(rc);
    }
    std::string text = "Key " + key + "\r\n" + "with the number " + std::to_string(keyNo) +
                       " duplicate!\r\n" + "Data record - Dump follows\r\n\r\n";
    text.append(static_cast<const char*>(record), length);
    text += "\r\n";
    std::uint32_t done = 0;
    const int rc = platform::DosWrite(handle_, text.data(), std::uint32_t(text.size()), done);
    if (rc != platform::kDosOk) return Failed(rc);
    if (done < text.size()) return Failed(kReportDiskFull);
    return true;
  }

  // Closes the report; its result does not count.
  void Close() {
    if (handle_ >= 0) platform::DosClose(handle_);
    handle_ = -1;
  }

 private:
  bool Failed(int code) {
    SetError(code);
    return false;
  }
  std::string name_;
  platform::DosHandle handle_ = -1;
};

// Everything one rebuild holds, released on every way out.
struct Rebuild {
  RebuildNames names;
  FileSet* set = nullptr;
  FileRec backup;
  std::vector<std::uint8_t> oldRecord, newRecord;
  std::uint32_t memoryTaken = 0;
  DuplicateReport report;
  std::string claimKey;

  explicit Rebuild(RebuildNames n)
      : names(std::move(n)), report(ForceExtension(names.data, "MSG")) {}

  // A rebuild that stops closes what it opened, the new set with its dirty
  // byte 1; the failure stays the result.
  ~Rebuild() {
    const bool ok = DbOk;
    const std::int16_t error = DbError;
    if (backup.handle >= 0) platform::DosClose(backup.handle);
    platform::GiveMemory(memoryTaken);
    report.Close();
    if (set != nullptr) CloseFileSetRaw(set);
    ReleaseControlFile(claimKey);
    DbOk = ok;
    DbError = error;
  }

  // The end of a rebuild that went through: the report closed, the new
  // set's headers and dirty byte 0 written by its close.
  void Finish() {
    set->unfinished = false;
    report.Close();
    CloseFileSetRaw(set);
  }

  // The set's other stations: a rebuild needs the set for itself.
  bool ClaimSet() {
    FileRec control;
    InitFileRec(control, ForceExtension(names.data, "DIA"));
    if (!FileExists(control)) return DbOk;
    if (ClaimControlFile(control.name, kPresenceOffset, kPresenceLength, claimKey)) return true;
    Fail(kErrControlBusy);
    return false;
  }

  // The data file moved to the backup name, or the backup that an
  // interrupted rebuild left.
  bool MoveToBackup() {
    FileRec data;
    InitFileRec(data, ForceExtension(names.data, "DAT"));
    InitFileRec(backup, ForceExtension(names.backup, "SAV"));
    FileRename(data, backup.name);
    if (DbOk) return true;
    ResetResult();
    if (FileExists(backup)) return true;
    if (!DbOk) return false;
    if (!names.separateBackup) {
      Fail(kErrBackupMove);
      return false;
    }
    FileRec index;
    InitFileRec(index, ForceExtension(names.index, "IX"));
    FileErase(index);
    ResetResult();
    FileCopy(data.name, backup.name, true);
    return DbOk;
  }

  bool TakeBuffers(std::int32_t oldLength, std::int32_t newLength) {
    const std::uint32_t bytes = std::uint32_t(oldLength) + std::uint32_t(newLength);
    if (platform::FreeMemory() < bytes || !platform::TakeMemory(bytes)) {
      Fail(kErrRebuildMemory);
      return false;
    }
    memoryTaken = bytes;
    oldRecord.assign(std::uint32_t(oldLength), 0);
    newRecord.assign(std::uint32_t(newLength), 0);
    return true;
  }

  void Progress(int keyNo, std::int32_t count, std::int32_t written) {
    if (Settings.rebuildProgress) {
      Settings.rebuildProgress(keyNo, count, written, newRecord.data(),
                               std::uint32_t(newRecord.size()));
    }
  }

  // Every slot of the backup after its header, until a short read; then the
  // copy is committed and the backup erased.
  bool CopyRecords(const RecordConverter& converter) {
    FileOpen(backup, false);
    if (!DbOk) return false;
    const auto length = std::uint32_t(oldRecord.size());
    bool more = FileRead(backup, oldRecord.data(), length) == length;  // the old header
    std::int32_t read = 0, written = 0;
    while (DbOk && more) {
      more = FileRead(backup, oldRecord.data(), length) == length;
      if (!DbOk || !more) break;
      ++read;
      if (converter(oldRecord.data(), newRecord.data())) {
        std::int32_t recNo = 0;
        plain::AddRecord(set, recNo, newRecord.data());
        if (!DbOk) return false;
        ++written;
      }
      Progress(0, read, written);
    }
    if (!DbOk) return false;
    // The records and valid index headers reach the disk before the
    // records' only other copy goes; the dirty byte stays 1 until the
    // indexes are built, so that a set left by a rebuild stopped from here
    // on is refused at open as unfinished (10010) and rebuilt again.
    FlushSetPages(set, false);
    if (DbOk && set->keyCount > 0) FileFlush(set->indexFile, false);
    if (DbOk) WriteHeader(*set, 0, 1);
    if (DbOk) FileFlush(set->dataFile, false);
    if (DbOk) FileClose(backup);
    if (DbOk) FileErase(backup);
    return DbOk;
  }

  // Takes record recNo out of indexes 1..keyCount again and frees its slot.
  bool DropRecord(std::int32_t recNo, int keyCount, const KeyBuilder& keyBuilder) {
    for (int k = 1; k <= keyCount; ++k) {
      plain::DeleteKey(set, k, recNo, keyBuilder(newRecord.data(), k).substr(0, kMaxKeyLength));
      if (!DbOk && DbError != kErrDeleteKeyNotFound) return false;
    }
    plain::DeleteRecord(set, recNo);
    return DbOk;
  }

  bool BuildKeys(int keyCount, const KeyBuilder& keyBuilder) {
    ResetResult();
    const std::int32_t n = plain::UsedRecords(set);
    if (!DbOk) return false;
    for (int k = 1; k <= keyCount; ++k) {
      std::int32_t written = 0;
      for (std::int32_t r = 1; r <= n; ++r) {
        plain::GetRecord(set, r, newRecord.data());
        if (!DbOk) return false;
        if (std::memcmp(newRecord.data(), "\0\0\0\0", 4) != 0) continue;  // dropped earlier
        const std::string key = keyBuilder(newRecord.data(), k).substr(0, kMaxKeyLength);
        if (!key.empty() || Settings.rebuildIndexesEmptyKeys) {
          plain::AddKey(set, k, r, key);
          if (DbOk) {
            ++written;
          } else if (DbError == kErrKeyExists) {
            if (!report.Add(key, k, newRecord.data(), std::uint32_t(newRecord.size())))
              return false;
            if (!DropRecord(r, k - 1, keyBuilder)) return false;
          } else {
            return false;
          }
        }
        Progress(k, r, written);
      }
    }
    return true;
  }
};

bool IsLiveRecord(const void* record) {
  return std::memcmp(record, "\0\0\0\0", 4) == 0;
}

bool IsZeroSlot(const void* record, std::size_t length) {
  const auto* bytes = static_cast<const std::uint8_t*>(record);
  return std::all_of(bytes, bytes + length, [](std::uint8_t b) { return b == 0; });
}

}  // namespace

void DbRebuildFileSet(std::string_view name, std::int32_t newRecordLength, int keyCount,
                      const KeyTable& keys, std::int32_t oldRecordLength,
                      const KeyBuilder& keyBuilder, const RecordConverter& converter) {
  ResetResult();
  if (newRecordLength > kLongestRebuildRecord || oldRecordLength > kLongestRebuildRecord) {
    return Fail(kErrRebuildRecordLength);
  }
  // An old slot shorter than a header is no data file of this engine.
  if (newRecordLength < kShortestRecord || oldRecordLength < kShortestRecord) {
    return Fail(kErrRecordTooShort);
  }
  // The create's checks come before anything is moved, so that a table
  // it would refuse leaves the data where it is.
  if (keyCount < 0 || keyCount > kMaxKeys) return Fail(kErrKeyCount);
  for (int i = 0; i < keyCount; ++i) {
    if (keys[i].length < 1 || keys[i].length > kMaxKeyLength) return Fail(kErrKeyLength);
  }
  Rebuild rb(SplitRebuildName(name));
  if (!rb.ClaimSet() || !rb.MoveToBackup()) return;
  CreateFileSetRaw(rb.set, rb.names.data + ";" + rb.names.index, newRecordLength, keyCount, keys);
  if (!DbOk) return;
  // Until the last index is built, whatever ends the rebuild (a failure, or
  // the end of the program in the caller's converter or key builder) leaves
  // the new set's dirty byte 1.
  rb.set->unfinished = true;
  if (!rb.TakeBuffers(oldRecordLength, newRecordLength)) return;
  if (!rb.CopyRecords(converter)) return;
  if (!rb.BuildKeys(keyCount, keyBuilder)) return;
  rb.Finish();
}

void RebuildFileSet(std::string_view name, std::int32_t recordLength, int keyCount,
                    const KeyTable& keys, const KeyBuilder& keyBuilder,
                    const RecordFilter& isRecord) {
  const auto length = std::size_t(recordLength < 0 ? 0 : recordLength);
  DbRebuildFileSet(name, recordLength, keyCount, keys, recordLength, keyBuilder,
                   [length, &isRecord](const void* oldRecord, void* newRecord) {
                     // A slot of zero bytes alone is one a crash left before
                     // any of its bytes reached the disk: no record.
                     if (!IsLiveRecord(oldRecord) || IsZeroSlot(oldRecord, length)) return false;
                     if (isRecord && !isRecord(oldRecord)) return false;
                     std::memcpy(newRecord, oldRecord, length);
                     return true;
                   });
}

}  // namespace isam

/*
 * Takes an import from a file name to stored records and words the outcome. ImportFile reads one
 * open handle twice: the first pass feeds the encoding check, the second drives ImportLines, whose
 * sink builds a record from each line and gives it to ImportBatch. The batch sends records to
 * hooks.store and tallies the outcomes in the caller's counts, which ImportNotes puts into words.
 * Reading ends early when the stop hook asks for it, a store ends the import or a read fails.
 */
#include "addressbook/import_file.h"

#include <filesystem>
#include <vector>

#include "addressbook/import_lines.h"
#include "platform/dos_file.h"

namespace book {

namespace {

// The file, open read-only and shared, closed at the end of the scope.
class OpenFile {
 public:
  explicit OpenFile(std::string_view name)
      : rc_(platform::DosOpen(name, platform::kDosReadOnly | platform::kDosDenyNone, h_)) {}
  ~OpenFile() {
    if (rc_ == 0) platform::DosClose(h_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Error() const { return rc_; }
  platform::DosHandle Handle() const { return h_; }

 private:
  // Must stay declared before rc_: members are initialized in this order, and the DosOpen that
  // sets rc_ also fills h_, which a later -1 would overwrite.
  platform::DosHandle h_ = -1;
  int rc_;
};

// Reads the file from its start in blocks, giving each to block until it
// returns false. The DOS error of a failed read, or 0.
int ReadBlocks(platform::DosHandle h, const std::function<bool(std::string_view)>& block) {
  std::uint32_t position = 0;
  // The second pass needs this, as the first leaves the same handle at the end of the file.
  if (int rc = platform::DosSeek(h, 0, 0, position)) return rc;
  char buffer[kImportBlock];
  for (;;) {
    std::uint32_t done = 0;
    if (int rc = platform::DosRead(h, buffer, kImportBlock, done)) return rc;
    if (done == 0) return 0;
    // A stop by block returns 0 just as the end of the file does, so the caller has to keep its
    // own flag to tell them apart.
    if (!block(std::string_view(buffer, done))) return 0;
  }
}

}  // namespace

bool IsImportFile(std::string_view name) {
  std::string host;
  if (platform::DosHostPath(name, host) != 0) return false;
  std::error_code ec;
  // With ec given, a lookup that fails returns false instead of throwing.
  return std::filesystem::is_regular_file(host, ec);
}

std::string ResolveImportName(std::string_view name) {
  // The name as given wins: where both LIST and LIST.ACD exist, LIST is read.
  if (IsImportFile(name)) return std::string(name);
  std::string withExtension = std::string(name) + std::string(kTransferExtension);
  if (IsImportFile(withExtension)) return withExtension;
  return "";
}

// hooks and counts are kept as references and must outlive the batch.
ImportBatch::ImportBatch(const ImportHooks& hooks, ImportCounts& counts)
    : hooks_(hooks), counts_(counts) {
  records_.reserve(kImportBatch);
}

// The three vectors grow together, so one index finds a record, its line and its tag. The 256th
// record is flushed at once, so false may mean that this very call ended the import.
bool ImportBatch::Add(const Record& r, std::int32_t number, bool tagged) {
  if (ended_) return false;
  records_.push_back(r);
  numbers_.push_back(number);
  tagged_.push_back(tagged);
  if (records_.size() >= kImportBatch) Flush();
  return !ended_;
}

void ImportBatch::Flush() {
  if (records_.empty() || ended_) return;
  const std::vector<LineStore> outcomes = hooks_.store(records_);
  std::size_t i = 0;
  for (; i < outcomes.size() && i < records_.size(); ++i) {
    const LineStore s = outcomes[i];
    if (s == LineStore::kStored || s == LineStore::kEndStored) {
      ++counts_.stored;
      if (tagged_[i]) ++taggedStored_;
    } else if (s == LineStore::kUnknown || s == LineStore::kEndUnknown) {
      if (counts_.unknown++ == 0) counts_.unknownFrom = numbers_[i];
    } else {
      ++counts_.notStored;
    }
    // The outcome is counted before this test, so the ending line is in one of the counts, while
    // the records behind it in the batch are in none.
    if (EndsImport(s)) {
      counts_.endLine = numbers_[i];
      counts_.endLineUnknown = s == LineStore::kEndUnknown;
      ended_ = true;
      break;
    }
  }
  // A batch given back short without an end: the rest was not stored.
  if (!ended_) counts_.notStored += static_cast<std::int32_t>(records_.size() - i);
  records_.clear();
  numbers_.clear();
  tagged_.clear();
}

int ImportFile(const BookDescription& desc, const FieldUse& use, std::string_view name,
               const ImportHooks& hooks, ImportCounts& counts) {
  OpenFile file(name);
  if (file.Error() != 0) return file.Error();

  bool stopped = false;
  ImportTextCheck check;
  int rc = ReadBlocks(file.Handle(), [&](std::string_view block) {
    check.Feed(block);
    if (hooks.stop && hooks.stop()) stopped = true;
    return !stopped;
  });
  counts.text = check.Result();
  // hooks.store has not been called yet, so leaving here stores nothing.
  if (rc != 0 || stopped || counts.text.nulLine != 0) return rc;

  // One slot more than there are fields, so that field numbers index it directly; ImportLines
  // sizes its texts from it, which keeps fields[f] in range in the sink.
  std::vector<int> capacity(desc.FieldCount() + 1, 0);
  for (int f = 1; f <= desc.FieldCount(); ++f) capacity[f] = desc.Field(f).capacity;
  ImportLines lines(FieldsByColumn(desc, use), std::move(capacity), counts.text.encoding);

  ImportBatch batch(hooks, counts);
  const ImportLines::LineSink sink = [&](const std::vector<std::string>& fields, bool keptAny) {
    Record r = ClearedRecord();
    for (int f = 1; f <= desc.FieldCount(); ++f) {
      if (!fields[f].empty()) SetFieldText(desc, r, f, fields[f]);
    }
    if (!IsEmptyRecord(desc, r)) {
      if (hooks.read) hooks.read(r);
      // LineNumber() is still this line's own number here, because EndLine calls the sink before
      // it moves line_ on.
      if (!batch.Add(r, lines.LineNumber())) return false;
    } else if (keptAny) {
      ++counts.skipped;
    }
    return !(hooks.stop && hooks.stop());
  };
  rc = ReadBlocks(file.Handle(), [&](std::string_view block) {
    if (!lines.Feed(block, sink)) {
      stopped = true;
      return false;
    }
    if (hooks.stop && hooks.stop()) stopped = true;
    return !stopped;
  });
  // After a failed read or a stop, an unfinished last line is left out, as it may be cut in the
  // middle.
  if (rc == 0 && !stopped) lines.Finish(sink);
  // What was read is stored, however the reading ended.
  batch.Flush();
  return rc;
}

std::string ImportNotes(const ImportCounts& c) {
  std::string notes;
  if (c.endLine != 0) {
    notes += "; stopped at line " + std::to_string(c.endLine);
    if (c.unknown > 1) {
      notes += " (the book needs a rebuild; see whether lines " + std::to_string(c.unknownFrom) +
               " to " + std::to_string(c.endLine) + " are in it)";
    } else if (c.endLineUnknown) {
      notes += " (the book needs a rebuild; see whether that line is in it)";
    }
    notes += ", the rest of the file was not stored";
  }
  const std::string encoding = EncodingNote(c.text);
  if (!encoding.empty()) notes += "; " + encoding;
  return notes;
}

std::string NotTextMessage(std::string_view name, const ImportText& text) {
  return std::string(name) + " is not a text file (a NUL byte in line " +
         std::to_string(text.nulLine) + "); nothing was imported";
}

}  // namespace book

/*
 * Runs the Transfer menu and the work behind its four choices. For a label or export file,
 * WriteAddresses asks for a name, the criteria and whether to prompt, then WriteMatching scans the
 * book by record number and passes each chosen record's line to a TextFile. For an import,
 * ImportAddresses finds the file and gives ImportFile hooks that show records, store them in
 * batches and watch for Esc. Export and import load the same saved field use, so what
 * DefineFieldUse saves holds for the next run of either. All of them draw on one screen, which the
 * menu saves first and restores around each choice.
 */
#include "addressbook/transfer.h"

#include <array>
#include <string>

#include "addressbook/criteria_match.h"
#include "addressbook/entry_screen.h"
#include "addressbook/field_use.h"
#include "addressbook/find.h"
#include "addressbook/import_file.h"
#include "addressbook/import_store.h"
#include "addressbook/lock_retry.h"
#include "addressbook/saving.h"
#include "addressbook/state.h"
#include "addressbook/transfer_lines.h"
#include "common/checked_file.h"
#include "common/colour_scheme.h"
#include "common/error_log.h"
#include "common/field_editor.h"
#include "common/key_reader.h"
#include "common/key_set.h"
#include "common/message_line.h"
#include "common/pick_list.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "isam/database.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"
#include "platform/keyboard.h"

namespace book {

namespace {

using common::KeyCode;
using common::KeySet;

constexpr int kClockRow = 1;
constexpr int kNameLength = 8;
constexpr int kImportNameLength = 50;
constexpr int kImportNameColumn = 20;

// With no dot, colon or backslash among these keys, a typed name cannot hold a path or an
// extension of its own; DataDir and the fixed extension are added to it.
const KeySet kNameKeys =
    KeySet::Range('A', 'Z') | KeySet::Range('a', 'z') | KeySet::Range('0', '9') | KeySet::Of("-_");
const KeySet kTypedKeys = KeySet::Range(0x20, 0xBA) | KeySet::Range(0xD4, 0xFF);
const KeySet kNameExits{common::kKeyEnter, common::kKeyEsc};

// The order is tied to the switch in TransferMenu, which counts from 1: list[0] is selection 1.
std::array<common::PickEntry, 4> TransferList() {
  std::array<common::PickEntry, 4> list{};
  list[0] = "Create label file";
  list[1] = "Export to ASCII file";
  list[2] = "Import ASCII file";
  list[3] = "Define Import/Export";
  return list;
}

bool Exists(const std::string& name) {
  std::uint8_t attribute = 0;
  return platform::DosGetAttributes(name, attribute) == 0;
}

// The count message and its key wait.
void ShowCount(std::string_view text) {
  common::ShowMessage(text, false);
  common::GetKey(true, kClockRow, Desc().help.transferCountKey);
  ClearMessageLine();
}

// A waiting key is read; true when it was Esc.
bool EscPressed() {
  // The test for a waiting key comes first so that a scan runs on when there is none. A key other
  // than Esc is taken and dropped.
  return platform::KeyWaiting() && common::ReadKeyCode(false) == common::kKeyEsc;
}

// The label or export file, created on the first line and written in
// blocks. Every failure ends the program (the exit chain closes the book).
class TextFile {
 public:
  explicit TextFile(std::string name) : name_(std::move(name)) {}
  // A copy would share the handle, and both would write to it and close it.
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool Created() const { return handle_ >= 0; }
  void Write(std::string_view line) {
    if (!Created()) Check(platform::DosCreate(name_, 0, handle_));
    buffer_ += line;
    // Lines are never split between blocks, so a block may pass 32768 octets by part of its last
    // line: 32700 waiting and a line of 276 go out as 32976.
    if (buffer_.size() >= kBlock) Flush();
  }
  void Close() {
    // Without a line written there is nothing to close, and an older file of that name, though the
    // user agreed to overwrite it, is left as it was.
    if (!Created()) return;
    Flush();
    Check(platform::DosClose(handle_));
    // Created reads false again from here, so a second Close does nothing.
    handle_ = -1;
  }

 private:
  static constexpr std::size_t kBlock = 32 * 1024;
  static void Check(int rc) {
    if (rc != 0) platform::RunError(rc);
  }
  void Flush() {
    std::uint32_t done = 0;
    Check(platform::DosWrite(handle_, buffer_.data(), static_cast<std::uint32_t>(buffer_.size()),
                             done));
    // DOS reports a full disk as a successful write of fewer octets, so the return code alone
    // would let a cut file pass as whole.
    if (done != buffer_.size()) platform::RunError(common::kDiskWriteError);
    buffer_.clear();
  }
  std::string name_;
  std::string buffer_;
  platform::DosHandle handle_ = -1;
};

// A file that is no text is refused before anything is stored.
std::string NotTextOnScreen(const ImportText& text) {
  return "Not a text file (a NUL byte in line " + common::IntToStr(text.nulLine) +
         ") - nothing imported";
}

// The import's count message without its key prompt: what was stored, and
// in as few words as the message line allows, what was not, where a
// failure ended the import and a file read as code page 437.
std::string ImportCountText(const std::string& name, const ImportCounts& c) {
  std::string text =
      common::IntToStr(c.stored) + " " + std::string(kRecordsImportedFrom) + " " + name;
  if (c.notStored > 0) text += " (" + common::IntToStr(c.notStored) + " not stored)";
  if (c.endLine != 0) {
    text += ", stopped at line " + common::IntToStr(c.endLine);
    if (c.unknown > 1) {
      text += " (rebuild, then check lines " + common::IntToStr(c.unknownFrom) + "-" +
              common::IntToStr(c.endLine) + ")";
    } else if (c.endLineUnknown) {
      text += " (rebuild, then check it)";
    }
  }
  if (c.text.encoding == ImportEncoding::kCp437) {
    text += ", line " + common::IntToStr(c.text.firstNonUtf8Line) + " not UTF-8: read as CP437";
  }
  return text;
}

// The name prompt of label and export files: "" after Esc.
std::string AskTransferName(bool label) {
  std::string name;
  for (;;) {
    common::SetWindow(common::kWholeScreen);
    common::ShowPrompt(label ? kLabelFilePrompt : kExportFilePrompt);
    KeyCode key = 0;
    // The export prompt is one letter longer than the label prompt, so its field starts one column
    // further right; a change to either text must move its column too.
    common::EditField(name, kNameLength, label ? 19 : 20, common::kMessageRow,
                      {.allowed = kNameKeys,
                       .exitKeys = kNameExits,
                       .upperCase = true,
                       .clockRow = kClockRow,
                       .helpTopic = Desc().help.transferFileName},
                      key);
    if (key == common::kKeyEsc) return "";
    if (name.empty()) continue;
    // Any answer but Y, Esc included, leads back to an empty name field; only Esc at the name
    // itself gives up.
    if (Exists(Book.DataDir + name + std::string(kTransferExtension)) &&
        common::AskYesNo(kFileExists, kClockRow, 0) != 'Y') {
      name.clear();
      continue;
    }
    return name + std::string(kTransferExtension);
  }
}

}  // namespace

common::KeyCode TransferMenu() {
  static const std::array<common::PickEntry, 4> list = TransferList();
  ClearMessageLine();
  common::SaveScreen();
  // Kept outside the loop so that the list opens again on the last choice made.
  int selection = 1;
  KeyCode key = 0;
  const auto& c = common::ColourTable;
  do {
    common::SetWindow(common::kWholeScreen);
    common::PickList(list, Desc().transferColumn, Desc().transferRow, c[17], c[18], c[16], c[19],
                     c[20], c[21], common::ColourMode, "", false, kClockRow,
                     KeySet{common::kKeyEsc, common::kKeyLeft, common::kKeyRight},
                     Desc().help.transferMenu, selection, key);
    common::RestoreScreen();
    // The restored screen carries the record count from when it was saved, which an import may
    // since have changed, so the count is drawn anew after each restore.
    ShowRecordCount();
    // In a do-while loop, continue goes to the condition at the bottom, so Esc, Left and Right end
    // the menu here.
    if (key != common::kKeyEnter) continue;
    switch (selection) {
      case 1:
      case 2:
        if (isam::DbUsedRecordsRaw(Book.AddressSet) > 0) WriteAddresses(selection == 1);
        break;
      case 3:
        ImportAddresses();
        break;
      case 4:
        DefineFieldUse();
        break;
    }
    common::RestoreScreen();
    ShowRecordCount();
  } while (key != common::kKeyEsc && key != common::kKeyLeft && key != common::kKeyRight);
  return key == common::kKeyEsc ? common::kKeySpace : key;
}

void WriteAddresses(bool label) {
  DrawBottomBar(1);
  const std::string name = AskTransferName(label);
  if (name.empty()) {
    ClearMessageLine();
    return;
  }
  Record criteria = ClearedRecord();
  if (EnterCriteria(EntryMode::kSelect, criteria) == common::kKeyEsc) return;
  const KeyCode prompt =
      common::AskYesNo(kPromptIndividual, kClockRow, Desc().help.promptIndividual);
  if (prompt == common::kKeyEsc) {
    ClearMessageLine();
    return;
  }
  common::ShowMessage(kSearchingSequential, false);
  const WriteResult result = WriteMatching(
      name, label, criteria,
      [prompt](const Record& r) {
        ShowRecord(r);
        if (prompt != 'Y') return KeyCode{'Y'};
        const KeyCode answer =
            common::AskYesNo(kIncludeRecord, kClockRow, Desc().help.includeQuestion);
        // The question has taken the message line, so the searching message is put back before the
        // scan goes on.
        common::ShowMessage(kSearchingSequential, false);
        return answer;
      },
      EscPressed);
  // After an Esc the scan may not have reached a matching record, so it cannot say that there is
  // none.
  if (!result.created && !result.escaped) common::ShowError(kNoMatchingFound, true);
  // A scan cut short by the book must not read as a complete file.
  if (result.readError != 0) ShowDbError(result.readError);
  ShowCount(common::IntToStr(result.count) + " " + std::string(kRecordsExportedTo) + " " + name +
            " " + std::string(kCountEnd));
}

WriteResult WriteMatching(std::string_view name, bool label, const Record& criteria,
                          const std::function<KeyCode(const Record&)>& include,
                          const std::function<bool()>& stop) {
  // Label lines have a fixed layout, so the saved definition is loaded for exports only.
  const std::vector<int> columns = FieldsByColumn(Desc(), label ? FieldUse{} : LoadFieldUse());
  const CriteriaMatch match(Desc(), criteria);
  TextFile file(Book.DataDir + std::string(name));
  WriteResult result;
  Record r{};
  // Numbering starts at 1, and the length is asked for on each pass, not fixed at the start.
  for (std::int32_t recNo = 1; recNo <= isam::DbFileLength(Book.AddressSet) - 1; ++recNo) {
    isam::DbGetRecordRaw(Book.AddressSet, recNo, r.data());
    if (!isam::DbOk) {
      result.readError = isam::DbError;
      break;
    }
    // A raw read also returns deleted records; a live one has 0 here.
    if (ReservedOf(r) == 0 && !IsEmptyRecord(Desc(), r) && match.Matches(r)) {
      const KeyCode answer = include(r);
      if (answer == 'Y') {
        ++result.count;
        file.Write(label ? LabelLine(Desc(), r) : ExportLine(Desc(), columns, r));
      }
      // Where the book does not let Esc end the scan, Esc only leaves this record out, as N does.
      if (answer == common::kKeyEsc && Desc().includeEscEndsScan) result.escaped = true;
    }
    // Asked for records that did not match as well, so that Esc also works through a long stretch
    // without a match. An empty stop is allowed.
    if (result.escaped || (stop && stop())) {
      result.escaped = true;
      break;
    }
  }
  // Must be read before Close, which resets the handle and would make every file look as if it had
  // not been created.
  result.created = file.Created();
  file.Close();
  return result;
}

void ImportAddresses() {
  DrawBottomBar(1);
  std::string typed, name;
  for (;;) {
    common::SetWindow(common::kWholeScreen);
    common::ShowPrompt(kImportFilePrompt);
    KeyCode key = 0;
    common::EditField(typed, kImportNameLength, kImportNameColumn, common::kMessageRow,
                      {.allowed = kTypedKeys,
                       .exitKeys = kNameExits,
                       .upperCase = true,
                       .clockRow = kClockRow,
                       .helpTopic = Desc().help.importFileName},
                      key);
    if (key == common::kKeyEsc) {
      ClearMessageLine();
      return;
    }
    name = ResolveImportName(typed);
    if (!name.empty()) break;
    // The typed text is kept for the next round, so the user can correct it instead of starting
    // again.
    common::ShowError(kFileNotFound, true);
  }

  ImportCounts counts;
  int rc = ImportFile(Desc(), LoadFieldUse(), name, TransferImportHooks(), counts);
  // A failure does not return here: records stored before it stay in the book, so the count is
  // still shown.
  if (rc != 0) common::ReportDosError(name, rc, true);
  if (counts.text.nulLine != 0) {
    common::ShowError(NotTextOnScreen(counts.text), true);
    return;
  }
  ShowCount(ImportCountText(name, counts) + " " + std::string(kCountEnd));
}

ImportHooks TransferImportHooks() {
  ImportHooks hooks;
  hooks.read = [](const Record& r) { ShowRecord(r); };
  hooks.store = [](std::span<const Record> records) {
    std::vector<LineStore> stored = StoreImportedRecords(records);
    ShowRecordCount();
    return stored;
  };
  hooks.stop = EscPressed;
  return hooks;
}

void DefineFieldUse() {
  FieldUse use = LoadFieldUse();
  DrawBottomBar(2);
  ShowRecord(use);
  const KeyCode key = EditRecord(use, EntryMode::kFieldUse);
  // The column numbers stand where a contact's values belong, so they are cleared off the screen
  // whether or not the definition is saved.
  ClearEntryValues();
  if (key != common::kKeyEsc) SaveFieldUse(use);
}

}  // namespace book

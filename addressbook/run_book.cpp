#include "addressbook/run_book.h"

#include <array>
#include <cstring>
#include <random>

#include "addressbook/book_repair.h"
#include "addressbook/config.h"
#include "addressbook/entry_screen.h"
#include "addressbook/find.h"
#include "addressbook/lock_retry.h"
#include "addressbook/phone_book.h"
#include "addressbook/record_commands.h"
#include "addressbook/saving.h"
#include "addressbook/state.h"
#include "addressbook/transfer.h"
#include "common/centring.h"
#include "common/colour_scheme.h"
#include "common/error_log.h"
#include "common/help_box.h"
#include "common/key_set.h"
#include "common/menu_bar.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/text_utils.h"
#include "common/user_number.h"
#include "isam/database.h"
#include "isam/lock_state.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"
#include "platform/signal_handling.h"

namespace book {

namespace {

using common::ColourTable;
using common::KeyCode;

constexpr std::uint32_t kPoolStep = 10000;
constexpr unsigned kBusyPauseMs = 25;  // to 50 ms between two tries
constexpr std::string_view kAddressCorrupt = "Address data may be corrupt.";
constexpr std::string_view kPhoneCorrupt = "Phone data may be corrupt.";

const common::KeySet kMenuExitKeys{common::kKeyEsc, common::kKeyIns, common::kKeyDel};

isam::KeyTable AddressKeys() {
  isam::KeyTable keys{};
  keys[0] = {static_cast<std::uint8_t>(Desc().key1Length), 1};
  keys[1] = {static_cast<std::uint8_t>(Desc().key2Length), 1};
  return keys;
}

isam::KeyTable PhoneKeys() {
  isam::KeyTable keys{};
  keys[0] = {25, 1};
  keys[1] = {40, 1};
  keys[2] = {50, 0};
  return keys;
}

// A parameter other than the "/D" directory that holds word.
bool HasParameter(const std::vector<std::string>& args, std::string_view word) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string p = common::UpperStr(args[i]);
    if (i == 0 && p.rfind("/D", 0) == 0) continue;
    if (p.find(word) != std::string::npos) return true;
  }
  return false;
}

void GivePagePool() {
  std::int64_t amount = platform::FreeMemory() / 2;
  for (;;) {
    if (amount <= 0) {
      common::ShowMessage(kNotEnoughMemory, true);
      platform::Halt(0);
    }
    isam::DbInitPagePool(static_cast<std::uint32_t>(amount));
    if (isam::DbOk) return;
    amount -= kPoolStep;
  }
}

bool OpenOrCreate(isam::FileSet*& fs, const std::string& name, std::int32_t recordLength,
                  int keyCount, const isam::KeyTable& keys) {
  isam::DbOpenFileSet(fs, name, recordLength);
  if (!isam::DbOk && isam::DbError == isam::kErrFileNotFound) {
    isam::DbCreateFileSet(fs, name, recordLength, keyCount, keys);
  }
  return isam::DbOk;
}

// The engine reports a control file it may not write as busy, as it does
// one that another station holds; only the second is worth waiting for.
int ControlFileAccess(const std::string& name) {
  platform::DosHandle h = -1;
  const int code =
      platform::DosOpen(name + ".DIA", platform::kDosReadWrite | platform::kDosDenyNone, h);
  if (code == platform::kDosOk) platform::DosClose(h);
  return code;
}

// One set of the book, opened or created. A station that changes the set
// holds its open lock for that moment, so a busy set is tried again, with
// its waiting shown, for about kBusyWaitMs before the start gives up
// (at once in the single-user kind).
bool OpenSet(isam::FileSet*& fs, const std::string& name, std::int32_t recordLength, int keyCount,
             const isam::KeyTable& keys, const BusyTexts& texts) {
  // Stations that start together must not try in step.
  static std::minstd_rand spread(std::random_device{}());
  unsigned waited = 0;
  bool shown = false;
  for (;;) {
    if (OpenOrCreate(fs, name, recordLength, keyCount, keys)) break;
    if (isam::DbErrorClass() != 2) {
      common::ShowMessage(kFilesNotOpened, true);
      return false;
    }
    if (isam::DbError == isam::kErrControlBusy) {
      int code = ControlFileAccess(name);
      if (code == platform::kDosAccessDenied) {
        common::ReportDosError(name + ".DIA", code, false);
        platform::Delay(common::kMessageWaitMs);
        common::ShowMessage(kFilesNotOpened, true);
        return false;
      }
    }
    // A single-user station holds its sets for its whole run.
    if (waited >= kBusyWaitMs || isam::DbNetKind() == 0) {
      common::ShowMessage(isam::DbError == isam::kErrControlBusy ? texts.gaveUp : kFilesNotOpened,
                          true);
      return false;
    }
    if (!shown) common::ShowMessage(texts.waiting, false);
    shown = true;
    const unsigned pause = kBusyPauseMs + static_cast<unsigned>(spread() % kBusyPauseMs);
    platform::Delay(pause);
    waited += pause;
  }
  if (shown) common::ClearStatusLine();
  return true;
}

[[noreturn]] void EndAfterFailedStart() {
  isam::DbDonePagePool();
  StationFileStep();
  platform::Halt(0);
}

// The main menu loop has run (the codes are loaded and may be saved).
bool menuStarted = false;

bool WriteLocked(const isam::FileSet* fs) {
  return fs != nullptr && fs->lock != nullptr && fs->lock->writeLocked;
}

// A hang-up or a request to stop ends the run as Esc at the menu does:
// what the codes hold is saved, the files are closed and the station given
// back; an edit not yet stored is lost, as with Esc. A change half done
// under the write lock is not published: the engine's own close then
// leaves that set marked for the rebuild, as a kill would.
void EndRunOnStop() {
  if (!platform::EndingOnStop()) return;
  if (WriteLocked(Book.AddressSet) || WriteLocked(Book.PhoneSet)) return;
  if (menuStarted && Desc().hooks.save) Desc().hooks.save();
  CloseBookFiles();
  platform::SetExitCode(0);
}

void CloseSet(isam::FileSet*& fs, std::string_view corrupt) {
  isam::DbCloseFileSet(fs);
  if (isam::DbOk || isam::DbError == isam::kErrSetNotOpen) return;
  ShowDbError(isam::DbError);
  common::ShowMessage(corrupt, true);
}

void DrawBookName() {
  const std::string text = "[" + Book.BookName + "]";
  common::SetWindow(common::kWholeScreen);
  common::SetForeground(ColourTable[3]);
  const int x = common::CentredColumn(Desc().bookNameCentre, Book.BookName.size());
  common::WriteAt(x, 2, text);
}

int ItemOf(Command c) {
  const auto& menu = Desc().menu;
  for (std::size_t i = 0; i < menu.size(); ++i)
    if (menu[i].command == c) return static_cast<int>(i) + 1;
  return 1;
}

bool NeedRecords() {
  if (isam::DbUsedRecords(Book.AddressSet) != 0 || !isam::DbOk) return true;
  common::ShowError(kDatabaseEmpty, true);
  return false;
}

bool NeedRecordShown() {
  if (Book.RecordShown) return true;
  common::ShowError(kNoRecordDisplayed, true);
  return false;
}

// Runs one command; returns the key a pick list ended with (a blank
// otherwise) and whether the menu bar must redraw itself.
KeyCode RunCommand(Command c, bool& redraw) {
  const BookDescription& d = Desc();
  switch (c) {
    case Command::kAdd:
      DrawBottomBar(2);
      AddRecords();
      redraw = true;
      break;
    case Command::kUpdate:
      if (NeedRecords() && NeedRecordShown()) {
        DrawBottomBar(2);
        UpdateRecord();
        redraw = true;
      }
      break;
    case Command::kDelete:
      if (NeedRecords() && NeedRecordShown()) DeleteCurrent();
      break;
    case Command::kNext:
    case Command::kPrev:
      if (NeedRecords()) {
        const bool ok = c == Command::kNext ? NextRecord() : PrevRecord();
        Book.RecordShown = true;
        if (!ok && isam::DbError != 0) ShowDbError(isam::DbError);
      }
      break;
    case Command::kFind:
      if (NeedRecords()) {
        Find();
        redraw = true;
      }
      break;
    case Command::kNotes:
      if (NeedRecords() && NeedRecordShown() && d.hooks.notes) d.hooks.notes();
      break;
    case Command::kCodes:
      return d.hooks.codes ? d.hooks.codes() : common::kKeySpace;
    case Command::kTransfer:
      return TransferMenu();
  }
  return common::kKeySpace;
}

void MainMenuLoop() {
  const BookDescription& d = Desc();
  const int items = static_cast<int>(d.menu.size());
  std::array<common::MenuItem, 9> menu{};
  for (int i = 0; i < items; ++i) {
    menu[i].Text = d.menu[i].text;
    menu[i].HasPickList = d.menu[i].opensPickList ? 1 : 0;
  }
  isam::DbAllowReposition(Book.AddressSet, 1);
  isam::DbAllowReposition(Book.AddressSet, 2);
  common::SetWindow(common::kWholeScreen);
  common::ClearStatusLine();
  common::DrawMainScreen();
  DrawBookName();
  DrawEntryFrame();

  int selection = 1;
  bool redraw = true, openPickList = false;
  for (;;) {
    ShowRecordCount();
    KeyCode key = 0;
    common::MenuBar(std::span<const common::MenuItem>(menu.data(), items), redraw, openPickList,
                    kMenuExitKeys, d.help.menuBar, selection, key);
    redraw = false;
    openPickList = false;
    if (key == common::kKeyEsc) break;
    if (key == common::kKeyIns) selection = ItemOf(Command::kAdd);
    if (key == common::kKeyDel) selection = ItemOf(Command::kDelete);
    ClearMessageLine();
    const KeyCode back = RunCommand(d.menu[selection - 1].command, redraw);
    if (back == common::kKeyRight || back == common::kKeyLeft) {
      selection =
          back == common::kKeyRight ? selection % items + 1 : (selection + items - 2) % items + 1;
      openPickList = true;
    }
  }

  common::SetWindow(common::kWholeScreen);
  common::SetColours(ColourTable[26] + 16, 0);
  common::GotoXY(1, 25);
  common::WriteText(kClosingFiles);
  if (d.hooks.save) d.hooks.save();
}

void KeyBuilderReport(const Record& r, int keyNo) {
  const common::DrawingState kept = common::SaveDrawingState();
  common::SetWindow(common::kWholeScreen);
  common::SetColours(0, 3);
  common::GotoXY(1, 2);
  common::ClearToEol();
  common::WriteText(" Building Key " + common::IntToStr(keyNo) + Desc().rebuildReportName(r));
  common::RestoreDrawingState(kept);
}

void RebuildProgress(int keyNo, std::int32_t count, std::int32_t written, const void*,
                     std::uint32_t) {
  const common::DrawingState kept = common::SaveDrawingState();
  common::SetWindow(common::kWholeScreen);
  common::SetColours(0, 3);
  common::GotoXY(1, 1);
  common::ClearToEol();
  common::WriteText(" Working on Key >>" + common::IntToStr(keyNo) + " Records read ");
  common::WriteText(common::IntToStr(count), 4);
  common::WriteText(" Written");
  common::WriteText(common::IntToStr(written), 4);
  common::RestoreDrawingState(kept);
}

}  // namespace

bool OpenBookFiles() {
  const BookDescription& d = Desc();
  return (!Book.PhoneLinkOn || OpenSet(Book.PhoneSet, Book.PhoneBase, kPhoneRecordLength, 3,
                                       PhoneKeys(), kPhoneBookBusy)) &&
         OpenSet(Book.AddressSet, Book.NamesBase, d.recordLength, 2, AddressKeys(),
                 kAddressBookBusy);
}

void CloseBookFiles() {
  isam::DbUnlockAll();
  CloseSet(Book.AddressSet, kAddressCorrupt);
  if (Book.PhoneLinkOn) CloseSet(Book.PhoneSet, kPhoneCorrupt);
  isam::DbDonePagePool();
  isam::DbNetStop();
  StationFileStep();
}

void RebuildAddresses() {
  const BookDescription& d = Desc();
  common::ShowMessage(kRebuilding, false);
  if (d.rebuildProgressReport) isam::Settings.rebuildProgress = RebuildProgress;
  // The phone book is rebuilt with the book when it was left refused, and
  // this book's entries and its slot file are put in step with the records.
  RepairReport report;
  const bool rebuilt = RebuildBook(false, KeyBuilderReport, report);
  isam::Settings.rebuildProgress = nullptr;
  if (rebuilt) common::ShowMessage(report.Summary(), true);
}

void RunBook(const BookDescription& desc, const std::vector<std::string>& args) {
  ResetBookState(desc);
  isam::DbStartup();
  common::LoadSettings();
  // From here on a failure is logged, also one of the configuration file.
  common::InstallFatalExitHandler();
  menuStarted = false;
  platform::AddExitProc(EndRunOnStop);
  common::ProgramName = desc.programName;
  common::SetHelpProvider(desc.helpText);
  Book.UserNumber = static_cast<std::uint8_t>(common::ReadUserNumber());
  Book.StartDir = platform::DosCurrentDirectory();
  SettleDataDir(args);
  LoadConfig();
  common::SetCursor(false);
  GivePagePool();

  if (HasParameter(args, "/S")) {
    ConfigureScreen();
  } else if (HasParameter(args, "/BX")) {
    Book.PhoneLinkOn = false;
    RebuildAddresses();
  } else {
    if (isam::DbNetKind() == 2) {
      isam::DbTakeStation(common::DataPath + std::string(kStationFile));
      if (!isam::DbOk) {
        ShowStationFileError(isam::DbError);
        EndAfterFailedStart();
      }
    }
    if (!isam::DbNetStart(isam::DbNetKind() != 0)) {
      ShowDbError(isam::DbError);
      EndAfterFailedStart();
    }
    if (!OpenBookFiles()) {
      isam::DbNetStop();
      EndAfterFailedStart();
    }
    if (desc.hooks.load) desc.hooks.load();
    menuStarted = true;
    MainMenuLoop();
  }
  CloseBookFiles();
  platform::Halt(0);
}

}  // namespace book

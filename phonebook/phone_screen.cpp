/*
 * Runs the phone book's screen, from opening the engine to the exit. RunPhonebook makes the
 * settings and the open file set ready, hands PhoneScreen either that file set or a notice saying
 * why there is none, and closes the book once Run returns on Esc. Run offers a key to the
 * PhoneList first; a key that changes the typed text starts a new search instead. Search replaces
 * the entries and resets the list in one go, because the list's positions are indexes into the
 * entries, and then redraws.
 */
#include "phonebook/phone_screen.h"

#include <vector>

#include "common/centring.h"
#include "common/colour_scheme.h"
#include "common/error_log.h"
#include "common/field_editor.h"
#include "common/help_box.h"
#include "common/key_reader.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/text_utils.h"
#include "isam/database.h"
#include "phonebook/phone_book_access.h"
#include "phonebook/phone_list.h"
#include "phonebook/phone_location.h"
#include "phonebook/phone_search.h"
#include "phonebook/phonebook_help.h"
#include "platform/clock.h"
#include "platform/exit_chain.h"

namespace phonebook {

namespace {

using common::ColourTable;
using common::KeyCode;

constexpr int kClockRow = 1;
constexpr int kFieldColumn = 19;
constexpr int kFieldRow = 4;
constexpr int kHeaderRow = 7;
constexpr int kFirstListRow = 9;
constexpr int kListColumn = 4;
constexpr int kListWidth = 74;
constexpr int kCountRow = 23;
// Silent tries before the lock question: a book's write is over in moments.
constexpr int kQuietLockTries = 20;
// Twenty pauses of 50 ms make about one second of silence before the user is asked.
constexpr unsigned kLockPauseMs = 50;

// The list's columns: where each starts and how much of its text it shows.
struct Column {
  int x;
  int width;
};
constexpr Column kNameColumn{5, 18};
constexpr Column kCompanyColumn{24, 20};
constexpr Column kPhoneColumn{45, 15};
constexpr Column kFaxColumn{61, 12};
constexpr Column kBookColumn{75, 1};
// The heading takes columns 74 to 77, so the single letter at 75 stands beneath it.
constexpr int kBookHeaderX = 74;

// Cuts or pads to exactly width characters, so that writing a shorter text also wipes what a
// longer one left: "Fax" at 8 becomes "Fax" and five spaces.
std::string Fitted(const std::string& text, int width) {
  std::string cut = text.substr(0, static_cast<std::size_t>(width));
  return cut + common::Spaces(width - static_cast<int>(cut.size()));
}

std::string ErrorText(int error) {
  return " Error  : " + common::IntToStr(error);
}

// The search gives '?' to an entry that neither book's key 3 leads to; that ends in the default.
std::string BookName(char letter) {
  switch (letter) {
    case 'C':
      return "Company Address Book (C)";
    case 'P':
      return "Private Address Book (P)";
    default:
      return "Unknown";
  }
}

class PhoneScreen {
 public:
  // notice: why the phone book could not be opened (fs is then null).
  PhoneScreen(isam::FileSet* fs, std::string notice)
      : fs_(fs), notice_(std::move(notice)), list_(kListRows) {}

  void Run() {
    DrawFrames();
    Search();
    if (!notice_.empty()) common::ShowMessage(notice_, false);
    for (;;) {
      DrawField();
      common::SetCursor(true);
      common::SetWindow(common::kWholeScreen);
      // The cursor stands behind the text, but a full field keeps it on the last cell: with 40
      // characters typed it is at 19 + 39 = 58, not outside the field.
      common::GotoXY(
          kFieldColumn + static_cast<int>(std::min<std::size_t>(text_.size(), kSearchLength - 1)),
          kFieldRow);
      const KeyCode key = common::GetKey(false, kClockRow, kHelpList);
      common::SetCursor(false);
      if (key == common::kKeyEsc) return;
      // Move answers true for a moving key even when the highlight is already at the end, and
      // false for the keys meant for the branches below.
      if (list_.Move(key)) {
        DrawList();
      } else if (key == common::kKeyEnter) {
        // An empty list still reports position 0 as selected, so without the count test Enter
        // would index an empty vector.
        if (list_.Count() > 0) ShowEntry(entries_[static_cast<std::size_t>(list_.Selected())]);
      } else if (key == common::kKeyBackspace) {
        // With no text left there is nothing to take back, and the same full list would be read
        // again.
        if (!text_.empty()) {
          text_.pop_back();
          Search();
        }
      } else if (key == common::kKeyCtrlY) {
        if (!text_.empty()) {
          text_.clear();
          Search();
        }
      } else if (IsCharacter(key)) {
        if (text_.size() >= kSearchLength) {
          common::Beep();
        } else {
          text_ += static_cast<char>(key);
          Search();
        }
      }
    }
  }

 private:
  // Typed characters, as the field editor tells them from editing keys.
  static bool IsCharacter(KeyCode key) {
    // The codes from F1 to Del are keys, not characters; what lies on either side of that run,
    // from the space on, is text.
    return (key >= 32 && key < common::kKeyF1) || key > common::kKeyDel;
  }

  void DrawFrames() {
    common::SetWindow(common::kWholeScreen);
    common::ClearStatusLine();
    common::DrawMainScreen();
    common::SetColours(ColourTable[3], ColourTable[0]);
    common::WriteAt(common::CentredColumn(40, kScreenTitle.size()), 2, kScreenTitle);

    common::OpenTitledWindow(false, 3, 3, 78, 5, "", false, common::ColourMode, ColourTable[26],
                             ColourTable[27], ColourTable[24]);
    common::SetColours(ColourTable[25], ColourTable[24]);
    common::WriteAt(5, kFieldRow, std::string(kBeginsWith) + " :");

    common::OpenTitledWindow(false, 3, 6, 78, 22, "", false, common::ColourMode, ColourTable[10],
                             ColourTable[11], ColourTable[8]);
    common::SetColours(ColourTable[10], ColourTable[8]);
    common::WriteAt(kNameColumn.x, kHeaderRow, "Name");
    common::WriteAt(kCompanyColumn.x, kHeaderRow, "Company");
    common::WriteAt(kPhoneColumn.x, kHeaderRow, "Phone");
    common::WriteAt(kFaxColumn.x, kHeaderRow, "Fax");
    common::WriteAt(kBookHeaderX, kHeaderRow, "Book");
    common::SetColours(ColourTable[11], ColourTable[8]);
    // One character on each side border and 74 between them fill columns 3 to 78, the width of the
    // window.
    common::WriteAt(3, kHeaderRow + 1, "\xC3" + std::string(74, '\xC4') + "\xB4");

    DrawKeyHints();
  }

  // The keys in the bottom border, where the other programs have their menu bar.
  static void DrawKeyHints() {
    struct Hint {
      std::string_view key, what;
    };
    constexpr Hint kHints[] = {{"F1", "Help"}, {"Enter", "Entry"}, {"Esc", "Leave"}};
    common::SetColours(ColourTable[3], ColourTable[0]);
    // Only this first piece is placed; the hints and the closing piece follow from wherever the
    // cursor was left, so their order here is their order on the screen.
    common::WriteAt(3, 24, "\xB4");
    for (const Hint& h : kHints) {
      common::SetColours(ColourTable[18], ColourTable[16]);
      common::WriteText(" " + std::string(h.key));
      common::SetColours(ColourTable[17], ColourTable[16]);
      common::WriteText(" " + std::string(h.what) + " ");
    }
    common::SetColours(ColourTable[3], ColourTable[0]);
    common::WriteText("\xC3");
  }

  void DrawField() const {
    common::SetWindow(common::kWholeScreen);
    common::SetColours(ColourTable[30], ColourTable[31]);
    common::WriteAt(kFieldColumn, kFieldRow, Fitted(text_, kSearchLength));
  }

  void Search() {
    // Without a phone book the field still takes text, but no search runs and the entries stay
    // empty.
    if (fs_ == nullptr) return;
    // Counted over the whole search, not per engine call: FindEntries may ask after any of its
    // calls, and the silent tries add up.
    int tries = 0;
    SearchResult found = FindEntries(fs_, text_, [&tries] {
      if (++tries <= kQuietLockTries) {
        platform::Delay(kLockPauseMs);
        return true;
      }
      const KeyCode answer = common::AskYesNo(kLockPrevents, kClockRow, 0);
      common::ClearStatusLine();
      // A yes buys another twenty silent tries before the question returns; any other answer makes
      // the search end with the lock's error.
      tries = 0;
      return answer == 'Y';
    });
    entries_ = std::move(found.entries);
    // Back to the first entry, since the old highlight may lie beyond the end of a shorter result.
    list_.Reset(static_cast<int>(entries_.size()));
    DrawList();
    // The list is drawn before the message. It may be partly filled: an error while reading
    // records leaves the entries read so far, one while walking the keys leaves none.
    if (found.error != 0) common::ShowMessage(ErrorText(found.error), true);
  }

  void DrawList() const {
    common::SetWindow(common::kWholeScreen);
    // Every row is written, also those past the last entry: with 5 entries the last 7 rows come
    // out blank and cover the previous list.
    for (int row = 0; row < list_.Rows(); ++row) {
      const int i = list_.Top() + row;
      // The count test keeps the first blank row of an empty list from being highlighted.
      const bool selected = i == list_.Selected() && list_.Count() > 0;
      if (selected) {
        common::SetColours(ColourTable[12], ColourTable[13]);
      } else {
        common::SetColours(ColourTable[9], ColourTable[8]);
      }
      std::string line(kListWidth, ' ');
      if (i < list_.Count()) {
        const PhoneEntry& e = entries_[static_cast<std::size_t>(i)];
        auto put = [&line](Column c, const std::string& text) {
          // Turns a screen column into an offset in the line: company is 24 - 4 = 20. The text put
          // in is as long as the part replaced, so the line keeps its 74 characters and the later
          // columns their places.
          line.replace(static_cast<std::size_t>(c.x - kListColumn),
                       static_cast<std::size_t>(c.width), Fitted(text, c.width));
        };
        put(kNameColumn, e.name);
        put(kCompanyColumn, e.company);
        put(kPhoneColumn, e.phone);
        put(kFaxColumn, e.fax);
        put(kBookColumn, std::string(1, e.book));
      }
      common::WriteAt(kListColumn, kFirstListRow + row, line);
    }
    DrawCount();
  }

  void DrawCount() const {
    const int n = list_.Count();
    std::string text =
        n == 0 ? std::string("No entry") : common::IntToStr(n) + (n == 1 ? " entry" : " entries");
    // The position is added only when the list is longer than its 12 rows: 12 entries give "12
    // entries", 13 with the last one highlighted give "13 entries  (13 of 13)".
    if (n > list_.Rows())
      text += "  (" + common::IntToStr(list_.Selected() + 1) + " of " + common::IntToStr(n) + ")";
    common::SetColours(ColourTable[1], ColourTable[0]);
    common::WriteAt(kListColumn, kCountRow, Fitted(text, kListWidth));
  }

  static void ShowEntry(const PhoneEntry& e) {
    // Paired with RestoreScreen below, which brings the list back without drawing it again.
    common::SaveScreen();
    common::OpenTitledWindow(false, 7, 6, 74, 17, "Phone Book Entry", true, common::ColourMode,
                             ColourTable[26], ColourTable[27], ColourTable[24]);
    const std::pair<std::string_view, std::string> lines[] = {
        {"Name", e.name}, {"Company", e.company},     {"Phone", e.phone},
        {"Fax", e.fax},   {"Book", BookName(e.book)}, {"From", e.sourceDir},
    };
    int row = 10;
    for (const auto& [label, value] : lines) {
      common::SetColours(ColourTable[25], ColourTable[24]);
      // The label takes 8 characters and the colon with its space 2, so the values line up from
      // column 19.
      common::WriteAt(9, row, Fitted(std::string(label), 8) + ": ");
      common::SetColours(ColourTable[26], ColourTable[24]);
      common::WriteText(value);
      ++row;
    }
    common::GetKey(false, kClockRow, kHelpEntry);
    common::RestoreScreen();
  }

  // Not owned: RunPhonebook opens and closes it. Null when the open failed.
  isam::FileSet* fs_;
  std::string notice_;
  PhoneList list_;
  // In the order found; list_ holds the count and the position in this vector, so both must change
  // together.
  std::vector<PhoneEntry> entries_;
  // At most kSearchLength characters, as Run checks before adding one.
  std::string text_;
};

}  // namespace

void RunPhonebook() {
  isam::DbStartup();
  common::LoadSettings();
  common::InstallFatalExitHandler();
  common::ProgramName = kProgramName;
  common::SetHelpProvider(PhonebookHelpText);
  common::SetCursor(false);

  const std::string dir = PhoneDirectory();
  isam::FileSet* fs = nullptr;
  const int error = OpenPhoneBook(dir, fs);
  std::string notice;
  // A missing phone book is told with its directory, other failures by their number; either way
  // the screen still opens and shows the notice.
  if (NoPhoneBook(error)) {
    notice = std::string(kNoPhoneBook) + ShownDirectory(dir);
  } else if (error != 0) {
    notice = ErrorText(error);
  }
  PhoneScreen(fs, notice).Run();
  // Only a book that was opened is closed, and only after Run, whose searches use fs.
  if (error == 0) {
    const int closeError = ClosePhoneBook(fs);
    if (closeError != 0) common::ShowMessage(ErrorText(closeError), true);
  }
  // Halt does not come back, as the [[noreturn]] declaration promises.
  platform::Halt(0);
}

}  // namespace phonebook

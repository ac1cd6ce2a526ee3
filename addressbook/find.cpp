/*
 * Takes the user from blank criteria to the closing message, while SearchRecords does the
 * searching and calls back to show each match and ask about it.
 */
#include "addressbook/find.h"

#include "addressbook/entry_screen.h"
#include "addressbook/state.h"
#include "common/field_editor.h"
#include "common/message_line.h"

namespace book {

namespace {

constexpr int kClockRow = 1;

}  // namespace

void Find() {
  Book.RecordShown = false;
  ClearEntryValues();
  Book.CurrentRecord = ClearedRecord();
  Record criteria = ClearedRecord();
  if (EnterCriteria(EntryMode::kFind, criteria) == common::kKeyEsc) return;

  const SearchResult result = SearchRecords(criteria, [](std::int32_t) {
    ShowRecord(Book.CurrentRecord);
    return common::AskYesNo(kIsThisTheRecord, kClockRow, Desc().help.findQuestion);
  });
  // Only a search that ran out gets a message: "N" to the last match, or no match at all.
  if (!result.abandoned && result.answer != 'Y' && result.answer != common::kKeyEsc) {
    if (result.shown) {
      common::ShowMessage(kNoMoreMatching, true);
    } else {
      common::ShowError(kRecordNotFound, true);
    }
  }
  ClearMessageLine();
}

}  // namespace book

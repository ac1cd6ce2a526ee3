#include <string>

#include "addressbook/criteria_match.h"
#include "addressbook/find.h"
#include "addressbook/lock_retry.h"
#include "addressbook/state.h"
#include "common/message_line.h"
#include "common/text_utils.h"
#include "isam/database.h"

namespace book {

namespace {

bool Ends(common::KeyCode answer) {
  return answer == 'Y' || answer == common::kKeyEsc;
}

// What a search keeps while it offers records.
struct Offering {
  const std::function<common::KeyCode(std::int32_t)>& offer;
  std::string_view searching;
  SearchResult result;
  std::int32_t lastShown = 0;

  // Offers the record in CurrentRecord; true when the search ends here.
  bool Offer(std::int32_t recNo) {
    Book.RecordShown = true;
    result.shown = true;
    lastShown = recNo;
    result.answer = offer(recNo);
    if (result.answer != 'Y') common::ShowMessage(searching, false);
    return Ends(result.answer);
  }
};

void SequentialSearch(const Record& criteria, Offering& o) {
  const CriteriaMatch match(Desc(), criteria);
  for (std::int32_t recNo = 1; recNo <= isam::DbFileLength(Book.AddressSet) - 1; ++recNo) {
    if (!RetryCall([&] { isam::DbGetRecord(Book.AddressSet, recNo, Book.CurrentRecord.data()); })) {
      o.result.abandoned = true;
      return;
    }
    if (!isam::DbOk) {
      ShowDbError(isam::DbError);
      continue;
    }
    if (ReservedOf(Book.CurrentRecord) == 0 && match.Matches(Book.CurrentRecord) &&
        o.Offer(recNo)) {
      return;
    }
  }
}

// The stop test: the record's field begins with the criteria's, both
// upper-cased, as far as the key holds them. Past that the key order says
// nothing: a surname that shares the first keyChars characters but not the
// rest may sort before one that matches.
bool KeyPartBeginsWith(const Record& r, const Record& criteria, const FindKey& fk) {
  const std::string want =
      common::UpperStr(FieldText(Desc(), criteria, fk.field)).substr(0, fk.keyChars);
  return common::UpperStr(FieldText(Desc(), r, fk.field)).compare(0, want.size(), want) == 0;
}

void KeySearch(const Record& criteria, const FindKey& fk, Offering& o) {
  isam::FileSet* set = Book.AddressSet;
  // The index holds only the first keyChars characters of the field: a
  // longer value would be positioned past the records it should find.
  std::string key = common::UpperStr(FieldText(Desc(), criteria, fk.field)).substr(0, fk.keyChars);
  std::int32_t recNo = 0;
  isam::DbClearKey(set, fk.keyNo);
  if (!isam::DbOk) ShowDbError(isam::DbError);
  if (!RetryCall([&] { isam::DbSearchKey(set, fk.keyNo, recNo, key); })) {
    o.result.abandoned = true;
    return;
  }
  if (!isam::DbOk) ShowDbError(isam::DbError);
  if (!RetryCall([&] { isam::DbPrevKey(set, fk.keyNo, recNo, key); })) {
    o.result.abandoned = true;
    return;
  }
  if (!isam::DbOk && isam::DbError != isam::kErrNoPrevKey) ShowDbError(isam::DbError);

  const CriteriaMatch match(Desc(), criteria);
  for (;;) {
    if (!RetryCall([&] { isam::DbNextKey(set, fk.keyNo, recNo, key); })) {
      o.result.abandoned = true;
      return;
    }
    if (!isam::DbOk) {
      if (isam::DbError != isam::kErrNoNextKey) ShowDbError(isam::DbError);
      return;
    }
    isam::DbGetRecordRaw(set, recNo, Book.CurrentRecord.data());
    // What the buffer holds then is not this record: neither offer it nor
    // stop on it.
    if (!isam::DbOk) {
      ShowDbError(isam::DbError);
      continue;
    }
    if (match.Matches(Book.CurrentRecord)) {
      if (o.Offer(recNo)) return;
    } else if (!KeyPartBeginsWith(Book.CurrentRecord, criteria, fk)) {
      return;
    }
  }
}

// Puts key 1's position on the entry of the current record, so that Next
// and Prev go on from it (the search may have left key 1 elsewhere, or on
// a later duplicate).
void SeatKey1() {
  isam::FileSet* set = Book.AddressSet;
  const std::string key1 = RecordKey(Desc(), Book.CurrentRecord, 1).substr(0, Desc().key1Length);
  std::int32_t recNo = 0;
  isam::DbFindKey(set, 1, recNo, key1);
  std::string key = key1;
  while (isam::DbOk && recNo != Book.CurrentRecNo) {
    isam::DbNextKey(set, 1, recNo, key);
    if (isam::DbOk && key != key1) break;
  }
}

}  // namespace

const FindKey* FindKeyFor(const Record& criteria) {
  Record keyFieldsOnly = ClearedRecord();
  const FindKey* chosen = nullptr;
  for (const FindKey& fk : Desc().findKeys) {
    const std::string text = FieldText(Desc(), criteria, fk.field);
    SetFieldText(Desc(), keyFieldsOnly, fk.field, text);
    if (chosen == nullptr && !text.empty()) chosen = &fk;
  }
  if (chosen == nullptr || !MatchRecord(Desc(), keyFieldsOnly, criteria, true)) return nullptr;
  return chosen;
}

SearchResult SearchRecords(const Record& criteria,
                           const std::function<common::KeyCode(std::int32_t recNo)>& offer) {
  const FindKey* fk = FindKeyFor(criteria);
  Offering o{offer, fk ? kSearchingBtree : kSearchingSequential, {}, 0};
  common::ShowMessage(o.searching, false);
  if (fk) {
    KeySearch(criteria, *fk, o);
  } else {
    SequentialSearch(criteria, o);
  }
  if (o.result.shown) {
    Book.CurrentRecNo = o.lastShown;
    isam::DbGetRecordRaw(Book.AddressSet, Book.CurrentRecNo, Book.CurrentRecord.data());
    SeatKey1();
  }
  return o.result;
}

}  // namespace book

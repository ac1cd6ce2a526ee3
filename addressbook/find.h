// Find: the user fills any fields of the entry screen as criteria and is
// offered the matching records one by one. Criteria only in the book's key
// fields run through an index ("Btree search"); any other criteria read the
// whole data file ("Sequential search"). The record accepted, or the last
// one offered, becomes the current record, and key 1 is seated on it so
// that Next and Prev go on from there.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "addressbook/description.h"
#include "addressbook/record.h"
#include "common/key_codes.h"

namespace book {

constexpr std::string_view kSearchingBtree = "Searching Records ....  (Btree search)";
constexpr std::string_view kSearchingSequential = "Searching Records ....  (Sequential search)";
constexpr std::string_view kIsThisTheRecord = "Is this the record you want (Y/N) ?";
constexpr std::string_view kNoMoreMatching = "No more matching records";
constexpr std::string_view kRecordNotFound = "Record not found";

// Main menu Find; sets RecordShown, CurrentRecNo and CurrentRecord.
void Find();

// The book's find key that criteria choose: the first of Desc().findKeys
// whose field holds text, when the criteria hold text in no other field;
// nullptr for the sequential search.
const FindKey* FindKeyFor(const Record& criteria);

// How a search ended.
struct SearchResult {
  bool shown = false;          // some record was offered
  common::KeyCode answer = 0;  // the last answer, 0 when none
  bool abandoned = false;      // a lock the user did not wait for ended it
};

// The search of Find once the criteria are typed: each matching record is
// read into CurrentRecord and given to offer with its record number, which
// answers as the user does ('Y', 'N' or Esc); Y and Esc end the search. The
// record accepted or last offered becomes current (CurrentRecNo,
// CurrentRecord read again), with key 1 seated on it.
SearchResult SearchRecords(const Record& criteria,
                           const std::function<common::KeyCode(std::int32_t recNo)>& offer);

}  // namespace book

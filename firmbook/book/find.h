// Find: the user fills any fields of the entry screen as criteria and is
// offered the matching records one by one. Criteria only in the book's key
// fields run through an index ("Btree search"); any other criteria read the
// whole data file ("Sequential search"). The record accepted, or the last
// one offered, becomes the current record.
#pragma once

#include <string_view>

namespace book {

constexpr std::string_view kSearchingBtree = "Searching Records ....  (Btree search)";
constexpr std::string_view kSearchingSequential = "Searching Records ....  (Sequential search)";
constexpr std::string_view kIsThisTheRecord = "Is this the record you want (Y/N) ?";
constexpr std::string_view kNoMoreMatching = "No more matching records";
constexpr std::string_view kRecordNotFound = "Record not found";

// Main menu Find; sets RecordShown, CurrentRecNo and CurrentRecord.
void Find();

}  // namespace book

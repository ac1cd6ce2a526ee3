// MatchRecord's "begins with" rule (not exact) prepared once for the many
// records of a scan: only the criteria fields that hold text are compared,
// upper-cased once, without a copy of the candidate's fields.
#pragma once

#include <string>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/record.h"

namespace book {

class CriteriaMatch {
 public:
  CriteriaMatch(const BookDescription& desc, const Record& criteria);
  // MatchRecord(desc, criteria, candidate, false).
  bool Matches(const Record& candidate) const;

 private:
  struct Wanted {
    std::uint16_t offset;
    std::uint8_t capacity;
    std::string upper;
  };
  std::vector<Wanted> wanted_;
};

}  // namespace book

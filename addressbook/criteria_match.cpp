/*
 * Reduces the typed criteria to a list of upper-cased prefixes and tests each candidate record
 * against that list in place.
 */
#include "addressbook/criteria_match.h"

#include <algorithm>

#include "common/text_utils.h"

namespace book {

namespace {

std::uint8_t Upper(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace

CriteriaMatch::CriteriaMatch(const BookDescription& desc, const Record& criteria) {
  for (int field = 1; field <= desc.FieldCount(); ++field) {
    const std::string text = FieldText(desc, criteria, field);
    if (text.empty()) continue;
    const FieldSpec& f = desc.Field(field);
    wanted_.push_back({f.offset, f.capacity, common::UpperStr(text)});
  }
}

// With no criterion filled in the list is empty and every candidate matches.
bool CriteriaMatch::Matches(const Record& candidate) const {
  for (const Wanted& w : wanted_) {
    // The stored length byte is capped at the field's capacity, so the loop below stays inside the
    // field.
    const std::size_t have = std::min<std::size_t>(candidate[w.offset], w.capacity);
    if (have < w.upper.size()) return false;
    const std::uint8_t* text = &candidate[w.offset + 1];
    for (std::size_t i = 0; i < w.upper.size(); ++i) {
      if (Upper(text[i]) != static_cast<std::uint8_t>(w.upper[i])) return false;
    }
  }
  return true;
}

}  // namespace book

#include "phonebook/phone_search.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

#include "addressbook/phone_book.h"
#include "common/text_utils.h"
#include "isam/database.h"

namespace phonebook {

namespace {

constexpr int kNameKey = 1;
constexpr int kCompanyKey = 2;
constexpr int kLinkKey = 3;
constexpr std::size_t kLinkKeyLength = 50;
constexpr int kLockClass = 2;

// Makes call until no other station's lock refuses it or retry gives up.
void Call(const LockRetry& retry, const std::function<void()>& call) {
  for (;;) {
    call();
    if (isam::DbOk || isam::DbErrorClass() != kLockClass || !retry || !retry()) return;
  }
}

bool BeginsWith(const std::string& key, const std::string& prefix) {
  return key.compare(0, prefix.size(), prefix) == 0;
}

// Adds the record numbers of key keyNo's entries that begin with prefix;
// the engine error that ended the walk early, else 0.
int CollectKey(isam::FileSet* fs, int keyNo, const std::string& prefix, const LockRetry& retry,
               std::set<std::int32_t>& found) {
  std::int32_t recNo = 0;
  std::string key = prefix;
  Call(retry, [&] { isam::DbSearchKey(fs, keyNo, recNo, key); });
  while (isam::DbOk && BeginsWith(key, prefix)) {
    found.insert(recNo);
    Call(retry, [&] { isam::DbNextKey(fs, keyNo, recNo, key); });
  }
  if (isam::DbOk || isam::DbError == isam::kErrNothingAtOrAfter ||
      isam::DbError == isam::kErrNoNextKey)
    return 0;
  return isam::DbError;
}

std::string LinkKey(char letter, const book::PhoneRecord& p) {
  std::string key = letter + common::IntToStr(p.LinkSlot) + p.SourceDir.str();
  if (key.size() > kLinkKeyLength) key.resize(kLinkKeyLength);
  return key;
}

// The book an entry comes from: the letter of the key 3 that leads to it.
// '?' when neither does; error is set when the lookup failed otherwise.
char BookOf(isam::FileSet* fs, std::int32_t recNo, const book::PhoneRecord& p,
            const LockRetry& retry, int& error) {
  for (char letter : {'C', 'P'}) {
    const std::string key = LinkKey(letter, p);
    std::int32_t at = 0;
    Call(retry, [&] { isam::DbFindKey(fs, kLinkKey, at, key); });
    if (isam::DbOk && at == recNo) return letter;
    if (!isam::DbOk && isam::DbError != isam::kErrKeyNotFound) {
      error = isam::DbError;
      return '?';
    }
  }
  return '?';
}

}  // namespace

std::string SearchKeyOf(std::string_view text) {
  return common::UpperStr(text);
}

SearchResult FindEntries(isam::FileSet* fs, std::string_view text, const LockRetry& retry) {
  SearchResult result;
  const std::string prefix = SearchKeyOf(text);
  std::set<std::int32_t> found;
  result.error = CollectKey(fs, kNameKey, prefix, retry, found);
  if (result.error == 0) result.error = CollectKey(fs, kCompanyKey, prefix, retry, found);
  if (result.error != 0) return result;

  for (std::int32_t recNo : found) {
    book::PhoneRecord p{};
    Call(retry, [&] { isam::DbGetRecord(fs, recNo, &p); });
    if (!isam::DbOk) {
      result.error = isam::DbError;
      break;
    }
    // A slot on the free chain is no entry, whatever a stale key says.
    if (p.Reserved != 0) continue;
    PhoneEntry e;
    e.recNo = recNo;
    e.name = p.Name.str();
    e.company = p.Company.str();
    e.phone = p.Phone.str();
    e.fax = p.Fax.str();
    e.linkSlot = p.LinkSlot;
    e.sourceDir = p.SourceDir.str();
    e.book = BookOf(fs, recNo, p, retry, result.error);
    result.entries.push_back(std::move(e));
    if (result.error != 0) break;
  }
  std::sort(result.entries.begin(), result.entries.end(),
            [](const PhoneEntry& a, const PhoneEntry& b) {
              return std::forward_as_tuple(SearchKeyOf(a.name), SearchKeyOf(a.company), a.recNo) <
                     std::forward_as_tuple(SearchKeyOf(b.name), SearchKeyOf(b.company), b.recNo);
            });
  return result;
}

}  // namespace phonebook

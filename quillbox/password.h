// Users' passwords: optional, kept in the user's USER31.DAT record as a
// yescrypt hash in crypt form (libxcrypt), never as the text itself. The
// text is the password as typed, in code page 437.
#pragma once

#include <string>
#include <string_view>

#include "common/user_file.h"

namespace quillbox {

// The longest password: what the hidden sign-on field holds.
constexpr std::size_t kPasswordLength = 16;

// A fresh yescrypt hash of password with a random salt; false when the host
// cannot make one (no random source, no yescrypt).
bool HashPassword(std::string_view password, std::string& hash);

// True when the record holds a password hash.
bool HasPassword(const common::UserRecord& record);

// True when the record has no password, or password hashes to its hash.
bool PasswordMatches(const common::UserRecord& record, std::string_view password);

// Stores hash as the record's password hash (an empty hash removes the
// password); the field's unused bytes become zero, so no trace of an old
// hash stays behind.
void SetPasswordHash(common::UserRecord& record, std::string_view hash);

// Why password cannot be one ("" when it can): 1 to kPasswordLength
// characters, none of them a control character, the last not a blank.
std::string PasswordProblem(std::string_view password);

}  // namespace quillbox

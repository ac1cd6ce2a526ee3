#include "quillbox/password.h"

#include <crypt.h>

#include <memory>

namespace quillbox {

namespace {

// The yescrypt prefix; libxcrypt picks its default cost for it.
constexpr const char* kYescrypt = "$y$";

// Compares without stopping at the first difference, so that the time taken
// tells nothing about the hash.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// crypt_r of password with setting, or "" when it fails (libxcrypt then
// returns a text that begins with "*").
std::string Crypt(std::string_view password, const char* setting) {
  auto data = std::make_unique<crypt_data>();
  const std::string text(password);
  const char* out = crypt_r(text.c_str(), setting, data.get());
  if (out == nullptr || out[0] == '*') return {};
  return out;
}

}  // namespace

bool HashPassword(std::string_view password, std::string& hash) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (crypt_gensalt_rn(kYescrypt, 0, nullptr, 0, setting, sizeof setting) == nullptr) return false;
  hash = Crypt(password, setting);
  return !hash.empty() && hash.size() <= sizeof(common::UserRecord::PasswordHash.text);
}

bool HasPassword(const common::UserRecord& record) {
  return !record.PasswordHash.empty();
}

bool PasswordMatches(const common::UserRecord& record, std::string_view password) {
  if (!HasPassword(record)) return true;
  const std::string stored = record.PasswordHash.str();
  const std::string computed = Crypt(password, stored.c_str());
  return !computed.empty() && SameText(computed, stored);
}

void SetPasswordHash(common::UserRecord& record, std::string_view hash) {
  record.PasswordHash.Clear();
  record.PasswordHash = hash;
}

std::string PasswordProblem(std::string_view password) {
  if (password.empty()) return "a password has at least one character";
  if (password.size() > kPasswordLength) {
    return "a password has at most " + std::to_string(kPasswordLength) + " characters";
  }
  // The sign-on field drops trailing blanks, so such a password could not be typed.
  if (password.back() == ' ') return "a password does not end in a blank";
  for (char c : password) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) {
      return "a password holds no control characters";
    }
  }
  return {};
}

}  // namespace quillbox

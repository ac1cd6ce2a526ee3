/*
 * Holds one lock per control file for the whole process, however many file sets share it. The
 * first claim opens a handle, locks the region and enters both in the table; later claims find
 * that entry and raise its count. Each successful claim needs one release, and the release that
 * brings the count to zero gives up lock and handle.
 */
#include "isam/set_claim.h"

#include <map>
#include <string>

#include "platform/dos_file.h"

namespace isam {

namespace {

struct Claim {
  platform::DosHandle handle = -1;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  int count = 0;
};

// Keyed by the host path, so that every spelling of a DOS name meets the
// same claim.
std::map<std::string, Claim>& Claims() {
  static std::map<std::string, Claim> claims;
  return claims;
}

std::string KeyOf(std::string_view controlName) {
  std::string host;
  // A name that has no host path serves as its own key.
  if (platform::DosHostPath(controlName, host) != platform::kDosOk) return std::string(controlName);
  return host;
}

}  // namespace

bool ClaimControlFile(std::string_view controlName, std::uint32_t offset, std::uint32_t length,
                      std::string& claimKey) {
  claimKey.clear();
  std::string key = KeyOf(controlName);
  auto found = Claims().find(key);
  if (found != Claims().end()) {
    ++found->second.count;
    claimKey = key;
    return true;
  }
  Claim claim{-1, offset, length, 1};
  if (platform::DosOpen(controlName, platform::kDosReadWrite | platform::kDosDenyNone,
                        claim.handle) != platform::kDosOk) {
    return false;
  }
  if (platform::DosLockRegion(claim.handle, offset, length) != platform::kDosOk) {
    platform::DosClose(claim.handle);
    return false;
  }
  Claims().emplace(key, claim);
  claimKey = key;
  return true;
}

void ReleaseControlFile(const std::string& claimKey) {
  auto found = Claims().find(claimKey);
  if (found == Claims().end()) return;
  if (--found->second.count > 0) return;
  // The entry keeps the first claim's region, so exactly the range that was locked is unlocked.
  platform::DosUnlockRegion(found->second.handle, found->second.offset, found->second.length);
  platform::DosClose(found->second.handle);
  Claims().erase(found);
}

}  // namespace isam

// Directory search: the names that fit a pattern are taken at find-first,
// in byte order; find-next hands out those that still exist and fit the
// attribute mask.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace platform {

using namespace detail;

namespace {

void PackedTime(std::time_t t, std::uint16_t& time, std::uint16_t& date) {
  struct tm lt {};
  localtime_r(&t, &lt);
  if (lt.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;  // 1 January 1980, the earliest DOS date
    return;
  }
  time = static_cast<std::uint16_t>((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
  date = static_cast<std::uint16_t>(((lt.tm_year - 80) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
}

// Glob without regard to case: * any run, ? one character; a pattern that
// ends in ".*" also takes names without an extension, so "*.*" takes all.
bool GlobMatch(std::string_view pat, std::string_view name) {
  if (pat.size() >= 2 && pat.substr(pat.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return GlobMatch(pat.substr(0, pat.size() - 2), name);
  }
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pat.size() && (pat[p] == '?' || Upper(pat[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

bool FitsMask(std::uint8_t attribute, std::uint8_t mask) {
  constexpr std::uint8_t special = kDosAttrHidden | kDosAttrSystem | kDosAttrDirectory;
  return (attribute & special & ~mask) == 0;
}

// Fills `found` with the next entry that still exists; 18 when none is left.
int NextEntry(DosFindData& found) {
  while (found.next < found.entries.size()) {
    const std::string& n = found.entries[found.next++];
    struct stat st {};
    std::string path = (found.hostDir == "/" ? "" : found.hostDir) + "/" + n;
    if (stat(path.c_str(), &st) != 0) continue;
    std::uint8_t a = AttributesOf(n, st);
    if (!FitsMask(a, found.mask)) continue;
    found.attribute = a;
    found.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
    PackedTime(st.st_mtime, found.time, found.date);
    found.name = n;
    return kDosOk;
  }
  return kDosNoMoreFiles;
}

}  // namespace

int DosFindFirst(std::string_view pattern, std::uint8_t attributeMask, DosFindData& found) {
  DosPath p;
  if (int rc = ParseDosName(pattern, p)) return rc;
  if (p.names.empty()) return kDosNoMoreFiles;
  std::string namePattern = p.names.back();
  p.names.pop_back();
  std::string dir;
  if (int rc = MapToHost(p, dir)) return rc;
  // MapToHost lets a missing last level through; a search needs it.
  if (!IsDirectory(dir)) return kDosPathNotFound;
  DIR* d = opendir(dir.c_str());
  if (!d) return DosCodeOf(errno, dir);
  found = DosFindData{};
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (GlobMatch(namePattern, n)) found.entries.emplace_back(n);
  }
  closedir(d);
  std::sort(found.entries.begin(), found.entries.end());
  found.hostDir = dir;
  found.pattern = namePattern;
  found.mask = attributeMask;
  found.next = 0;
  return NextEntry(found);
}

int DosFindNext(DosFindData& found) {
  return NextEntry(found);
}

}  // namespace platform

// DOS names on the host. A DOS name is first parsed into a drive and a list
// of names (".", ".." and empty names resolved), then mapped level by level
// onto host directories: an exact host name first, else the first entry (in
// byte order) that equals it without regard to case, else, for the last
// level only, the name as spelt.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace platform {

namespace detail {

// Translates names in both directions: a DOS name is parsed against the current directory and
// walked down from its drive's root, and a host path is turned back by finding the drive whose
// root holds it. Both ways work on lists of names, with an empty list standing for the root. No
// result is cached: working directory, drive variables and directory contents are read again as
// needed, so a change to them shows at the next call.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCased(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Upper(c);
  return r;
}

// Only a to z are folded; bytes outside ASCII must be identical, so accented letters in different
// case do not match.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

std::string_view AsciiZ(std::string_view name) {
  auto nul = name.find('\0');
  return nul == std::string_view::npos ? name : name.substr(0, nul);
}

std::string HostCwd() {
  std::string buf(PATH_MAX, '\0');
  // Fails for instance when the working directory has been removed; the root then stands in for
  // it.
  if (!getcwd(buf.data(), buf.size())) return "/";
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

}  // namespace detail

namespace {

using namespace detail;

// Splits a host path into its names, resolving "." and ".." lexically.
std::vector<std::string> HostNames(std::string_view path) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    // ".." at the root has nothing to remove and is ignored: "/a//b/../../../c" gives just "c".
    if (part == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!part.empty() && part != ".") {
      names.emplace_back(part);
    }
    i = j + 1;
  }
  return names;
}

std::string AbsoluteHost(std::string_view path) {
  if (!path.empty() && path[0] == '/') return std::string(path);
  return HostCwd() + "/" + std::string(path);
}

// The host directory a drive stands for, as its list of names (empty: "/").
std::vector<std::string> DriveRoot(char drive) {
  char var[] = "QBX_DRIVE_?";
  // Index 10 is the question mark; drive has to be an upper-case letter to find its variable.
  var[10] = drive;
  const char* root = std::getenv(var);
  // A drive whose variable is unset or empty stands for "/", and so holds every host path.
  if (!root || !*root) return {};
  return HostNames(AbsoluteHost(root));
}

// Compares whole names, so "/data/ab" does not count as inside "/data/a".
bool StartsWith(const std::vector<std::string>& path, const std::vector<std::string>& root) {
  if (root.size() > path.size()) return false;
  return std::equal(root.begin(), root.end(), path.begin());
}

// The drive whose root holds the host path: C: when it does, otherwise the
// drive with the deepest root that does.
std::optional<DosPath> DosPathOfHost(const std::vector<std::string>& host) {
  std::optional<DosPath> best;
  std::size_t bestDepth = 0;
  auto consider = [&](char d) {
    auto root = DriveRoot(d);
    if (!StartsWith(host, root)) return;
    // At equal depth the earlier letter stays. With C: at /srv, D: at /data and E: at /data/games,
    // the path /data/games/x becomes E: with the one name "x".
    if (best && root.size() <= bestDepth) return;
    best = DosPath{d, std::vector<std::string>(host.begin() + root.size(), host.end())};
    bestDepth = root.size();
  };
  consider('C');
  if (best) return best;
  for (char d = 'A'; d <= 'Z'; ++d) consider(d);
  return best;
}

DosPath CurrentDosPath() {
  auto p = DosPathOfHost(HostNames(HostCwd()));
  return p ? *p : DosPath{'C', {}};
}

std::string JoinHost(const std::vector<std::string>& names) {
  if (names.empty()) return "/";
  std::string r;
  for (const auto& n : names) r += "/" + n;
  return r;
}

// The host spelling of `name` inside host directory `dir`, if it exists.
std::optional<std::string> MatchName(const std::string& dir, const std::string& name) {
  struct stat st {};
  std::string exact = (dir == "/" ? "" : dir) + "/" + name;
  // lstat rather than stat, so that a symbolic link whose target is missing still counts as an
  // existing name.
  if (lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    // Taking the smallest name makes the choice independent of directory order: for "readme.txt",
    // README.TXT wins over Readme.txt.
    if (SameNoCase(n, name) && (!best || n < *best)) best = std::string(n);
  }
  closedir(d);
  return best;
}

}  // namespace

namespace detail {

int ParseDosName(std::string_view name, DosPath& out) {
  name = AsciiZ(name);
  DosPath cur = CurrentDosPath();
  out = DosPath{cur.drive, {}};
  if (name.size() >= 2 && name[1] == ':') {
    char d = Upper(name[0]);
    if (d < 'A' || d > 'Z') return kDosInvalidDrive;
    out.drive = d;
    name.remove_prefix(2);
  }
  bool absolute = !name.empty() && (name[0] == '\\' || name[0] == '/');
  // Only the current drive has a current directory here. In C:\GAMES, "A.DAT" gives GAMES and
  // A.DAT, whereas "D:A.DAT" starts at the root of D:.
  if (!absolute && out.drive == cur.drive) out.names = cur.names;
  std::size_t i = 0;
  while (i <= name.size()) {
    std::size_t j = name.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = name.size();
    std::string_view part = name.substr(i, j - i);
    if (part == "..") {
      if (!out.names.empty()) out.names.pop_back();
    } else if (!part.empty() && part != ".") {
      out.names.emplace_back(part);
    }
    i = j + 1;
  }
  return kDosOk;
}

// Fills hostPath even when it returns kDosPathNotFound, then ending at the first level that could
// not be passed. A path without names yields the drive's root, unchecked.
int MapToHost(const DosPath& p, std::string& hostPath) {
  std::vector<std::string> host = DriveRoot(p.drive);
  std::string dir = JoinHost(host);
  for (std::size_t i = 0; i < p.names.size(); ++i) {
    bool last = i + 1 == p.names.size();
    // Catches a missing drive root as well as a plain file standing where a directory is needed.
    if (!IsDirectory(dir)) {
      host.push_back(p.names[i]);
      hostPath = JoinHost(host);
      return kDosPathNotFound;
    }
    auto found = MatchName(dir, p.names[i]);
    if (!found && !last) {
      host.push_back(p.names[i]);
      hostPath = JoinHost(host);
      return kDosPathNotFound;
    }
    // The host's own spelling goes into the path, since the next level is searched in that
    // directory: "\data\New.txt" with a directory DATA becomes DATA/New.txt under the root.
    host.push_back(found ? *found : p.names[i]);
    dir = JoinHost(host);
  }
  hostPath = dir;
  return kDosOk;
}

int HostPathFor(std::string_view name, std::string& hostPath, int wildcardCode) {
  DosPath p;
  if (int rc = ParseDosName(name, p)) return rc;
  // Only the last name is tested; a wildcard in an earlier level is looked up as an ordinary name.
  if (!p.names.empty() && HasWildcard(p.names.back())) return wildcardCode;
  return MapToHost(p, hostPath);
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives
// ".".
std::string ParentOf(const std::string& hostPath) {
  auto slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

}  // namespace detail

using namespace detail;

char DosCurrentDrive() {
  return CurrentDosPath().drive;
}

std::string DosCurrentDirectory() {
  return UpperCased(DosNameOf(HostCwd()));
}

// The named file need not exist, and its host spelling is not looked up. A bad drive letter
// returns the name itself, upper-cased and cut at the first NUL.
std::string DosFullName(std::string_view name) {
  DosPath p;
  if (ParseDosName(name, p) != kDosOk) return UpperCased(AsciiZ(name));
  std::string r{p.drive, ':', '\\'};
  for (std::size_t i = 0; i < p.names.size(); ++i) {
    if (i) r += '\\';
    r += p.names[i];
  }
  return UpperCased(r);
}

// Unlike HostPathFor, lets wildcards through as ordinary characters.
int DosHostPath(std::string_view name, std::string& hostPath) {
  DosPath p;
  if (int rc = ParseDosName(name, p)) return rc;
  return MapToHost(p, hostPath);
}

std::string DosNameOf(std::string_view hostPath) {
  auto host = HostNames(AbsoluteHost(hostPath));
  auto p = DosPathOfHost(host);
  // Reached only when every drive has a root of its own and none holds the path; the full host
  // path is then shown under C:.
  if (!p) p = DosPath{'C', host};
  std::string r{p->drive, ':', '\\'};
  for (std::size_t i = 0; i < p->names.size(); ++i) {
    if (i) r += '\\';
    r += p->names[i];
  }
  return r;
}

}  // namespace platform

// DOS file services on the host. A DOS name is first parsed into a drive and
// a list of names (".", ".." and empty names resolved), then mapped level by
// level onto host directories: an exact host name first, else the first
// entry (in byte order) that equals it without regard to case, else, for the
// last level only, the name as spelt. Handles are host descriptors.
#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

namespace platform {

namespace {

// A path with its drive settled and its dots resolved; C:\DATA\X is drive C with the names DATA
// and X, and an empty list is the drive's root. Names keep the spelling they came with, as case is
// settled only in MapToHost.
struct DosPath {
  char drive = 'C';
  std::vector<std::string> names;
};

// Folds ASCII letters only, whatever the locale; bytes above 127 have to match exactly.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCased(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Upper(c);
  return r;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// Callers apply this to the last name of a path only.
bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// DOS names end at the first NUL, as ASCIIZ names did.
std::string_view AsciiZ(std::string_view name) {
  auto nul = name.find('\0');
  return nul == std::string_view::npos ? name : name.substr(0, nul);
}

std::string HostCwd() {
  std::string buf(PATH_MAX, '\0');
  // getcwd fails when, for example, the working directory has been removed; the host root then
  // stands in.
  if (!getcwd(buf.data(), buf.size())) return "/";
  // Cuts the buffer back to the text before the NUL, or the path would carry PATH_MAX bytes.
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

// Splits a host path into its names, resolving "." and ".." lexically.
std::vector<std::string> HostNames(std::string_view path) {
  std::vector<std::string> names;
  std::size_t i = 0;
  // Running up to and including the size handles the part after the last slash, and an empty path
  // too. "/a/../b/" yields the parts "", a, .., b and "", which leave just b.
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      // A ".." at the root has nothing to remove and is dropped.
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
  // Index 10 is the question mark. The letter must be upper case, because environment names are
  // case sensitive.
  var[10] = drive;
  const char* root = std::getenv(var);
  // An unset or empty variable makes the drive stand for the whole host tree. The environment is
  // read anew at each call.
  if (!root || !*root) return {};
  return HostNames(AbsoluteHost(root));
}

// Compares whole names, so /data is no prefix of /database. The size test must come first, as
// std::equal reads as many names from path as root has.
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
    // Only a deeper root wins, so of two drives with equal roots the earlier letter stays. With D:
    // at /srv and E: at /srv/data, the path /srv/data/x becomes E:\x.
    if (best && root.size() <= bestDepth) return;
    best = DosPath{d, std::vector<std::string>(host.begin() + root.size(), host.end())};
    bestDepth = root.size();
  };
  consider('C');
  // C: goes first and ends the search when it fits. With its variable unset its root is "/", which
  // holds every path.
  if (best) return best;
  for (char d = 'A'; d <= 'Z'; ++d) consider(d);
  return best;
}

DosPath CurrentDosPath() {
  auto p = DosPathOfHost(HostNames(HostCwd()));
  // When no drive's root holds the working directory, the root of C: stands in as the current
  // directory.
  return p ? *p : DosPath{'C', {}};
}

// Parses a DOS name into its drive and names; 15 for a bad drive letter.
int ParseDosName(std::string_view name, DosPath& out) {
  name = AsciiZ(name);
  DosPath cur = CurrentDosPath();
  // A name without a drive letter means the current drive.
  out = DosPath{cur.drive, {}};
  if (name.size() >= 2 && name[1] == ':') {
    char d = Upper(name[0]);
    if (d < 'A' || d > 'Z') return kDosInvalidDrive;
    out.drive = d;
    name.remove_prefix(2);
  }
  bool absolute = !name.empty() && (name[0] == '\\' || name[0] == '/');
  // Only the current drive has a current directory. While in C:\WORK, "C:X" means C:\WORK\X but
  // "D:X" means D:\X.
  if (!absolute && out.drive == cur.drive) out.names = cur.names;
  std::size_t i = 0;
  while (i <= name.size()) {
    std::size_t j = name.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = name.size();
    std::string_view part = name.substr(i, j - i);
    if (part == "..") {
      // Inherited names can be removed too: in C:\A\B, "..\X" leaves A and X. At the root ".."
      // changes nothing.
      if (!out.names.empty()) out.names.pop_back();
    } else if (!part.empty() && part != ".") {
      out.names.emplace_back(part);
    }
    i = j + 1;
  }
  return kDosOk;
}

std::string JoinHost(const std::vector<std::string>& names) {
  if (names.empty()) return "/";
  std::string r;
  for (const auto& n : names) r += "/" + n;
  return r;
}

// Follows symbolic links, so a link to a directory counts. A stat that fails for whatever reason
// reads as false.
bool IsDirectory(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host spelling of `name` inside host directory `dir`, if it exists.
std::optional<std::string> MatchName(const std::string& dir, const std::string& name) {
  struct stat st {};
  // The root is left out of the join, which would otherwise give "//name".
  std::string exact = (dir == "/" ? "" : dir) + "/" + name;
  // lstat also finds a link whose target is missing, so its name counts as taken. An exact match
  // spares reading the directory.
  if (lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  // A directory that can't be read gives no match, the same as a name that isn't there.
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    // readdir promises no order, so the smallest name in byte order is kept. For data.txt, with
    // Data.txt and DATA.TXT present, the result is DATA.TXT each time.
    if (SameNoCase(n, name) && (!best || n < *best)) best = std::string(n);
  }
  closedir(d);
  return best;
}

// Maps a parsed DOS path onto the host; 3 when a directory on the way is
// missing. The last name is spelt as given when nothing matches it.
int MapToHost(const DosPath& p, std::string& hostPath) {
  std::vector<std::string> host = DriveRoot(p.drive);
  std::string dir = JoinHost(host);
  for (std::size_t i = 0; i < p.names.size(); ++i) {
    bool last = i + 1 == p.names.size();
    // On this failure and the next, hostPath is still filled with the path down to the level that
    // failed.
    if (!IsDirectory(dir)) {
      host.push_back(p.names[i]);
      hostPath = JoinHost(host);
      return kDosPathNotFound;
    }
    auto found = MatchName(dir, p.names[i]);
    // A directory on the way must exist; the last level may be missing, since it can be the name
    // of a file about to be created.
    if (!found && !last) {
      host.push_back(p.names[i]);
      hostPath = JoinHost(host);
      return kDosPathNotFound;
    }
    // The host's own spelling goes into the path, so that the next level is looked up in the
    // directory that really exists.
    host.push_back(found ? *found : p.names[i]);
    dir = JoinHost(host);
  }
  // With no names at all this is the drive's root.
  hostPath = dir;
  return kDosOk;
}

// "/a/b" gives "/a" and "/a" gives "/"; a name without a slash lies in the working directory.
std::string ParentOf(const std::string& hostPath) {
  auto slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

// A missing entry is "file not found" when its directory exists and "path
// not found" otherwise.
int DosCodeOf(int err, const std::string& hostPath = {}) {
  // Calls that have only a handle leave hostPath empty and skip the directory test.
  if (err == ENOENT && !hostPath.empty() && !IsDirectory(ParentOf(hostPath))) {
    return kDosPathNotFound;
  }
  return DosErrorOf(err);
}

}  // namespace

// The one table behind the error returns of the host calls here. It looks at errno alone;
// DosCodeOf adds what the path can tell.
int DosErrorOf(int err) {
  switch (err) {
    case 0:
      return kDosOk;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
      return kDosAccessDenied;
    case ETXTBSY:
      return kDosSharingViolation;
    case EBADF:
      return kDosInvalidHandle;
    case ENOMEM:
      return kDosNotEnoughMemory;
    case EXDEV:
      // Reached when DosCreateNew opens with O_EXCL and the name exists. DosRename handles EEXIST
      // itself and answers access denied.
      return kDosNotSameDevice;
    case EEXIST:
      return kDosFileExists;
    case EAGAIN:
      return kDosLockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosDiskFull;
    case EIO:
    case ENXIO:
    case ESTALE:
    case ENODEV:
    case ENOMEDIUM:
    case EREMOTEIO:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENOLINK:
      return kDosDriveNotReady;
    case EINVAL:
      return kDosInvalidFunction;
    default:
      return kDosGeneralFailure;
  }
}

namespace {

std::uint64_t faultAt = 0;  // 0: no failure armed
// Counts only while a failure is armed, because InjectedFault returns before the increment
// otherwise.
std::uint64_t operationsSeen = 0;
int faultCode = kDosOk;

// The armed failure's code when this operation is the one to fail.
int InjectedFault() {
  // Armed with 3, the first two operations pass, the third gets faultCode and disarms the fault,
  // and the fourth passes again.
  if (faultAt == 0) return kDosOk;
  if (++operationsSeen != faultAt) return kDosOk;
  faultAt = 0;
  return faultCode;
}

// Parses and maps `name`; wildcards are refused with `wildcardCode`.
int HostPathFor(std::string_view name, std::string& hostPath, int wildcardCode) {
  DosPath p;
  if (int rc = ParseDosName(name, p)) return rc;
  // Only the last name is tested; a wildcard in a directory name is looked up literally.
  if (!p.names.empty() && HasWildcard(p.names.back())) return wildcardCode;
  return MapToHost(p, hostPath);
}

int OpenHostWith(const std::string& hostPath, int flags) {
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of programs started later. The mode counts only when a
    // file is created, and the umask cuts it down. On failure errno is left for the caller.
    fd = ::open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenHost(const std::string& hostPath, int flags, DosHandle& handle) {
  int fd = -1;
#ifdef O_NOATIME
  // DOS keeps no time of last access; without one the host spares every
  // read its check. Only the file's owner may ask, others open as usual.
  fd = OpenHostWith(hostPath, flags | O_NOATIME);
  // EPERM is how the host refuses O_NOATIME to someone who doesn't own the file; other errors are
  // final.
  if (fd < 0 && errno == EPERM) fd = OpenHostWith(hostPath, flags);
#else
  fd = OpenHostWith(hostPath, flags);
#endif
  if (fd < 0) return DosCodeOf(errno, hostPath);
  // handle is set on success only, so a failed open leaves the caller's value alone.
  handle = fd;
  return kDosOk;
}

// The shared part of DosCreate and DosCreateNew, which differ in extra: O_TRUNC empties an
// existing file, O_EXCL refuses one.
int CreateWith(std::string_view name, std::uint8_t attribute, int extra, DosHandle& handle) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosPathNotFound)) return rc;
  // Tested before the open, so that a refused attribute leaves no file behind.
  if (attribute & (kDosAttrDirectory | kDosAttrVolume)) return kDosAccessDenied;
  DosHandle fd = -1;
  if (int rc = OpenHost(host, O_RDWR | O_CREAT | extra, fd)) return rc;
  // Write permission goes only after the open: the host checks it at that point, so this handle
  // can still write the new read-only file, while later opens for writing are subject to the new
  // mode.
  if (attribute & kDosAttrReadOnly) {
    struct stat st {};
    if (fstat(fd, &st) == 0) fchmod(fd, st.st_mode & ~0222);
  }
  handle = fd;
  return kDosOk;
}

std::uint8_t AttributesOf(const std::string& name, const struct stat& st) {
  // A file carries the archive bit whether or not it was changed, since the host keeps no such
  // mark.
  std::uint8_t a = S_ISDIR(st.st_mode) ? kDosAttrDirectory : kDosAttrArchive;
  if (!(st.st_mode & S_IWUSR)) a |= kDosAttrReadOnly;
  if (!name.empty() && name[0] == '.') a |= kDosAttrHidden;
  return a;
}

void PackedTime(std::time_t t, std::uint16_t& time, std::uint16_t& date) {
  struct tm lt {};
  localtime_r(&t, &lt);
  // The year field counts from 1980 and can't go below it.
  if (lt.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;  // 1 January 1980, the earliest DOS date
    return;
  }
  // Hours sit in the top 5 bits, minutes in the next 6, and seconds in steps of two in the low 5:
  // 13:45:30 is 26624 + 1440 + 15 = 28079, and 13:45:31 packs the same.
  time = static_cast<std::uint16_t>((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
  // 15 March 2024 is (44 << 9) + (3 << 5) + 15 = 22639.
  date = static_cast<std::uint16_t>(((lt.tm_year - 80) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
}

// Glob without regard to case: * any run, ? one character; a pattern that
// ends in ".*" also takes names without an extension, so "*.*" takes all.
bool GlobMatch(std::string_view pat, std::string_view name) {
  if (pat.size() >= 2 && pat.substr(pat.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    // For README the pattern "*.*" becomes "*". A name that has a dot is matched against the full
    // pattern instead.
    return GlobMatch(pat.substr(0, pat.size() - 2), name);
  }
  // starP and starN remember the latest star and where its run began in the name. Going back to
  // that star alone is enough, so the match needs no recursion.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pat.size() && (pat[p] == '?' || Upper(pat[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the latest star takes one character more and matching resumes behind it.
      // With "*.TXT" and "a.b.txt" the star first takes "a", fails at "b", and ends up taking
      // "a.b".
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  // Stars left over match an empty run; anything else left in the pattern means the name was too
  // short.
  return p == pat.size();
}

bool FitsMask(std::uint8_t attribute, std::uint8_t mask) {
  constexpr std::uint8_t special = kDosAttrHidden | kDosAttrSystem | kDosAttrDirectory;
  // An entry passes when each of its special bits is also in the mask; archive and read-only never
  // keep one out. A hidden directory thus needs both the hidden and the directory bit.
  return (attribute & special & ~mask) == 0;
}

// Fills `found` with the next entry that still exists; 18 when none is left.
int NextEntry(DosFindData& found) {
  while (found.next < found.entries.size()) {
    // The position moves on before the tests, so a skipped entry isn't looked at again by the next
    // call.
    const std::string& n = found.entries[found.next++];
    struct stat st {};
    std::string path = (found.hostDir == "/" ? "" : found.hostDir) + "/" + n;
    // The names were gathered by DosFindFirst, and a file may have gone since; a link without a
    // target is passed over too.
    if (stat(path.c_str(), &st) != 0) continue;
    std::uint8_t a = AttributesOf(n, st);
    if (!FitsMask(a, found.mask)) continue;
    found.attribute = a;
    // The DOS size field has 32 bits, so a larger file shows as 4294967295 bytes.
    found.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
    PackedTime(st.st_mtime, found.time, found.date);
    found.name = n;
    return kDosOk;
  }
  // The fields of the entry found last stay as they were.
  return kDosNoMoreFiles;
}

std::uint32_t& FreeBytes() {
  // Set up at the first call; later changes of the environment have no effect. The reference
  // returned lets TakeMemory and GiveMemory change the count.
  static std::uint32_t bytes = [] {
    // 16384 KB, which is 16 MB, unless the environment says otherwise.
    std::uint64_t kb = 16 * 1024;
    if (const char* v = std::getenv("QBX_MEMORY_KB")) {
      char* end = nullptr;
      unsigned long long n = std::strtoull(v, &end, 10);
      // The whole value must be a number: "8192" counts, "8192K" or an empty value leaves the
      // default.
      if (end != v && *end == '\0') kb = n;
    }
    // 4194304 KB would be exactly 4 GB, one more than 32 bits hold, and is cut to 4294967295.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(kb * 1024, 0xFFFFFFFFu));
  }();
  return bytes;
}

}  // namespace

// Arms the nth operation from now to fail with dosCode; n of 0 disarms. The return value is the
// number of operations counted since the previous call, so arming a number too high to be reached
// and calling again measures how many a piece of work takes.
std::uint64_t FailFileOperation(std::uint64_t n, int dosCode) {
  const std::uint64_t seen = operationsSeen;
  faultAt = n;
  faultCode = dosCode;
  operationsSeen = 0;
  return seen;
}

int DosCreate(std::string_view name, std::uint8_t attribute, DosHandle& handle) {
  // Asked before anything else, so an injected failure leaves an existing file uncut.
  if (int rc = InjectedFault()) return rc;
  return CreateWith(name, attribute, O_TRUNC, handle);
}

int DosCreateNew(std::string_view name, std::uint8_t attribute, DosHandle& handle) {
  if (int rc = InjectedFault()) return rc;
  // The existence check and the creation are one step on the host, so of two programs creating the
  // same name just one succeeds.
  return CreateWith(name, attribute, O_EXCL, handle);
}

int DosOpen(std::string_view name, std::uint8_t access, DosHandle& handle) {
  if (int rc = InjectedFault()) return rc;
  int flags;
  // Only the low three bits choose the access; the higher ones are ignored.
  switch (access & 0x07) {
    case kDosReadOnly:
      flags = O_RDONLY;
      break;
    case kDosWriteOnly:
      flags = O_WRONLY;
      break;
    case kDosReadWrite:
      flags = O_RDWR;
      break;
    default:
      return kDosInvalidAccess;
  }
  std::string host;
  if (int rc = HostPathFor(name, host, kDosFileNotFound)) return rc;
  DosHandle fd = -1;
  if (int rc = OpenHost(host, flags, fd)) return rc;
  struct stat st {};
  // The host lets a directory be opened for reading, so it is caught here. Opening one for writing
  // fails with EISDIR, which gives the same code.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kDosAccessDenied;
  }
  handle = fd;
  return kDosOk;
}

int DosClose(DosHandle handle) {
  if (handle < 0) return kDosInvalidHandle;
  // The descriptor is released even when the failure is injected, so a test run doesn't use up
  // handles.
  if (int rc = InjectedFault()) {
    ::close(handle);
    return rc;
  }
  // A close interrupted by a signal has still released the descriptor.
  if (::close(handle) != 0 && errno != EINTR) return DosCodeOf(errno);
  return kDosOk;
}

namespace {

// Writes until count bytes are done; a full disk ends it early without an
// error, so that the caller sees the short write as DOS reported it.
template <typename WriteSome>
int WriteAll(std::uint32_t count, std::uint32_t& done, WriteSome writeSome) {
  // writeSome must read done afresh at each call, as the lambdas do by capturing it by reference;
  // otherwise a partial write would be repeated from the start.
  while (done < count) {
    ssize_t n = writeSome();
    if (n < 0) {
      if (errno == EINTR) continue;
      // The caller has to compare done with count, because kDosOk alone doesn't say that
      // everything was written.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return kDosOk;
      return DosCodeOf(errno);
    }
    if (n == 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  return kDosOk;
}

}  // namespace

int DosRead(DosHandle handle, void* buffer, std::uint32_t count, std::uint32_t& done) {
  // Cleared before the fault check, so that a failed call reports no bytes.
  done = 0;
  if (int rc = InjectedFault()) return rc;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = ::read(handle, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosCodeOf(errno);
    }
    // The end of the file is no error: reading 100 bytes with 30 left returns kDosOk and done 30.
    if (n == 0) break;
    done += static_cast<std::uint32_t>(n);
    if (done < count) {
      // Devices return what they have; only regular files are read on.
      struct stat st {};
      // Asking a terminal or pipe again could block until more input arrives.
      if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) break;
    }
  }
  return kDosOk;
}

int DosWrite(DosHandle handle, const void* buffer, std::uint32_t count, std::uint32_t& done) {
  done = 0;
  if (int rc = InjectedFault()) return rc;
  // A DOS write of no bytes sets the file's length to the current position, cutting or extending
  // it.
  if (count == 0) {
    off_t pos = ::lseek(handle, 0, SEEK_CUR);
    // A pipe has no position and no length to set, so nothing is done.
    if (pos < 0) return errno == ESPIPE ? kDosOk : DosCodeOf(errno);
    if (::ftruncate(handle, pos) != 0 && errno != EINVAL) return DosCodeOf(errno);
    return kDosOk;
  }
  const auto* p = static_cast<const char*>(buffer);
  return WriteAll(count, done, [&] { return ::write(handle, p + done, count - done); });
}

int DosReadAt(DosHandle handle, std::uint32_t position, void* buffer, std::uint32_t count,
              std::uint32_t& done) {
  done = 0;
  if (int rc = InjectedFault()) return rc;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    // pread leaves the handle's own position alone, so DosRead continues where it was. The
    // position is widened before done is added, which keeps the sum from wrapping near 4 GB.
    ssize_t n = ::pread(handle, p + done, count - done, static_cast<off_t>(position) + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosCodeOf(errno);
    }
    if (n == 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  return kDosOk;
}

int DosWriteAt(DosHandle handle, std::uint32_t position, const void* buffer, std::uint32_t count,
               std::uint32_t& done) {
  done = 0;
  if (int rc = InjectedFault()) return rc;
  // As in DosWrite, no bytes means set the length, here to position: 0 empties the file, a
  // position past the end extends it.
  if (count == 0) {
    if (::ftruncate(handle, static_cast<off_t>(position)) != 0 && errno != EINVAL) {
      return DosCodeOf(errno);
    }
    return kDosOk;
  }
  const auto* p = static_cast<const char*>(buffer);
  return WriteAll(count, done, [&] {
    return ::pwrite(handle, p + done, count - done, static_cast<off_t>(position) + done);
  });
}

// Origin 0 counts from the start, 1 from the current position, 2 from the end; the offset may be
// negative.
int DosSeek(DosHandle handle, std::int64_t offset, int origin, std::uint32_t& position) {
  if (int rc = InjectedFault()) return rc;
  std::int64_t base = 0;
  if (origin == 1 || origin == 2) {
    off_t b = ::lseek(handle, 0, origin == 1 ? SEEK_CUR : SEEK_END);
    if (b < 0) return DosCodeOf(errno);
    base = b;
  } else if (origin != 0) {
    return kDosInvalidFunction;
  }
  std::int64_t target = base + offset;
  // DOS positions are unsigned 32-bit numbers. From base 100 an offset of -101 is refused, while a
  // target past the end of the file is accepted.
  if (target < 0 || target > 0xFFFFFFFFLL) return kDosInvalidFunction;
  if (::lseek(handle, static_cast<off_t>(target), SEEK_SET) < 0) return DosCodeOf(errno);
  position = static_cast<std::uint32_t>(target);
  return kDosOk;
}

// The copy shares the open file with the original: moving the position through one moves it for
// both, and region locks belong to both.
int DosDuplicate(DosHandle handle, DosHandle& copy) {
  if (int rc = InjectedFault()) return rc;
  int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return DosCodeOf(errno);
  copy = fd;
  return kDosOk;
}

int DosCommit(DosHandle handle) {
  if (int rc = InjectedFault()) return rc;
  // EINVAL and EROFS come from handles that can't be synchronised, such as some devices, and count
  // as done.
  if (::fsync(handle) != 0 && errno != EINVAL && errno != EROFS) return DosCodeOf(errno);
  return kDosOk;
}

int DosErase(std::string_view name) {
  if (int rc = InjectedFault()) return rc;
  std::string host;
  if (int rc = HostPathFor(name, host, kDosFileNotFound)) return rc;
  struct stat st {};
  // The link itself is examined, not its target, matching unlink, which removes the link.
  if (lstat(host.c_str(), &st) != 0) return DosCodeOf(errno, host);
  // Made by hand because the host would let the directory's owner unlink a read-only file.
  if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
  if (::unlink(host.c_str()) != 0) return DosCodeOf(errno, host);
  return kDosOk;
}

int DosRename(std::string_view from, std::string_view to) {
  if (int rc = InjectedFault()) return rc;
  DosPath pf, pt;
  if (int rc = ParseDosName(from, pf)) return rc;
  if (int rc = ParseDosName(to, pt)) return rc;
  // Neither name may hold a wildcard; a rename handles one entry per call.
  if ((!pf.names.empty() && HasWildcard(pf.names.back())) ||
      (!pt.names.empty() && HasWildcard(pt.names.back()))) {
    return kDosFileNotFound;
  }
  // Compared by letter, so two drives set to the same host directory still count as different.
  if (pf.drive != pt.drive) return kDosNotSameDevice;
  std::string hf, ht;
  if (int rc = MapToHost(pf, hf)) return rc;
  if (int rc = MapToHost(pt, ht)) return rc;
  struct stat st {};
  if (lstat(hf.c_str(), &st) != 0) return DosCodeOf(errno, hf);
  // Both names led to one entry, as with notes.txt and Notes.txt, because MatchName ignores case.
  // The target is built again from the parent and the name as typed.
  if (ht == hf && !pt.names.empty()) {
    // Only the case of the name changes: the new name as spelt.
    ht = ParentOf(hf) + (ParentOf(hf) == "/" ? "" : "/") + pt.names.back();
    if (ht == hf) return kDosOk;
    if (::rename(hf.c_str(), ht.c_str()) != 0) return DosCodeOf(errno, ht);
    return kDosOk;
  }
  // DOS never replaces an existing file by a rename.
  if (::renameat2(AT_FDCWD, hf.c_str(), AT_FDCWD, ht.c_str(), RENAME_NOREPLACE) == 0) return kDosOk;
  if (errno == EEXIST) return kDosAccessDenied;
  // Two errors fall through to the older way of checking first and renaming after: EINVAL from a
  // file system without the flag, ENOSYS from a kernel without the call.
  if (errno != EINVAL && errno != ENOSYS) return DosCodeOf(errno, ht);
  if (lstat(ht.c_str(), &st) == 0) return kDosAccessDenied;
  if (::rename(hf.c_str(), ht.c_str()) != 0) return DosCodeOf(errno, ht);
  return kDosOk;
}

int DosReplace(std::string_view from, std::string_view to) {
  DosPath pf, pt;
  // The names are parsed here only to compare the drives; HostPathFor parses them again below and
  // refuses wildcards.
  if (int rc = ParseDosName(from, pf)) return rc;
  if (int rc = ParseDosName(to, pt)) return rc;
  if (pf.drive != pt.drive) return kDosNotSameDevice;
  std::string hf, ht;
  if (int rc = HostPathFor(from, hf, kDosFileNotFound)) return rc;
  if (int rc = HostPathFor(to, ht, kDosPathNotFound)) return rc;
  struct stat st {};
  if (lstat(hf.c_str(), &st) != 0) return DosCodeOf(errno, hf);
  if (lstat(ht.c_str(), &st) == 0) {
    // The refusal comes before the chmod, so a failed replacement for this reason leaves the
    // source's mode unchanged.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
    ::chmod(hf.c_str(), st.st_mode & 07777);
  }
  if (::rename(hf.c_str(), ht.c_str()) != 0) return DosCodeOf(errno, ht);
  // The new name must survive a crash as the content did.
  if (int dir = OpenHostWith(ParentOf(ht), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return kDosOk;
}

int DosGetAttributes(std::string_view name, std::uint8_t& attribute) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosFileNotFound)) return rc;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return DosCodeOf(errno, host);
  auto slash = host.rfind('/');
  // The name is the host's spelling after the last slash; for the host root it is empty, which
  // AttributesOf allows for.
  attribute = AttributesOf(host.substr(slash + 1), st);
  return kDosOk;
}

int DosSetAttributes(std::string_view name, std::uint8_t attribute) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosFileNotFound)) return rc;
  // An entry can't be turned into a directory or volume label by its attributes.
  if (attribute & (kDosAttrDirectory | kDosAttrVolume)) return kDosAccessDenied;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return DosCodeOf(errno, host);
  // Reported as success with nothing changed, the read-only bit included.
  if (S_ISDIR(st.st_mode)) return kDosOk;
  // Only the read-only bit has a host form; the others are accepted.
  mode_t mode = (attribute & kDosAttrReadOnly) ? (st.st_mode & ~0222) : (st.st_mode | S_IWUSR);
  // 0640 made read-only becomes 0440, and clearing the bit gives 0640 back; group write permission
  // would not return.
  if (::chmod(host.c_str(), mode & 07777) != 0) return DosCodeOf(errno, host);
  return kDosOk;
}

int DosMakeDir(std::string_view name) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosPathNotFound)) return rc;
  // The umask takes its share of 0777.
  if (::mkdir(host.c_str(), 0777) != 0) return DosCodeOf(errno, host);
  return kDosOk;
}

int DosRemoveDir(std::string_view name) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosPathNotFound)) return rc;
  if (::rmdir(host.c_str()) != 0)
    return errno == ENOENT ? kDosPathNotFound : DosCodeOf(errno, host);
  return kDosOk;
}

int DosChangeDir(std::string_view name) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosPathNotFound)) return rc;
  // Later relative names depend on this, as CurrentDosPath derives the drive and directory from
  // the host's working directory.
  if (::chdir(host.c_str()) != 0)
    return errno == ENOENT ? kDosPathNotFound : DosCodeOf(errno, host);
  return kDosOk;
}

namespace {
int LockOp(DosHandle handle, std::uint32_t offset, std::uint32_t length, short type) {
  if (int rc = InjectedFault()) return rc;
  if (length == 0) return kDosOk;  // a host length of 0 would mean "to the end"
  // Zeroed because this kind of lock requires l_pid to be 0.
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  // F_OFD_SETLK answers at once and ties the lock to the open file, not the process: two DosOpen
  // calls on one file exclude each other even within a program, and closing one handle doesn't
  // drop the other's locks.
  while (::fcntl(handle, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return kDosLockViolation;
    // EBADF has two causes: the handle is closed, or it isn't open for writing, which a write lock
    // needs. F_GETFL still works in the second case and so tells them apart.
    if (errno == EBADF && ::fcntl(handle, F_GETFL) >= 0) return kDosAccessDenied;  // read-only
    return DosCodeOf(errno);
  }
  return kDosOk;
}
}  // namespace

int DosLockRegion(DosHandle handle, std::uint32_t offset, std::uint32_t length) {
  return LockOp(handle, offset, length, F_WRLCK);
}

int DosUnlockRegion(DosHandle handle, std::uint32_t offset, std::uint32_t length) {
  return LockOp(handle, offset, length, F_UNLCK);
}

int DosFindFirst(std::string_view pattern, std::uint8_t attributeMask, DosFindData& found) {
  DosPath p;
  if (int rc = ParseDosName(pattern, p)) return rc;
  // A pattern that resolves to a drive's root, such as "C:\", has no name to search for.
  if (p.names.empty()) return kDosNoMoreFiles;
  // The last name is the pattern; the names before it are mapped as ordinary directories.
  std::string namePattern = p.names.back();
  p.names.pop_back();
  std::string dir;
  if (int rc = MapToHost(p, dir)) return rc;
  // MapToHost lets a missing last level through; a search needs it.
  if (!IsDirectory(dir)) return kDosPathNotFound;
  DIR* d = opendir(dir.c_str());
  if (!d) return DosCodeOf(errno, dir);
  found = DosFindData{};
  // All matching names are gathered now, so files created during the search don't appear in it.
  // Attributes are read later, entry by entry, in NextEntry.
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (GlobMatch(namePattern, n)) found.entries.emplace_back(n);
  }
  closedir(d);
  // Gives the search a fixed byte order, which readdir does not.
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

char DosCurrentDrive() {
  return CurrentDosPath().drive;
}

std::string DosCurrentDirectory() {
  // DosNameOf keeps the host's spelling; the upper case is added here.
  return UpperCased(DosNameOf(HostCwd()));
}

std::string DosFullName(std::string_view name) {
  DosPath p;
  // A bad drive letter can't be resolved, so the name comes back as typed, in upper case and cut
  // at a NUL.
  if (ParseDosName(name, p) != kDosOk) return UpperCased(AsciiZ(name));
  // Works on the name alone and doesn't ask whether the file exists: in C:\WORK\SUB, "..\x.dat"
  // gives C:\WORK\X.DAT.
  std::string r{p.drive, ':', '\\'};
  for (std::size_t i = 0; i < p.names.size(); ++i) {
    if (i) r += '\\';
    r += p.names[i];
  }
  return UpperCased(r);
}

int DosHostPath(std::string_view name, std::string& hostPath) {
  DosPath p;
  if (int rc = ParseDosName(name, p)) return rc;
  // Wildcards are not refused here, and after kDosPathNotFound from the mapping hostPath holds the
  // path down to the missing level.
  return MapToHost(p, hostPath);
}

std::string DosNameOf(std::string_view hostPath) {
  auto host = HostNames(AbsoluteHost(hostPath));
  auto p = DosPathOfHost(host);
  // No drive's root holds the path, so it is shown in full under C:.
  if (!p) p = DosPath{'C', host};
  std::string r{p->drive, ':', '\\'};
  for (std::size_t i = 0; i < p->names.size(); ++i) {
    if (i) r += '\\';
    r += p->names[i];
  }
  return r;
}

std::uint32_t FreeMemory() {
  return FreeBytes();
}

bool TakeMemory(std::uint32_t bytes) {
  // This is bookkeeping only; no memory is allocated. A refused request leaves the count as it
  // was, and the test keeps the subtraction from wrapping below 0.
  if (bytes > FreeBytes()) return false;
  FreeBytes() -= bytes;
  return true;
}

void GiveMemory(std::uint32_t bytes) {
  std::uint32_t& f = FreeBytes();
  // Compares with the room left, since the sum itself could wrap: with f at 0xFFFFFFF0 the room is
  // 15, so giving back 32 stops at 0xFFFFFFFF.
  f = (bytes > 0xFFFFFFFFu - f) ? 0xFFFFFFFFu : f + bytes;
}

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;

// The mapping behind a block: whole large pages, so that none is shared
// with other data.
std::size_t MappedBytes(std::size_t bytes) {
  // Rounds up to a multiple of 2 MB: 1 byte takes 2 MB, 3 MB take 4 MB.
  return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}
}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  const std::size_t mapped = MappedBytes(bytes);
  // A mapping is zeroed and page-aligned; one large page more leaves room
  // to start on a large-page boundary, the slack is given back at once.
  void* p = ::mmap(nullptr, mapped + kLargePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<std::uintptr_t>(p);
  // With 4 MB mapped and a start at 5 MB, the block begins at 6 MB and the 1 MB before it is
  // unmapped.
  auto aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) ::munmap(p, aligned - start);
  // In the same example the end is 5 + 4 + 2 = 11 MB and the block stops at 10 MB, so the last 1
  // MB goes too.
  const std::uintptr_t end = start + mapped + kLargePage;
  if (end > aligned + mapped)
    ::munmap(reinterpret_cast<void*>(aligned + mapped), end - aligned - mapped);
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(block, mapped, MADV_HUGEPAGE);  // advice only: without it the block still works
#endif
  return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) {
  // The size isn't stored with the block: bytes must be what AllocateLargeBlock was given, so that
  // MappedBytes finds the same length. Null is ignored.
  if (block) ::munmap(block, MappedBytes(bytes));
}

}  // namespace platform

/*
 * Collects file events as a flat list of steps while installed as the platform's file watch, then
 * replays a prefix of that list to build one disk state a power cut could leave. The callbacks
 * filter by watched directory or handle and append; written bytes share one buffer that steps
 * refer to by offset. The replay keeps the names the program saw apart from those on the disk, and
 * each file's committed content apart from its pending changes. Commits move changes to the disk
 * side, and the random generator decides about the rest. Replaying changes nothing in the
 * recording, so one recording can be cut many times.
 */
#include "platform/testing/power_cut_recorder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform::testing {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kPiece = 4096;  // what the disk writes in one go

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a bare name gives ".".
std::string DirOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// Trailing slashes must go because directories are compared as text with what DirOf returns; the
// size check leaves the root "/" as it is.
std::string Trimmed(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// A write or cut not yet committed.
struct Pending {
  bool cut;
  std::uint64_t position;  // cut: the new size
  std::size_t bytesAt;
  std::uint32_t length;
};

// Known by its index in a vector rather than by name, so a rename moves only the name and an
// erased file can still be written through an open handle.
struct File {
  std::string onDisk;  // as of its last commit
  std::vector<Pending> pending;
};

// A change of names not yet committed with its directory.
struct NameChange {
  enum Kind { kMake, kErase, kMove } kind;
  std::string name, to;
  int file = -1;
  // A move touches two directories, and the commit of either one applies the whole move.
  bool In(const std::string& dir) const {
    return DirOf(name) == dir || (kind == kMove && DirOf(to) == dir);
  }
};

void Apply(std::map<std::string, int>& names, const NameChange& c) {
  switch (c.kind) {
    case NameChange::kMake:
      names[c.name] = c.file;
      break;
    case NameChange::kErase:
      names.erase(c.name);
      break;
    case NameChange::kMove:
      // A move whose source name is absent from this table changes nothing; otherwise it replaces
      // any file that held the target name.
      if (auto it = names.find(c.name); it != names.end()) {
        const int file = it->second;
        names.erase(it);
        names[c.to] = file;
      }
      break;
  }
}

void Write(std::string& content, std::uint64_t at, const char* bytes, std::uint64_t length) {
  // A write past the end fills the gap with zeros: 5 bytes at 10 into a 4-byte content make it 15
  // long, with 4 to 9 zero.
  if (content.size() < at + length) content.resize(at + length, '\0');
  std::memcpy(content.data() + at, bytes, length);
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

PowerCutRecorder::PowerCutRecorder(const std::vector<std::string>& hostDirs) {
  for (const std::string& d : hostDirs) {
    dirs_.push_back(Trimmed(d));
    for (const auto& e : fs::directory_iterator(dirs_.back())) {
      if (e.is_regular_file())
        before_[dirs_.back() + "/" + e.path().filename().string()] = Read(e.path());
    }
  }
  // Installed only after the snapshot above, so nothing may change the files while the constructor
  // runs. The watch it displaces gets no events from this recorder.
  previous_ = WatchFileChanges(this);
  recording_ = true;
}

PowerCutRecorder::~PowerCutRecorder() {
  Stop();
}

void PowerCutRecorder::Stop() {
  // The destructor calls this again after an explicit Stop; the flag keeps the earlier watch from
  // being put back twice, over one installed since.
  if (!recording_) return;
  WatchFileChanges(previous_);
  recording_ = false;
}

std::size_t PowerCutRecorder::Commits() const {
  return std::size_t(std::count_if(steps_.begin(), steps_.end(), [](const Step& s) {
    return s.kind == Kind::kCommit || s.kind == Kind::kDirCommit;
  }));
}

bool PowerCutRecorder::Watched(const std::string& hostPath) const {
  return std::find(dirs_.begin(), dirs_.end(), DirOf(hostPath)) != dirs_.end();
}

void PowerCutRecorder::Add(Step step) {
  steps_.push_back(std::move(step));
}

void PowerCutRecorder::Opened(DosHandle handle, const std::string& hostPath, bool truncated) {
  if (!Watched(hostPath)) {
    // A handle number can come back for a file elsewhere, so a stale entry must go or that file's
    // writes would be recorded.
    handles_.erase(handle);
    return;
  }
  handles_[handle] = true;
  Add({truncated ? Kind::kCreate : Kind::kOpen, handle, 0, 0, 0, hostPath, {}});
}

void PowerCutRecorder::Wrote(DosHandle handle, std::uint64_t position, const void* data,
                             std::uint32_t bytes) {
  if (!handles_.count(handle)) return;
  // The offset is taken before the append, since it is where these bytes will begin.
  const std::size_t at = bytes_.size();
  bytes_.append(static_cast<const char*>(data), bytes);
  Add({Kind::kWrite, handle, position, at, bytes, {}, {}});
}

void PowerCutRecorder::Cut(DosHandle handle, std::uint64_t size) {
  if (handles_.count(handle)) Add({Kind::kCut, handle, size, 0, 0, {}, {}});
}

void PowerCutRecorder::Committed(DosHandle handle) {
  if (handles_.count(handle)) Add({Kind::kCommit, handle, 0, 0, 0, {}, {}});
}

void PowerCutRecorder::Closed(DosHandle handle) {
  if (handles_.erase(handle)) Add({Kind::kClose, handle, 0, 0, 0, {}, {}});
}

void PowerCutRecorder::Erased(const std::string& hostPath) {
  if (Watched(hostPath)) Add({Kind::kErase, -1, 0, 0, 0, hostPath, {}});
}

void PowerCutRecorder::Renamed(const std::string& fromHost, const std::string& toHost) {
  if (Watched(fromHost) || Watched(toHost)) Add({Kind::kRename, -1, 0, 0, 0, fromHost, toHost});
}

void PowerCutRecorder::DirectoryCommitted(const std::string& hostDir) {
  if (std::find(dirs_.begin(), dirs_.end(), Trimmed(hostDir)) != dirs_.end())
    Add({Kind::kDirCommit, -1, 0, 0, 0, Trimmed(hostDir), {}});
}

PowerCutRecorder::CutOutcome PowerCutRecorder::LeaveDiskOfCut(std::size_t cut,
                                                              std::mt19937& rng) const {
  std::vector<File> files;
  std::map<std::string, int> live, onDisk;  // name -> file
  for (const auto& [path, content] : before_) {
    live[path] = onDisk[path] = int(files.size());
    files.push_back({content, {}});
  }
  std::vector<NameChange> changes;  // not yet committed, in order
  std::map<DosHandle, int> open;
  // A new file starts with empty committed content, so its name may survive the cut while its data
  // is lost.
  auto make = [&](const std::string& path) {
    const int file = int(files.size());
    files.push_back({});
    live[path] = file;
    changes.push_back({NameChange::kMake, path, {}, file});
    return file;
  };

  for (std::size_t i = 0; i < std::min(cut, steps_.size()); ++i) {
    const Step& s = steps_[i];
    switch (s.kind) {
      case Kind::kOpen:
      case Kind::kCreate: {
        auto it = live.find(s.path);
        const int file = it == live.end() ? make(s.path) : it->second;
        // Truncating an existing file is a pending cut to 0, not a new file: the old content stays
        // on the disk until a commit or a kept cut.
        if (s.kind == Kind::kCreate && it != live.end())
          files[file].pending.push_back({true, 0, 0, 0});
        open[s.handle] = file;
        break;
      }
      case Kind::kWrite:
        // The lookup finds its entry because writes are recorded only for handles whose opening
        // was recorded and which are not closed since.
        files[open.at(s.handle)].pending.push_back({false, s.position, s.bytesAt, s.length});
        break;
      case Kind::kCut:
        files[open.at(s.handle)].pending.push_back({true, s.position, 0, 0});
        break;
      case Kind::kCommit: {
        // Pending changes belong to the file, so a commit through one handle also settles those
        // made through another.
        File& f = files[open.at(s.handle)];
        for (const Pending& p : f.pending) {
          if (p.cut) {
            f.onDisk.resize(p.position, '\0');
          } else {
            Write(f.onDisk, p.position, bytes_.data() + p.bytesAt, p.length);
          }
        }
        f.pending.clear();
        break;
      }
      case Kind::kClose:
        // Closing commits nothing; the file's pending changes stay at risk.
        open.erase(s.handle);
        break;
      case Kind::kErase:
        live.erase(s.path);
        changes.push_back({NameChange::kErase, s.path, {}, -1});
        break;
      case Kind::kRename: {
        auto it = live.find(s.path);
        if (it == live.end()) break;
        const int file = it->second;
        live.erase(it);
        live[s.to] = file;
        changes.push_back({NameChange::kMove, s.path, s.to, file});
        break;
      }
      case Kind::kDirCommit: {
        // Changes outside this directory keep their order in the rest, which the choice of a
        // prefix below depends on.
        std::vector<NameChange> rest;
        for (const NameChange& c : changes) {
          if (c.In(s.path)) {
            Apply(onDisk, c);
          } else {
            rest.push_back(c);
          }
        }
        changes.swap(rest);
        break;
      }
    }
  }

  CutOutcome outcome;
  // With 3 changes left this gives 0 to 3; keeping 1 applies the first and counts 2 names as lost.
  const std::size_t namesKept = rng() % (changes.size() + 1);
  for (std::size_t i = 0; i < namesKept; ++i) Apply(onDisk, changes[i]);
  outcome.namesLost = int(changes.size() - namesKept);

  std::map<int, std::string> contents;
  // Files without a surviving name are gone through too, so their pieces count in the outcome
  // although nothing is written for them.
  for (std::size_t n = 0; n < files.size(); ++n) {
    std::string content = files[n].onDisk;
    for (const Pending& p : files[n].pending) {
      if (p.cut) {
        const bool keep = rng() % 2 == 0;
        if (keep) content.resize(p.position, '\0');
        (keep ? outcome.piecesKept : outcome.piecesLost) += 1;
        continue;
      }
      // The write in the pieces of the file it touches.
      for (std::uint64_t from = p.position; from < p.position + p.length;) {
        // Pieces end at multiples of kPiece in the file, not in the write: 200 bytes at 4000
        // become 4000 to 4096 and 4096 to 4200, each kept or lost by itself.
        const std::uint64_t end = std::min(p.position + p.length, (from / kPiece + 1) * kPiece);
        const bool pieceKept = rng() % 2 == 0;
        if (pieceKept) {
          Write(content, from, bytes_.data() + p.bytesAt + (from - p.position), end - from);
        }
        (pieceKept ? outcome.piecesKept : outcome.piecesLost) += 1;
        from = end;
      }
    }
    contents[int(n)] = std::move(content);
  }

  for (const std::string& dir : dirs_) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.is_regular_file()) fs::remove(e.path());
    }
  }
  for (const auto& [path, file] : onDisk) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string& content = contents.at(file);
    out.write(content.data(), std::streamsize(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  return outcome;
}

}  // namespace platform::testing

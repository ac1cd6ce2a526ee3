// A power cut for tests. While it records, the recorder is told of every
// change the platform's file calls make in the directories it watches:
// each write (position and bytes), cut, commit of a file, name made, erased
// or moved, and commit of a directory. Afterwards it puts into those
// directories what a disk without write barriers may hold after the power
// failed between any two recorded steps:
//
// - what a file held at its last commit before the cut stays;
// - of each later write or cut of the file, each 4 KiB piece of the file
//   it touched is kept or lost at random, in the order they were made (a
//   later piece kept over an earlier one lost, as a disk that reorders its
//   writes keeps them);
// - a name made, erased or moved stays when its directory was committed
//   after it; of the later ones a random first few stay (the host's
//   journal keeps them in order).
//
// What the directories held when the recording began counts as on the
// disk. Only regular files directly in the watched directories are looked
// at; the programs' sets and side files live there.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_file.h"

namespace platform::testing {

class PowerCutRecorder : public DosFileWatch {
 public:
  // Starts recording in the host directories named.
  explicit PowerCutRecorder(const std::vector<std::string>& hostDirs);
  ~PowerCutRecorder() override;  // stops recording
  PowerCutRecorder(const PowerCutRecorder&) = delete;
  PowerCutRecorder& operator=(const PowerCutRecorder&) = delete;

  void Stop();
  // The steps recorded so far; a cut falls after step 0 .. Steps().
  std::size_t Steps() const { return steps_.size(); }
  // The commits of files and directories among them.
  std::size_t Commits() const;

  // What a cut lost and kept of the writes after their file's last commit.
  struct CutOutcome {
    int piecesKept = 0;
    int piecesLost = 0;
    int namesLost = 0;
  };
  // Empties the watched directories and puts in them what a power cut
  // after the first cut steps leaves, choosing with rng.
  CutOutcome LeaveDiskOfCut(std::size_t cut, std::mt19937& rng) const;

  void Opened(DosHandle handle, const std::string& hostPath, bool truncated) override;
  void Wrote(DosHandle handle, std::uint64_t position, const void* data,
             std::uint32_t bytes) override;
  void Cut(DosHandle handle, std::uint64_t size) override;
  void Committed(DosHandle handle) override;
  void Closed(DosHandle handle) override;
  void Erased(const std::string& hostPath) override;
  void Renamed(const std::string& fromHost, const std::string& toHost) override;
  void DirectoryCommitted(const std::string& hostDir) override;

 private:
  enum class Kind : std::uint8_t {
    kOpen,
    kCreate,
    kWrite,
    kCut,
    kCommit,
    kClose,
    kErase,
    kRename,
    kDirCommit
  };
  struct Step {
    Kind kind;
    DosHandle handle = -1;
    std::uint64_t position = 0;  // write: where; cut: the new size
    std::size_t bytesAt = 0;     // write: its bytes in bytes_
    std::uint32_t length = 0;
    std::string path, to;
  };
  bool Watched(const std::string& hostPath) const;
  void Add(Step step);

  std::vector<std::string> dirs_;
  std::map<std::string, std::string> before_;  // host path -> content at the start
  std::vector<Step> steps_;
  std::string bytes_;                  // the bytes of every write, one after another
  std::map<DosHandle, bool> handles_;  // handles of watched files now open
  DosFileWatch* previous_ = nullptr;
  bool recording_ = false;
};

}  // namespace platform::testing

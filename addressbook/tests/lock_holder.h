// Another station, in a child process, holding the write lock of a file set
// in network kind 2 until it is destroyed: what a station's store meets
// while someone else stores. Shared by the address books' end-to-end tests.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "isam/database.h"

namespace book::testing {

class WriteLockHolder {
 public:
  // stationFile and set are DOS names: the suite's station file and the
  // base name of the file set.
  WriteLockHolder(const std::string& stationFile, const std::string& set) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      setenv("QBX_NETKIND", "2", 1);
      isam::DbStartup();
      isam::DbTakeStation(stationFile);
      isam::DbNetStart(true);
      isam::DbInitPagePool(0);
      isam::FileSet* fs = nullptr;
      isam::DbOpenFileSet(fs, set);
      isam::DbLockAll();
      const char ok = isam::DbOk ? 'y' : 'n';
      (void)!write(ready[1], &ok, 1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    holding_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
  }
  ~WriteLockHolder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  WriteLockHolder(const WriteLockHolder&) = delete;
  WriteLockHolder& operator=(const WriteLockHolder&) = delete;

  bool Holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

}  // namespace book::testing

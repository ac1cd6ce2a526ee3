// Test support for anything that meets resident copies.
//
// A ResidentScope gives the test a scope of its own (QBX_RESIDENT_SCOPE), so
// that tests running at once never see each other's residents, and removes
// the scope's shared objects at its end. Resident copies run in child
// processes, as they do for real (ChildProcesses); ResidentChimebox is one
// that holds CHIMEBOX's table and keyboard hook.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "chime/alarm_table.h"

namespace chime::testing {

class ResidentScope {
 public:
  ResidentScope();
  ~ResidentScope();  // removes the scope's shared objects, unsets the scope
  ResidentScope(const ResidentScope&) = delete;
  ResidentScope& operator=(const ResidentScope&) = delete;

  // The value of QBX_RESIDENT_SCOPE, for programs the test starts.
  const std::string& name() const { return name_; }
  // The host path of the scope's shared object for what ("QBAC", "vectors").
  std::string ObjectPath(const std::string& what) const;

 private:
  std::string name_;
};

// Children that each run a set-up, say whether it worked and then stay until
// stopped; every one still running is stopped when the object goes.
class ChildProcesses {
 public:
  ChildProcesses() = default;
  ~ChildProcesses();
  ChildProcesses(const ChildProcesses&) = delete;
  ChildProcesses& operator=(const ChildProcesses&) = delete;

  // Runs setup in a new child; its process id once setup returned true, or
  // -1 (the child is then stopped already).
  pid_t Start(const std::function<bool()>& setup);
  void Stop(pid_t pid);

 private:
  std::vector<pid_t> children_;
};

// What CHIMEBOX's start-up makes resident, in this process: its resident
// memory with an empty alarm table and its keyboard hook first in the chain
// (no timer task). False when a part fails.
bool InstallChimeboxResident();

// A resident CHIMEBOX in a child process for the object's lifetime.
class ResidentChimebox {
 public:
  ResidentChimebox();

  bool Running() const { return pid_ > 0; }
  // The table as the resident copy holds it; nullptr when none is found.
  const AlarmTable* Table() const;

 private:
  ChildProcesses child_;
  pid_t pid_ = -1;
};

}  // namespace chime::testing

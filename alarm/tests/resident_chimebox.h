// A resident CHIMEBOX for the alarm program's tests: its table and keyboard
// hook in a child process, in a resident scope of the test's own, so that
// TableQuery finds it as it finds the real one.
#pragma once

#include <string>

#include "chime/alarm_table.h"

namespace alarm_testing {

// Gives the test a resident scope of its own (and no resident copy).
class ResidentScope {
 public:
  ResidentScope();
  ~ResidentScope();  // removes the scope's shared objects
  ResidentScope(const ResidentScope&) = delete;
  ResidentScope& operator=(const ResidentScope&) = delete;

 private:
  std::string scope_;
};

// The resident copy itself, alive for the object's lifetime.
class ResidentChimebox {
 public:
  ResidentChimebox();
  ~ResidentChimebox();
  ResidentChimebox(const ResidentChimebox&) = delete;
  ResidentChimebox& operator=(const ResidentChimebox&) = delete;

  bool Running() const { return pid_ > 0; }
  // The table as the resident copy holds it.
  const chime::AlarmTable* Table() const;

 private:
  int pid_ = -1;
};

}  // namespace alarm_testing

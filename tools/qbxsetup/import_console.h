// The console of a book import without a screen: nobody sits at it, so
// every Yes/No question of the book library (the lock and in-use questions
// of a store) is answered Y after a short pause, as a patient user would,
// until a record has waited about ten seconds; then N, and that record is
// not stored. What the library shows with a pause on the message line (an
// error number, "Files could not be opened. Program aborting.") goes to
// standard error at once instead.
#pragma once

#include <ostream>
#include <string>

#include "platform/console.h"

namespace qbxsetup {

class ImportConsole : public platform::Console {
 public:
  explicit ImportConsole(std::ostream& err) : err_(err) {}

  // A new record: its waiting starts from nothing.
  void NewRecord() { answers_ = 0; }

  void Present() override {}
  bool KeyWaiting() override { return true; }
  // A question's answer comes once it is waited for; nothing was typed
  // ahead of it (a question that drops typeahead polls with 0).
  bool WaitForKey(unsigned ms) override { return ms > 0; }
  std::uint8_t ReadRawKey() override;
  platform::LocalTime Now() override { return platform::HostNow(); }
  void Delay(unsigned ms) override;
  void Sound(unsigned) override {}
  void NoSound() override {}
  std::uint8_t VideoMode() override { return 3; }

  static constexpr unsigned kRetryPauseMs = 50;
  static constexpr int kRetriesPerRecord = 200;

 private:
  std::ostream& err_;
  int answers_ = 0;
};

}  // namespace qbxsetup

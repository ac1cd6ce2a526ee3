// A scratch directory for a test: made fresh (and empty) under the host's
// temporary directory, removed with everything in it when the object goes.
// Header only, so that any test program may use it without linking more.
//
//   ScratchDirectory dir("qbx-lpt");
//   setenv("QBX_LPT1", (dir.path() / "lpt1").c_str(), 1);
//
// Enter() makes it the current directory until the object goes, for code
// that works in the current directory (settings, error log, calendar file).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::testing {

class ScratchDirectory {
 public:
  // Makes "<temporary directory>/<prefix>-XXXXXX"; throws std::runtime_error
  // when the host cannot.
  explicit ScratchDirectory(std::string_view prefix = "qbx") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      throw std::runtime_error("cannot make a scratch directory from " + pattern);
    }
    path_ = pattern;
  }
  // Never throws: a test that failed half-way may have left anything here.
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!before_.empty()) std::filesystem::current_path(before_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path as text, for environment variables and command lines.
  std::string string() const { return path_.string(); }

  // Makes it the current directory; the one before comes back when the
  // object goes.
  void Enter() {
    if (before_.empty()) before_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path before_;  // empty unless entered
};

}  // namespace platform::testing

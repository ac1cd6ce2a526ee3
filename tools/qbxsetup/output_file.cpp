/*
 * Writes a command's result either to standard output or to a file that appears complete or not at
 * all. WriteFileWhole fills a temporary file beside the target and renames it over the target, so
 * a failed write leaves an earlier file as it was.
 */
#include "tools/qbxsetup/output_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace qbxsetup {

namespace fs = std::filesystem;

bool WriteFileWhole(const std::string& name, std::string_view bytes, std::string& error) {
  const fs::path target(name);
  fs::path temporary = target;
  // Same directory, so the rename stays within one file system; out.csv in process 71 becomes
  // .out.csv.tmp71.
  temporary.replace_filename("." + target.filename().string() + ".tmp" +
                             std::to_string(::getpid()));
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show only here, before the rename.
    if (file) file.close();
    if (!file) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      error = "cannot write " + name;
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    error = "cannot write " + name + " (" + ec.message() + ")";
    return false;
  }
  return true;
}

bool WriteOutput(const std::string& name, std::string_view bytes, std::ostream& out,
                 std::string& error) {
  if (name != "-") return WriteFileWhole(name, bytes, error);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushed before the test, or a failed write could go unnoticed.
  out.flush();
  if (!out) {
    error = "cannot write standard output";
    return false;
  }
  return true;
}

}  // namespace qbxsetup

/*
 * Finds a suite program on the host, runs it and reports how that went. StartProgram asks
 * FindProgram for the host file and passes the entry's arguments and the user's name and number to
 * ExecHostProgram. TellLaunchResult is a separate step, since the caller redraws the screen
 * between the two and a message shown earlier would be lost.
 */
#include "quillbox/program_launch.h"

#include <filesystem>
#include <system_error>

#include "common/error_log.h"
#include "common/message_line.h"
#include "common/program_start.h"
#include "common/settings.h"
#include "common/text_utils.h"
#include "common/user_check.h"
#include "common/user_number.h"
#include "platform/dos_file.h"
#include "platform/environment.h"
#include "platform/program_exec.h"

namespace quillbox {

namespace {

namespace fs = std::filesystem;

bool IsExecutable(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::is_regular_file(st)) return false;
  constexpr fs::perms anyExec =
      fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // Any one of the three execute bits will do; whether this user may run the file is not asked.
  return (st.permissions() & anyExec) != fs::perms::none;
}

// The directory of the running executable; empty when the host does not say.
fs::path OwnDirectory() {
  std::error_code ec;
  // Linux keeps a link to the running executable here.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

}  // namespace

std::string FindProgram(std::string_view program) {
  std::string inProgramPath;
  // ProgramPath is a DOS path, so it is turned into a host path before the test.
  if (platform::DosHostPath(common::ProgramPath + "\\" + std::string(program), inProgramPath) ==
          platform::kDosOk &&
      IsExecutable(inProgramPath)) {
    return inProgramPath;
  }
  if (const fs::path own = OwnDirectory(); !own.empty() && IsExecutable(own / program)) {
    return (own / program).string();
  }
  const std::string path = platform::EnvironmentValue("PATH").value_or("");
  // start may equal the size, so that an empty last entry counts too: "/a:" tries /a, then the
  // current directory.
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty PATH entry is the current directory.
    const fs::path dir = end > start ? fs::path(path.substr(start, end - start)) : fs::path(".");
    // Made absolute, since the entry may be relative to the current directory.
    if (IsExecutable(dir / program)) return fs::absolute(dir / program).string();
    start = end + 1;
  }
  return {};
}

std::string ProgramDosName(std::string_view program) {
  return common::UpperStr(common::ProgramPath + "\\" + std::string(program));
}

std::string EndedWithErrorText(std::string_view name) {
  return std::string(name) + " ended with an error - see " + std::string(common::kErrorLogName);
}

std::vector<std::string> ProgramArguments(const ProgramEntry& entry) {
  if (!entry.withDataDir) return {};
  return {"/D" + common::DataPath};
}

LaunchResult StartProgram(const ProgramEntry& entry, const SignedOnUser& user) {
  LaunchResult result;
  const std::string host = FindProgram(entry.program);
  if (host.empty()) {
    // No child ran, so exitCode keeps its 0 and dosCode alone carries the failure.
    result.dosCode = platform::kDosFileNotFound;
    return result;
  }
  common::ShowMessage(common::kMenuLoading, false);
  result.dosCode =
      platform::ExecHostProgram(host, ProgramArguments(entry),
                                {{common::kUserNameVariable, user.name},
                                 {common::kUserNumberVariable, std::to_string(user.number)}},
                                result.exitCode);
  return result;
}

void TellLaunchResult(const ProgramEntry& entry, LaunchResult result) {
  // Tested first, because exitCode has a meaning only for a program that started. Exit codes other
  // than 1 show nothing.
  if (result.dosCode != platform::kDosOk) {
    common::ReportDosError(ProgramDosName(entry.program), result.dosCode, true);
  } else if (result.exitCode == 1) {
    common::ShowError(EndedWithErrorText(entry.name), false);
  }
}

}  // namespace quillbox

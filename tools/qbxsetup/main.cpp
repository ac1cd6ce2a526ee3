// qbxsetup: installs a suite directory the way the suite's main menu would,
// so that the programs can be tried without it.
//
//   qbxsetup init DIR [options]
//   qbxsetup user add NAME NUMBER [--key TEXT] [--suite DIR]
//   qbxsetup user list [--suite DIR]
//   qbxsetup user passwd NAME [--stdin] [--clear] [--suite DIR]
//   qbxsetup demo-reminders NAME [--suite DIR]
//   qbxsetup env NAME [--suite DIR]
//   qbxsetup import FILE [--columns NAMES] [--book DIR] [--home] [--suite DIR]
//   qbxsetup rebuild [--book DIR] [--home] [--phone] [--suite DIR]
//   qbxsetup export --vcard|--csv [options]
//   qbxsetup query TEXT [--format mutt|tsv] [options]
//   qbxsetup reminders --format ics|remind [options]
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/exit_chain.h"
#include "tools/qbxsetup/arguments.h"
#include "tools/qbxsetup/book_export.h"
#include "tools/qbxsetup/book_import.h"
#include "tools/qbxsetup/book_query.h"
#include "tools/qbxsetup/book_rebuild.h"
#include "tools/qbxsetup/books.h"
#include "tools/qbxsetup/column_names.h"
#include "tools/qbxsetup/demo_reminders.h"
#include "tools/qbxsetup/reminders_out.h"
#include "tools/qbxsetup/suite_files.h"
#include "tools/qbxsetup/user_password.h"

namespace qbxsetup {
namespace {

// Returned by Failure: the command was understood, but the work could not be done or a value was
// out of range.
constexpr int kFailed = 1;
// Returned by Usage: the command line itself was wrong, and the command's work was not begun.
constexpr int kUsage = 2;

// Follows the chain of comparisons in Main. Nothing ties the two together, so a command added
// there needs its line here as well.
constexpr const char* kMainHelp =
    "Usage: qbxsetup COMMAND [ARGUMENTS] [OPTIONS]\n"
    "Sets up a suite directory of The Quillbox: the settings file GEN30.DAT,\n"
    "the user file USER31.DAT and the users' directories.\n"
    "\n"
    "Commands:\n"
    "  init DIR                 make a suite directory\n"
    "  user add NAME NUMBER     add a user who may sign on\n"
    "  user list                list the users\n"
    "  user passwd NAME         set or remove the password NAME signs on with\n"
    "  demo-reminders NAME      write a few reminders for NAME, dated from today\n"
    "  env NAME                 print shell lines that sign NAME on\n"
    "  import FILE              store a comma-delimited file into an address book\n"
    "  rebuild                  rebuild an address book that does not open\n"
    "  export                   write an address book as vCards or comma-delimited\n"
    "  query TEXT               find addresses for a mail client or a script\n"
    "  reminders                write a user's reminders as iCalendar or remind\n"
    "\n"
    "Commands other than init work on the suite directory they are started\n"
    "in; --suite DIR names another. 'qbxsetup COMMAND --help' tells more.\n";

// These options are spelt a second time in the OptionSpec of Init, five flags and four options
// with a value. Change both together, or the help offers an option that Init does not hand to the
// parser.
constexpr const char* kInitHelp =
    "Usage: qbxsetup init DIR [OPTIONS]\n"
    "Makes the suite directory DIR (its parent must exist), its data directory\n"
    "and GEN30.DAT. Paths are written in DOS form, at most 40 characters each.\n"
    "\n"
    "  --data DIR           data directory (default DIR/DATA)\n"
    "  --programs DIR       program directory (default DIR)\n"
    "  --third DIR          third directory (default DIR)\n"
    "  --owner TEXT         owner name, up to 63 characters\n"
    "  --mono               the monochrome colour scheme (and no colour display)\n"
    "  --colour-display     set the colour display flag\n"
    "  --no-colour-display  clear the colour display flag\n"
    "  --sign-on            users sign on and the reminder program checks them\n"
    "  --force              overwrite an existing GEN30.DAT\n";

// The range 0-255 given here is tested in User. For passwd the text points elsewhere, because its
// arguments go to UserPasswdCommand without being parsed here.
constexpr const char* kUserHelp =
    "Usage: qbxsetup user add NAME NUMBER [--key TEXT] [--suite DIR]\n"
    "       qbxsetup user list [--suite DIR]\n"
    "       qbxsetup user passwd NAME [--stdin] [--clear] [--suite DIR]\n"
    "add: adds NAME (1-15 characters) with NUMBER (0-255) to USER31.DAT in the\n"
    "     data directory and makes the user's directory USERnnn there. The name\n"
    "     is stored scrambled with TEXT (up to 15 characters; by default with\n"
    "     the installation's key word).\n"
    "list: one line per user: the number and the name.\n"
    "passwd: see qbxsetup user passwd --help.\n";

// The quotes around $(...) in the example matter: without them the shell would join the printed
// lines with spaces before eval sees them.
constexpr const char* kEnvHelp =
    "Usage: qbxsetup env NAME [--suite DIR]\n"
    "Prints the QBXUSER and QBXUSERNO lines for user NAME, for a shell to\n"
    "evaluate:  eval \"$(qbxsetup env Anna)\"\n";

// The field names below are typed by hand, whereas ParseColumnNames builds the names it accepts
// from the labels of the book description. A label changed there has to be changed here too.
constexpr const char* kImportHelp =
    "Usage: qbxsetup import FILE [--columns NAMES] [--book DIR] [--home] [--suite DIR]\n"
    "Stores every line of the comma-delimited FILE as a new record of an address\n"
    "book, as FIRMBOOK's Transfer menu imports it: its columns go into the fields\n"
    "the book's field-use definition names, each record gets its link slot and\n"
    "phone book entry, and the book is locked for each record only, so stations\n"
    "may have it open meanwhile. UTF-8 files are turned into code page 437.\n"
    "\n"
    "  --columns NAMES  the field of each column, comma-separated, in place of the\n"
    "               book's field-use definition (which is left as it is); an\n"
    "               empty name skips its column: --columns First,,Surname\n"
    "  --book DIR   the book's data directory (default: the suite's data directory)\n"
    "  --home       HOMEBOOK's book (PNAMES30) instead of FIRMBOOK's (CNAMES30)\n"
    "  --suite DIR  the suite whose GEN30.DAT gives the data directory and the\n"
    "               station file (default: the current directory)\n"
    "\n"
    "Field names are the entry screen's labels without the colon and the spaces,\n"
    "letter case ignored (Address is Address1):\n"
    "  FIRMBOOK: First, Surname, Title, Position, Company, Address1-Address4,\n"
    "            PostCode, PhoneNo, FaxNo, Notes1-Notes3, the codes A-I\n"
    "  HOMEBOOK: First, Surname, Title, Address1-Address4, PostCode, HomeNo,\n"
    "            WorkNo, Notes1-Notes3\n"
    "\n"
    "Prints how many lines were stored, skipped (no name, company or address)\n"
    "and failed; exits with 1 when nothing was stored.\n";

// The exit code described at the end is the one RebuildBookFiles returns; Rebuild passes it on
// unchanged.
constexpr const char* kRebuildHelp =
    "Usage: qbxsetup rebuild [--book DIR] [--home] [--phone] [--suite DIR]\n"
    "Rebuilds an address book as 'firmbook /BX' (or 'homebook /BX') does: the\n"
    "data file is kept, its indexes are made anew from the records; then the\n"
    "link-slot file is checked against the records (a short file extended,\n"
    "slots no record holds freed, a slot two records hold given afresh to the\n"
    "later one) and the book's phone entries in PHONE30 are put in step with\n"
    "its records (a missing entry added, one whose record is gone removed).\n"
    "PHONE30 itself is rebuilt when it was not closed properly. No station may\n"
    "have the book open meanwhile.\n"
    "\n"
    "  --book DIR   the book's data directory (default: the suite's data directory)\n"
    "  --home       HOMEBOOK's book (PNAMES30) instead of FIRMBOOK's (CNAMES30)\n"
    "  --phone      rebuild PHONE30 as well, even when it opens\n"
    "  --suite DIR  the suite whose GEN30.DAT gives the data directory\n"
    "               (default: the current directory)\n"
    "\n"
    "Prints what was repaired and anything the check of the files still finds;\n"
    "exits with 1 when the book was not rebuilt or its files still disagree.\n";

// help is the command's name with a space after it, not the help text: "init " gives "see qbxsetup
// init --help", and "" gives "see qbxsetup --help" for a mistake before any command is known.
int Usage(const std::string& message, const char* help) {
  std::cerr << "qbxsetup: " << message << " (see qbxsetup " << help << "--help)\n";
  return kUsage;
}

// For errors that reading the help would not cure, so the message carries no pointer to it.
int Failure(const std::string& message) {
  std::cerr << "qbxsetup: " << message << '\n';
  return kFailed;
}

// Parses args; a --help anywhere among the options prints help instead.
bool Parse(const std::vector<std::string>& args, const OptionSpec& spec, Arguments& parsed,
           int& code, const char* help, const char* command) {
  // The scan comes before the parsing, so that --help is answered even when another argument is
  // wrong. It stops at "--", after which --help is an ordinary word. False means the command is
  // over: callers return code at once, which is 0 after the help and 2 after a refusal.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help") {
      std::cout << help;
      code = 0;
      return false;
    }
  }
  std::string error;
  if (!ParseArguments(args, spec, parsed, error)) {
    code = Usage(error, command);
    return false;
  }
  return true;
}

// Takes plain digits without sign or spaces; "255" grows as 2, 25, 255. Five digits at most keep
// the sum within int (99999), and the caller sets the real limit. After false, number may be
// unchanged or hold the digits read so far, so the result must be tested first.
bool ParseNumber(const std::string& text, int& number) {
  if (text.empty() || text.size() > 5) return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

// Without --suite the current directory is the suite, given as a relative path.
std::string SuiteOf(const Arguments& a) {
  return a.Value("suite").value_or(".");
}

// Checks the command line completely before InitSuite is called, so a usage error leaves the disk
// untouched. Options with a value are handed on as they come, absent ones included, which leaves
// the choice of defaults to InitSuite; the owner alone becomes an empty text here.
int Init(const std::vector<std::string>& args) {
  Arguments a;
  int code = 0;
  // The first list holds the flags, asked for with Has; the second holds the options that take a
  // value, read with Value.
  OptionSpec spec{{"mono", "colour-display", "no-colour-display", "sign-on", "force"},
                  {"data", "programs", "third", "owner"}};
  if (!Parse(args, spec, a, code, kInitHelp, "init ")) return code;
  if (a.words.size() != 1) {
    return Usage(a.words.empty() ? "init needs a directory" : "init takes one directory", "init ");
  }
  // Both flags set the same member below, so with both given the later assignment would win
  // silently.
  if (a.Has("colour-display") && a.Has("no-colour-display")) {
    return Usage("--colour-display and --no-colour-display exclude each other", "init ");
  }
  InitOptions o;
  o.suite = a.words[0];
  o.data = a.Value("data");
  o.programs = a.Value("programs");
  o.third = a.Value("third");
  o.owner = a.Value("owner").value_or("");
  o.mono = a.Has("mono");
  // Assigned only when a flag was given; otherwise the member keeps the initial value InitOptions
  // gives it, so "not said" stays distinct from a choice made on the command line.
  if (a.Has("colour-display")) o.colourDisplay = true;
  if (a.Has("no-colour-display")) o.colourDisplay = false;
  o.signOn = a.Has("sign-on");
  o.force = a.Has("force");
  std::string error;
  if (!InitSuite(o, error)) return Failure(error);
  return 0;
}

int User(const std::vector<std::string>& args) {
  // Has to come before Parse: passwd takes --stdin and --clear, which the spec below does not
  // list. The word itself is dropped, so UserPasswdCommand sees the name and options alone.
  if (!args.empty() && args[0] == "passwd") {
    return UserPasswdCommand({args.begin() + 1, args.end()}, std::cin, std::cout, std::cerr);
  }
  Arguments a;
  int code = 0;
  // One spec serves add and list, which is why list has to refuse --key by itself further down.
  if (!Parse(args, {{}, {"suite", "key"}}, a, code, kUserHelp, "user ")) return code;
  if (a.words.empty()) return Usage("user needs add or list", "user ");
  std::string error;
  if (a.words[0] == "add") {
    // Three words, as the subcommand counts: "add", the name, the number.
    if (a.words.size() != 3) return Usage("user add needs a name and a number", "user ");
    int number = 0;
    // number is compared only after ParseNumber succeeded. 300 reads well and fails the limit,
    // "12a" fails the reading; both end with code 1, not the usage code 2.
    if (!ParseNumber(a.words[2], number) || number > 255) {
      return Failure("a user number is a decimal number from 0 to 255, not " + a.words[2]);
    }
    if (!AddUser(SuiteOf(a), a.words[1], number, a.Value("key").value_or(""), error)) {
      return Failure(error);
    }
    return 0;
  }
  if (a.words[0] == "list") {
    if (a.words.size() != 1) return Usage("user list takes no arguments", "user ");
    if (a.Value("key")) return Usage("unknown option --key for user list", "user ");
    if (!ListUsers(SuiteOf(a), std::cout, error)) return Failure(error);
    return 0;
  }
  return Usage("unknown user command " + a.words[0], "user ");
}

// Standard output is meant for a shell's eval, so an error goes to standard error, where it is not
// run as a command.
int Env(const std::vector<std::string>& args) {
  Arguments a;
  int code = 0;
  if (!Parse(args, {{}, {"suite"}}, a, code, kEnvHelp, "env ")) return code;
  if (a.words.size() != 1) return Usage("env needs one user name", "env ");
  std::string error;
  if (!UserEnvironment(SuiteOf(a), a.words[0], std::cout, error)) return Failure(error);
  return 0;
}

// Gathers the options for ImportIntoBook, whose return value becomes the exit code. The column
// names are resolved here, so a misspelt field is a usage error before the import is started.
int Import(const std::vector<std::string>& args) {
  Arguments a;
  int code = 0;
  if (!Parse(args, {{"home"}, {"book", "suite", "columns"}}, a, code, kImportHelp, "import ")) {
    return code;
  }
  if (a.words.size() != 1) return Usage("import needs one file", "import ");
  ImportOptions o;
  o.file = a.words[0];
  o.book = a.Value("book");
  o.suite = SuiteOf(a);
  o.home = a.Has("home");
  if (const std::optional<std::string> names = a.Value("columns")) {
    // The names depend on the book: HOMEBOOK has HomeNo and WorkNo where FIRMBOOK has PhoneNo and
    // FaxNo. The description is therefore chosen by --home before the list is parsed.
    const book::BookDescription* desc = BookDescriptionFor(o.home);
    std::vector<int> fields;
    std::string error;
    if (desc != nullptr && !ParseColumnNames(*desc, *names, fields, error)) {
      return Usage(error, "import ");
    }
    // Set only when --columns was given; left alone, it tells ImportIntoBook that no columns were
    // named.
    o.columns = std::move(fields);
  }
  return ImportIntoBook(o, std::cout, std::cerr);
}

int Rebuild(const std::vector<std::string>& args) {
  Arguments a;
  int code = 0;
  if (!Parse(args, {{"home", "phone"}, {"book", "suite"}}, a, code, kRebuildHelp, "rebuild ")) {
    return code;
  }
  // A stray word is refused rather than ignored: "rebuild DIR" without --book would otherwise work
  // on the suite's own book.
  if (!a.words.empty()) return Usage("rebuild takes no arguments", "rebuild ");
  RebuildOptions o;
  o.book = a.Value("book");
  o.suite = SuiteOf(a);
  o.home = a.Has("home");
  o.phone = a.Has("phone");
  return RebuildBookFiles(o, std::cout, std::cerr);
}

// The suite, the user and an existing file are checked inside WriteDemoReminders; its one error
// text covers them all and ends with code 1.
int DemoReminders(const std::vector<std::string>& args) {
  Arguments a;
  int code = 0;
  if (!Parse(args, {{}, {"suite"}}, a, code, kDemoRemindersHelp, "demo-reminders ")) return code;
  if (a.words.size() != 1) return Usage("demo-reminders needs one user name", "demo-reminders ");
  std::string error;
  if (!WriteDemoReminders(SuiteOf(a), a.words[0], error)) return Failure(error);
  return 0;
}

// Takes the command off the front, so a command function sees its own arguments only, and returns
// what that function returns as the exit code. Options cannot stand before the command: the first
// argument is compared as a command whatever it looks like.
int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given", "");
  const std::string command = args[0];
  args.erase(args.begin());
  // "-h" and "help" count in this first place only; after a command, Parse looks for --help alone.
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kMainHelp;
    return 0;
  }
  if (command == "init") return Init(args);
  if (command == "user") return User(args);
  if (command == "env") return Env(args);
  if (command == "import") return Import(args);
  if (command == "rebuild") return Rebuild(args);
  // These three get the streams passed in and parse their arguments themselves, without Parse
  // above.
  if (command == "export") return ExportCommand(args, std::cout, std::cerr);
  if (command == "query") return QueryCommand(args, std::cout, std::cerr);
  if (command == "reminders") return RemindersCommand(args, std::cout, std::cerr);
  if (command == "demo-reminders") return DemoReminders(args);
  return Usage("unknown command " + command, "");
}

}  // namespace
}  // namespace qbxsetup

// The exit procedure has to be registered before Main runs, since a run that ends inside the
// record files does not come back here to report anything.
int main(int argc, char** argv) {
  // A failure inside the record files ends the run through the exit chain
  // with the DOS or run-time error number; say so in one line.
  platform::AddExitProc([] {
    // Codes 0 and 1 stay silent: 1 is also the code of Failure, which has printed its own message.
    if (platform::ExitCode() > 1)
      (void)std::fprintf(stderr, "qbxsetup: file error %d\n", platform::ExitCode());
  });
  return qbxsetup::Main(argc, argv);
}

// qbxsetup export, query and reminders checked by the programs Linux users
// keep contacts and dates in, each run as a child process on a scratch
// suite filled with the demo book and two contacts that use every field.
// A missing program fails its test: scripts/deps.sh installs them all.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "addressbook/field_use.h"
#include "addressbook/record.h"
#include "common/reminder_record.h"
#include "firmbook/firmbook_book.h"
#include "platform/testing/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// What one child process left behind: out and err hold everything it wrote to the two streams.
// exitCode is its exit status, or 128 plus the signal number if a signal ended it, so a program
// stopped by SIGALRM (14) shows as 142.
struct Outcome {
  int exitCode;
  std::string out, err;
};

// Reads the file byte for byte, so CR LF and zero bytes survive. A file that cannot be opened
// reads as an empty string, so a missing output shows up as a failed comparison rather than as an
// error here.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The stream is a temporary, closed at the end of the statement,
// so the bytes are on hand for the next child process. The view carries its own length, which lets
// zero bytes through.
void WriteText(const fs::path& p, std::string_view text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Splits at LF alone, so text with CR LF ends keeps the CR on its lines. A final LF adds no empty
// line: "a\nb\n" gives two lines and an empty text gives none, which lets the tests count lines as
// records.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Both contacts use every field the import can fill (field n in column n).
constexpr std::string_view kFullContacts =
    "\"Ren\xC3\xA9\",\"Smith; Jones\",\"Dr\",\"Buyer\",\"Zeta Trading\",\"1 High St\",\"Unit "
    "2\",\"Ashmoor\",\"Northwold\",\"LW1 9WL\",\"01288 554710\",\"01288 554711\",\"Mail "
    "ren@zeta.example\",\"\",\"Closed Mondays\",\"TRADE\",\"\",\"NORTH\"\r\n"
    "\"Bo\",\"Pike\",\"\",\"\",\"Pike Ropes\",\"\",\"\",\"\",\"\",\"\",\"01\",\"\",\"bo@pike."
    "example sales@pike.example\"\r\n";
// Must equal the number of contacts in the file QBX_DEMO_CONTACTS names; the counts expected below
// are derived from it.
constexpr int kDemoContacts = 320;
// The demo book plus the two rows of kFullContacts, 322 in all. A row added there has to be
// counted here too.
constexpr int kContacts = kDemoContacts + 2;
// Limit on the run time of each child, set with alarm in Run.
constexpr unsigned kProgramSeconds = 120;

// GoogleTest builds a new fixture object for each test, so each one starts from its own scratch
// directory and its own freshly filled suite "s", and nothing a test writes reaches the next.
class DesktopToolsTest : public ::testing::Test {
 protected:
  // The order matters: the suite must exist before a user or contact goes in, and the demo book is
  // imported before the field-use record is replaced, so only the two full contacts are read with
  // the new one. A fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(Qbxsetup({"init", "s"}).exitCode, 0);
    ASSERT_EQ(Qbxsetup({"user", "add", "Anna", "7", "--suite", "s"}).exitCode, 0);
    ASSERT_EQ(Qbxsetup({"import", QBX_DEMO_CONTACTS, "--suite", "s"}).exitCode, 0);
    // Every field in its own column for the two full contacts.
    const book::BookDescription& d = firmbook::FirmBook();
    book::Record use = book::ClearedRecord();
    // Field numbers start at 1. Field 1 gets the text "1" and field 18 the text "18", which ties
    // each field to the CSV column of the same number.
    for (int f = 1; f <= d.FieldCount(); ++f) book::SetFieldText(d, use, f, std::to_string(f));
    // Written as the raw bytes of the record, cut to recordLength. The explicit length matters,
    // since a view made from a bare pointer would end at the first zero byte.
    WriteText(suite / "DATA" / "CFLDUSE.DAT",
              std::string_view(reinterpret_cast<const char*>(use.data()), d.recordLength));
    WriteText(dir.path() / "full.csv", kFullContacts);
    const Outcome full = Qbxsetup({"import", (dir.path() / "full.csv").string(), "--suite", "s"});
    ASSERT_EQ(full.exitCode, 0) << full.err;
  }

  // Runs program (found on PATH) with args in dir; standard input empty.
  Outcome Run(std::vector<std::string> args, const fs::path& cwd = {}) {
    // The same two files serve every call and are emptied by the next one. That is fine as long as
    // Run copies them into the Outcome before it returns.
    const fs::path out = dir.path() / ".out", err = dir.path() / ".err";
    const pid_t pid = fork();
    if (pid == 0) {
      // Runs in the child, so the working directory of the test program stays as it was. Relative
      // names such as "s" or "cards.vcf" in the tests therefore mean files in the scratch
      // directory unless cwd says otherwise.
      if (chdir((cwd.empty() ? dir.path() : cwd).c_str()) != 0) _exit(127);
      if (!freopen("/dev/null", "r", stdin) || !freopen(out.c_str(), "w", stdout) ||
          !freopen(err.c_str(), "w", stderr)) {
        // _exit, not exit: the child is a copy of the test program and must not run its exit
        // handlers or flush output buffers inherited from it. 127 is the status a shell gives for
        // a command it cannot start.
        _exit(127);
      }
      // A program that asks a question of the empty input must not hang.
      alarm(kProgramSeconds);
      // The pointers lead into the strings of args, which stay alive and unchanged until execvp
      // takes over.
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      // execvp finds the end of the list by this null pointer.
      argv.push_back(nullptr);
      // On success this does not return, and the redirected streams and the pending alarm carry
      // over to the new program. The lines after it run only if the program could not be started;
      // stderr is unbuffered, so the message gets into .err before _exit.
      execvp(argv[0], argv.data());
      (void)std::fprintf(stderr, "cannot start %s\n", argv[0]);
      _exit(127);
    }
    int status = 0;
    // The output files are read only after the child has ended, when its own writes are complete.
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadText(out),
            ReadText(err)};
  }

  // Puts the program under test in front as argv[0]; args holds only what a user would type after
  // the command name.
  Outcome Qbxsetup(std::vector<std::string> args, const fs::path& cwd = {}) {
    args.insert(args.begin(), QBXSETUP_PATH);
    return Run(std::move(args), cwd);
  }

  // A khard configuration with one address book, the folder vdir.
  fs::path KhardConfig(const fs::path& vdir) {
    fs::path conf = dir.path() / "khard.conf";
    // The file is rewritten on each call, so a test may ask for it again. /bin/true ends at once
    // with success, so an editor started by khard could not sit waiting for a person.
    WriteText(conf, "[addressbooks]\n[[firm]]\npath = " + vdir.string() +
                        "\n[general]\neditor = /bin/true\nmerge_editor = /bin/true\n");
    return conf;
  }

  // Has to stay declared before suite, whose initializer calls dir.path(): members are initialized
  // in order of declaration.
  platform::testing::ScratchDirectory dir{"qbx-desktop"};
  fs::path suite = dir.path() / "s";
};

TEST_F(DesktopToolsTest, VobjectValidatesEveryCardOfTheExport) {
  const Outcome first = Qbxsetup({"export", "--vcard", "-o", "cards.vcf", "--suite", "s"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const Outcome toStdout = Qbxsetup({"export", "--vcard", "--suite", "s"});
  ASSERT_EQ(toStdout.exitCode, 0);
  // Two separate runs are compared byte for byte, so nothing that varies from run to run, such as
  // the current time, may get into a card.
  EXPECT_EQ(toStdout.out, ReadText(dir.path() / "cards.vcf")) << "the same book, the same bytes";

  // The script checks the raw bytes before decoding, since the 75 limit counts octets and not
  // characters. Splitting at CR LF leaves an empty last piece if the file ends properly, and an LF
  // still inside a piece had no CR before it. With validate=True vobject raises on a card that
  // breaks the rules; that, like a failed assert, ends Python with a nonzero status and a
  // traceback in check.err.
  const Outcome check = Run({"/usr/bin/python3", "-c",
                             "import sys, vobject\n"
                             "data = open('cards.vcf', 'rb').read()\n"
                             "lines = data.split(b'\\r\\n')\n"
                             "assert lines[-1] == b'', 'the last line has no CR LF'\n"
                             "assert all(b'\\n' not in l for l in lines), 'an LF without CR'\n"
                             "assert max(len(l) for l in lines) <= 75, 'a line over 75 octets'\n"
                             "cards = list(vobject.readComponents(data.decode('utf-8'),"
                             " validate=True))\n"
                             "ren = [c for c in cards if c.fn.value.startswith('Ren')][0]\n"
                             "print(len(cards), ren.n.value.family, ren.org.value[0],"
                             " ren.note.value.split('\\n')[2], sep='|')\n"});
  ASSERT_EQ(check.exitCode, 0) << check.err;
  // The semicolon in the surname must come back as text, not as a separator inside N. "Closed
  // Mondays" is the third line of the note, index 2, because the empty second notes field still
  // takes up a line.
  EXPECT_EQ(check.out, std::to_string(kContacts) + "|Smith; Jones|Zeta Trading|Closed Mondays\n");
}

TEST_F(DesktopToolsTest, KhardListsAndShowsAVdirExportThatStaysInStep) {
  const fs::path vdir = dir.path() / "contacts";
  fs::create_directories(vdir);
  // A card of this book whose record is gone, and a card of someone else.
  const Outcome one = Qbxsetup({"export", "--vcard", "--vdir", vdir.string(), "--suite", "s"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  std::string someUid;
  // Whichever card the iteration ends on will do. stem() removes just the last extension, so dots
  // inside the UID stay.
  for (const auto& e : fs::directory_iterator(vdir)) someUid = e.path().stem().string();
  // Keeps the UID from its first hyphen on, the part that names the book, and swaps the record
  // part in front: C12-C-3A.QUILL.DATA would become C9999-C-3A.QUILL.DATA. The suite has 322
  // contacts, so the new name looks like a card of this book that lost its record.
  const std::string stale = "C9999" + someUid.substr(someUid.find('-')) + ".vcf";
  fs::copy_file(vdir / (someUid + ".vcf"), vdir / stale);
  WriteText(vdir / "other.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Other\r\nN:Other;;;;\r\n"
            "UID:other\r\nEND:VCARD\r\n");
  // With its own file gone, this contact has to be written anew by the next export.
  fs::remove(vdir / (someUid + ".vcf"));

  const Outcome again = Qbxsetup({"export", "--vcard", "--vdir", vdir.string(), "--suite", "s"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // Of 322 cards, the deleted one is written and the other 321 are found unchanged; the stale copy
  // is the one removed.
  EXPECT_NE(
      again.out.find(": 1 written, " + std::to_string(kContacts - 1) + " unchanged, 1 removed"),
      std::string::npos)
      << again.out;
  // Removal goes by the name of the book in the file name: the stale card goes, the stranger's
  // card stays.
  EXPECT_FALSE(fs::exists(vdir / stale));
  EXPECT_TRUE(fs::exists(vdir / "other.vcf"));

  const fs::path conf = KhardConfig(vdir);
  const Outcome list = Run({"khard", "-c", conf.string(), "list", "--parsable"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  // One more than the book holds, because other.vcf is in the folder as well.
  EXPECT_EQ(LinesOf(list.out).size(), static_cast<std::size_t>(kContacts + 1));

  std::string renUid;
  for (const auto& e : fs::directory_iterator(vdir)) {
    if (ReadText(e.path()).find("ORG:Zeta Trading") != std::string::npos) {
      renUid = e.path().stem().string();
    }
  }
  ASSERT_FALSE(renUid.empty());
  // Selecting by UID makes khard show exactly this card, whatever other names or notes might match
  // a text search.
  const Outcome ren =
      Run({"khard", "-c", conf.string(), "show", "--format", "yaml", "uid:" + renUid});
  ASSERT_EQ(ren.exitCode, 0) << ren.err;
  // The doubled backslashes stand for a literal \n in khard's quoted YAML text. Two in a row are
  // the empty second notes line.
  for (const char* shown :
       {"\nTitle: Buyer\n", "\nOrganisation:\n  -   - Zeta Trading\n", "\nPrefix: Dr\n",
        "Mail ren@zeta.example\\n\\nClosed Mondays", "ren@zeta.example"}) {
    EXPECT_NE(ren.out.find(shown), std::string::npos) << shown << " in\n" << ren.out;
  }
  // The whole line is compared, not just the number, so a fax exported under the label of a voice
  // phone would fail.
  std::string faxLine;
  for (const std::string& line : LinesOf(ren.out)) {
    if (line.find("01288 554711") != std::string::npos) faxLine = line;
  }
  EXPECT_EQ(faxLine, "    FAX: 01288 554711");
}

TEST_F(DesktopToolsTest, AbookConvertsEveryCardWithPhoneAndFaxInTheirFields) {
  ASSERT_EQ(Qbxsetup({"export", "--vcard", "-o", "cards.vcf", "--suite", "s"}).exitCode, 0);
  const Outcome abook = Run({"abook", "--convert", "--informat", "vcard", "--infile", "cards.vcf",
                             "--outformat", "abook", "--outfile", "-"});
  ASSERT_EQ(abook.exitCode, 0) << abook.err;
  int entries = 0;
  for (const std::string& line : LinesOf(abook.out)) {
    // Counts section heads such as [0] or [321]. The digit test passes over a head that starts
    // with a letter, and the size test keeps line[1] in range.
    if (line.size() > 2 && line[0] == '[' && line[1] >= '0' && line[1] <= '9') ++entries;
  }
  EXPECT_EQ(entries, kContacts);
  // The newline on both sides asks for a complete line, so a value with something left over at its
  // end does not pass. The two addresses of the second contact share one email field, parted by a
  // comma.
  for (const char* field : {"workphone=01288 554710", "fax=01288 554711", "email=ren@zeta.example",
                            "email=bo@pike.example,sales@pike.example"}) {
    EXPECT_NE(abook.out.find(std::string("\n") + field + "\n"), std::string::npos) << field;
  }
}

TEST_F(DesktopToolsTest, MuttQueryFindsWhatKhardAndAbookFind) {
  const Outcome found = Qbxsetup({"query", "PIKE", "--suite", "s"});
  ASSERT_EQ(found.exitCode, 0) << found.err;
  const std::vector<std::string> lines = LinesOf(found.out);
  // The first line is the message mutt expects from a query command and does not treat as a
  // result. After it comes one line per address, so a single contact with two addresses gives
  // three lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "bo@pike.example\tBo Pike\tPike Ropes");
  EXPECT_EQ(lines[2], "sales@pike.example\tBo Pike\tPike Ropes");
  // Matches from the middle of an address and without regard to case.
  const Outcome byAddress = Qbxsetup({"query", "zeta.EX", "--suite", "s"});
  ASSERT_EQ(byAddress.exitCode, 0);
  // at() throws if there are too few lines, which GoogleTest reports as a failure; operator[]
  // would read past the end.
  EXPECT_EQ(LinesOf(byAddress.out).at(1),
            "ren@zeta.example\tRen\xC3\xA9 Smith; Jones\tZeta Trading");

  // A match without an address, and no match at all: one line, exit 1.
  for (const char* text : {"Ashwood", "nobody-here"}) {
    const Outcome none = Qbxsetup({"query", text, "--suite", "s"});
    EXPECT_EQ(none.exitCode, 1) << text;
    EXPECT_EQ(LinesOf(none.out).size(), 1u) << text;
  }
  // A query without a text is a wrong command line, status 2, as distinct from the 1 of a search
  // that finds nothing.
  EXPECT_EQ(Qbxsetup({"query", "--suite", "s"}).exitCode, 2);
  // The same contact that gave exit 1 above is found here: the tsv form lists records whether or
  // not they have an address.
  const Outcome tsv = Qbxsetup({"query", "ashw", "--format", "tsv", "--suite", "s"});
  ASSERT_EQ(tsv.exitCode, 0);
  // No message line comes first in this form. The 15 characters are 6 + 1 + 7 + 1: the two names,
  // each with its tab.
  EXPECT_EQ(LinesOf(tsv.out).at(0).substr(0, 15), "Elowen\tAshwood\t");

  // The same addresses as khard's and abook's own queries of the export.
  const fs::path vdir = dir.path() / "contacts";
  // The folder does not exist yet in this test, so the export has to make it.
  ASSERT_EQ(Qbxsetup({"export", "--vcard", "--vdir", vdir.string(), "--suite", "s"}).exitCode, 0);
  ASSERT_EQ(Qbxsetup({"export", "--vcard", "-o", "cards.vcf", "--suite", "s"}).exitCode, 0);
  ASSERT_EQ(Run({"abook", "--convert", "--informat", "vcard", "--infile", "cards.vcf",
                 "--outformat", "abook", "--outfile", "book.abook"})
                .exitCode,
            0);
  // Takes the text before the first tab of each line; without a tab find gives npos and the whole
  // line is taken. A set is returned because the three programs need not list their results in the
  // same order.
  const auto addresses = [](const std::string& out, bool skipFirst) {
    std::set<std::string> found;
    std::vector<std::string> lines = LinesOf(out);
    for (std::size_t i = skipFirst ? 1 : 0; i < lines.size(); ++i) {
      if (!lines[i].empty()) found.insert(lines[i].substr(0, lines[i].find('\t')));
    }
    return found;
  };
  const std::set<std::string> ours = addresses(found.out, true);
  // --remove-first-line drops khard's message line, hence skipFirst is false for it and true for
  // abook and qbxsetup.
  const Outcome khard = Run({"khard", "-c", KhardConfig(vdir).string(), "email", "--parsable",
                             "--remove-first-line", "Pike"});
  ASSERT_EQ(khard.exitCode, 0) << khard.err;
  EXPECT_EQ(addresses(khard.out, false), ours);
  const Outcome abook = Run({"abook", "--datafile", "book.abook", "--mutt-query", "Pike"});
  ASSERT_EQ(abook.exitCode, 0) << abook.err;
  EXPECT_EQ(addresses(abook.out, true), ours);
}

// Four reminders fixed in time: timed, all-day, all-day at once, undated.
void WriteReminders(const fs::path& userDir) {
  common::ReminderTable t;
  // Slots not assigned below must read as empty, or they would turn up as reminders and upset the
  // counts.
  t.fill(common::ClearedSlot());
  // MakeSlot takes the message, the date as day/month/year, the time and the warning days.
  // "05/03/30" is thus 5 March 2030, and "0003" asks for notice from three days before. The
  // brackets and the percent sign are there because remind gives them a meaning of their own.
  t[0] = common::MakeSlot("Every sign-on [100%]", "", "", "0999");
  t[1] = common::MakeSlot("Call the printer", "05/03/30", "10:30", "0003");
  t[2] = common::MakeSlot("Stock check", "10/03/30", "", "0002");
  t[3] = common::MakeSlot("Pay day", "28/03/30", "", "0000");
  fs::create_directories(userDir);
  // The file is the table's memory as it stands, sizeof t bytes with the cleared slots included.
  WriteText(userDir / "REM30.DAT",
            std::string_view(reinterpret_cast<const char*>(t.data()), sizeof t));
}

TEST_F(DesktopToolsTest, CalcurseImportsEveryReminderWithItsAlarm) {
  // USER007 is the folder of user number 7, the Anna that SetUp added, so --user Anna has to lead
  // to this file.
  WriteReminders(suite / "DATA" / "USER007");
  const Outcome ics =
      Qbxsetup({"reminders", "--format", "ics", "--user", "Anna", "-o", "r.ics", "--suite", "s"});
  ASSERT_EQ(ics.exitCode, 0) << ics.err;
  const fs::path data = dir.path() / "calcurse";
  fs::create_directories(data);
  const Outcome imported = Run({"calcurse", "-D", data.string(), "-i", "r.ics"});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_NE(imported.out.find("1 app / 2 events / 1 todo / 0 skipped"), std::string::npos)
      << imported.out;
  // calcurse writes the month first, so 5 March is 03/05/2030. The appointment ends when it
  // starts, as a reminder has no length, and the exclamation mark before its text is calcurse's
  // sign for an item that notifies.
  EXPECT_EQ(ReadText(data / "apts"),
            "03/05/2030 @ 10:30 -> 03/05/2030 @ 10:30!Call the printer\n"
            "03/10/2030 [1] Stock check\n"
            "03/28/2030 [1] Pay day\n");
  EXPECT_EQ(ReadText(data / "todo"), "[0] Every sign-on [100%]\n");
}

TEST_F(DesktopToolsTest, RemindShowsAReminderOnlyInsideItsWarningDays) {
  WriteReminders(suite / "DATA" / "USER007");
  const Outcome script =
      Qbxsetup({"reminders", "--format", "remind", "--userno", "7", "-o", "r.rem", "--suite", "s"});
  ASSERT_EQ(script.exitCode, 0) << script.err;
  // The days stand on both sides of each edge. The printer, due on the 5th with 3 days' warning,
  // shows from the 2nd but not on the 1st; the stock check, due on the 10th with 2, shows on the
  // 8th but not on the 7th; pay day, with 0, shows on the 28th alone.
  const struct {
    const char* day;
    bool printer, stock, payDay;
  } cases[] = {
      {"2030-03-01", false, false, false}, {"2030-03-02", true, false, false},
      {"2030-03-05", true, false, false},  {"2030-03-07", false, false, false},
      {"2030-03-08", false, true, false},  {"2030-03-27", false, false, false},
      {"2030-03-28", false, false, true},
  };
  for (const auto& c : cases) {
    // The date argument takes the place of today, so the result does not depend on when the test
    // runs. -q keeps remind from queuing the timed reminder and waiting for it.
    const Outcome shown = Run({"remind", "-q", "r.rem", c.day});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out.find("Call the printer") != std::string::npos, c.printer) << c.day;
    EXPECT_EQ(shown.out.find("Stock check") != std::string::npos, c.stock) << c.day;
    EXPECT_EQ(shown.out.find("Pay day") != std::string::npos, c.payDay) << c.day;
    // The undated reminder shows on every day tried, with its brackets and percent sign intact
    // after remind's own substitutions.
    EXPECT_NE(shown.out.find("Every sign-on [100%]"), std::string::npos) << c.day << shown.out;
  }
}

TEST_F(DesktopToolsTest, CsvExportIsTheTransferLineInEitherCharacterSet) {
  const Outcome dos = Qbxsetup({"export", "--csv", "--suite", "s"});
  const Outcome utf8 = Qbxsetup({"export", "--csv", "--utf8", "--suite", "s"});
  ASSERT_EQ(dos.exitCode, 0) << dos.err;
  ASSERT_EQ(utf8.exitCode, 0) << utf8.err;
  // Every field in its own column, as the definition of the fixture says.
  EXPECT_NE(dos.out.find("\r\n\"Ren\x82\",\"Smith; Jones\",\"Dr\",\"Buyer\""), std::string::npos);
  // The same letter is the single byte 82 in code page 437 and the two bytes C3 A9 in UTF-8. The
  // leading CR LF shows that the name starts a line.
  EXPECT_NE(utf8.out.find("\r\n\"Ren\xC3\xA9\",\"Smith; Jones\",\"Dr\",\"Buyer\""),
            std::string::npos);
  // One line per contact and no heading line.
  EXPECT_EQ(LinesOf(utf8.out).size(), static_cast<std::size_t>(kContacts));
  // LinesOf cuts at LF only, so a line that ended in CR LF still has its CR here.
  for (const std::string& line : LinesOf(utf8.out)) EXPECT_EQ(line.back(), '\r');
}

TEST_F(DesktopToolsTest, WrongCommandLinesAndMissingBooksSayWhyInOneLine) {
  // Status 2 means the command line itself is wrong: no format, two at once, an option that
  // belongs to the other format, a user number out of range. Status 1 means it was understood but
  // names a book or user that is not there.
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"export", "--suite", "s"}, 2},
      {{"export", "--vcard", "--csv", "--suite", "s"}, 2},
      {{"export", "--vcard", "--utf8", "--suite", "s"}, 2},
      {{"export", "--vcard", "--vdir", "x", "-o", "y", "--suite", "s"}, 2},
      {{"export", "--vcard", "--home", "--suite", "s"}, 1},  // no HOMEBOOK book yet
      {{"export", "--vcard", "--book", "nowhere", "--suite", "s"}, 1},
      {{"query", "x", "--format", "csv", "--suite", "s"}, 2},
      {{"reminders", "--suite", "s"}, 2},
      {{"reminders", "--format", "ics", "--userno", "300", "--suite", "s"}, 2},
      {{"reminders", "--format", "ics", "--user", "Nobody", "--suite", "s"}, 1},
  };
  for (const auto& c : cases) {
    const Outcome o = Qbxsetup(c.args);
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(o.exitCode, c.code) << line << o.err;
    // Exactly one line on stderr and nothing on stdout, so a script that pipes the output never
    // takes an error for data.
    EXPECT_EQ(LinesOf(o.err).size(), 1u) << line << o.err;
    EXPECT_TRUE(o.out.empty()) << line;
  }
  // The refused --home export must not leave an empty book file behind.
  EXPECT_FALSE(fs::exists(suite / "DATA" / "PNAMES30.DAT"));
  for (const char* command : {"export", "query", "reminders"}) {
    const Outcome help = Qbxsetup({command, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the usage line.
    EXPECT_EQ(help.out.rfind("Usage: qbxsetup ", 0), 0u) << command;
  }
}

// The cards of a book: each card's lines of the given properties, UID left out.
std::multiset<std::string> CardLines(const std::string& cards,
                                     const std::vector<std::string>& properties) {
  // A multiset counts equal contacts separately and disregards the order of cards, so a lost
  // duplicate is noticed but a reordered file is not.
  std::multiset<std::string> found;
  std::string card;
  for (std::string line : LinesOf(cards)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const std::string& p : properties) {
      // The character after the name must be a colon or semicolon, so "N" takes N: and not NOTE:.
      // A name may include parameters, as in "TEL;TYPE=FAX". Continuation lines start with a space
      // and are not taken, so a folded value counts with its first piece.
      if (line.starts_with(p + ":") || line.starts_with(p + ";")) card += line + "|";
    }
    // exchange hands over the collected text and empties card for the next one.
    if (line == "END:VCARD") found.insert(std::exchange(card, {}));
  }
  return found;
}

TEST_F(DesktopToolsTest, AbooksAndKhardsOwnCardsComeBackAsTheSameContacts) {
  ASSERT_EQ(Qbxsetup({"export", "--vcard", "-o", "cards.vcf", "--suite", "s"}).exitCode, 0);
  const std::string ours = ReadText(dir.path() / "cards.vcf");
  // abook writes the cards it read: name, address, phones, mail.
  ASSERT_EQ(Run({"abook", "--convert", "--informat", "vcard", "--infile", "cards.vcf",
                 "--outformat", "abook", "--outfile", "cards.abook"})
                .exitCode,
            0);
  ASSERT_EQ(Run({"abook", "--convert", "--informat", "abook", "--infile", "cards.abook",
                 "--outformat", "vcard", "--outfile", "abook.vcf"})
                .exitCode,
            0);
  ASSERT_EQ(Qbxsetup({"init", "a"}).exitCode, 0);
  const Outcome fromAbook = Qbxsetup({"import", "abook.vcf", "--suite", "a"});
  ASSERT_EQ(fromAbook.exitCode, 0) << fromAbook.err;
  // Only the counts before " from " are compared; the source named after it is left out.
  EXPECT_EQ(fromAbook.out.substr(0, fromAbook.out.find(" from ")),
            std::to_string(kContacts) + " stored, 0 skipped, 0 failed, 0 damaged, 0 cut");
  const Outcome back = Qbxsetup({"export", "--vcard", "--suite", "a"});
  ASSERT_EQ(back.exitCode, 0);
  // abook keeps no title (the prefix of N): FN stands for the name.
  const std::vector<std::string> kept{"FN", "ADR;TYPE=WORK", "TEL;TYPE=WORK,VOICE", "TEL;TYPE=FAX"};
  // N is not among the kept properties because the prefix in it is lost on the way through abook.
  EXPECT_EQ(CardLines(back.out, kept), CardLines(ours, kept));

  // khard writes a contact of the vdir export as its own card.
  const fs::path vdir = dir.path() / "contacts";
  fs::create_directories(vdir);
  ASSERT_EQ(Qbxsetup({"export", "--vcard", "--vdir", vdir.string(), "--suite", "s"}).exitCode, 0);
  const Outcome shown =
      Run({"khard", "-c", KhardConfig(vdir).string(), "show", "--format", "vcard", "Zeta Trading"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  // khard prints the card to stdout, so it has to be saved before the import can read it. The
  // import goes into the new suite "k", which then holds this one contact.
  WriteText(dir.path() / "khard.vcf", shown.out);
  ASSERT_EQ(Qbxsetup({"init", "k"}).exitCode, 0);
  const Outcome fromKhard = Qbxsetup({"import", "khard.vcf", "--suite", "k"});
  ASSERT_EQ(fromKhard.exitCode, 0) << fromKhard.err << fromKhard.out;
  const Outcome ren = Qbxsetup({"export", "--vcard", "--suite", "k"});
  const std::vector<std::string> all{"FN",
                                     "N",
                                     "ORG",
                                     "TITLE",
                                     "ADR;TYPE=WORK",
                                     "TEL;TYPE=WORK,VOICE",
                                     "TEL;TYPE=FAX",
                                     "EMAIL;TYPE=INTERNET",
                                     "NOTE",
                                     "X-QUILLBOX-CODE-A",
                                     "X-QUILLBOX-CODE-C"};
  std::multiset<std::string> expected;
  for (const std::string& card : CardLines(ours, all)) {
    if (card.find("ORG:Zeta Trading") != std::string::npos) expected.insert(card);
  }
  // Without this check an empty expectation would equal an empty export, and the test would pass
  // with nothing compared.
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(CardLines(ren.out, all), expected);
}

TEST_F(DesktopToolsTest, AFolderOfDamagedCardsIsSkippedAndCounted) {
  const fs::path folder = dir.path() / "cards";
  fs::create_directories(folder);
  const std::string good = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n";
  WriteText(folder / "1-good.vcf", good);
  WriteText(folder / "2-truncated.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cut;Te");
  // A second BEGIN comes before the first card has its END. The unfinished card must not swallow
  // the good one that follows it.
  WriteText(folder / "3-no-end.vcf", "BEGIN:VCARD\r\nN:Open;Ed;;;\r\n" + good);
  // The length 10 is needed because the text holds zero bytes, at which a plain literal would
  // stop. The literal is split after \x7F since the E that follows is a hex digit and would be
  // read as part of the escape.
  WriteText(folder / "4-binary.vcf", std::string("\x7F"
                                                 "ELF\x02\x01\x00\x00\xFF\xFE",
                                                 10));
  // A name of 1,048,576 letters on one line, for the reader's limit on size.
  WriteText(folder / "5-long.vcf",
            "BEGIN:VCARD\r\nN:Long;" + std::string(1 << 20, 'x') + ";;;\r\nEND:VCARD\r\n");
  WriteText(folder / "6-nameless.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:01\r\nEND:VCARD\r\n");
  WriteText(folder / "7-empty.vcf", "");
  WriteText(folder / "notes.txt", "not a card");
  ASSERT_EQ(Qbxsetup({"init", "d"}).exitCode, 0);
  const Outcome run = Qbxsetup({"import", folder.string(), "--suite", "d"});
  // Damaged cards do not make the import fail: the good ones are stored, the rest counted, and the
  // exit status stays 0.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find(" from ")),
            "2 stored, 1 skipped, 0 failed, 5 damaged, 0 cut");
  // The message has to name the file, the card within it and the reason, so that a user can find
  // one bad card in a folder.
  EXPECT_NE(run.err.find("2-truncated.vcf: card 1, no END:VCARD"), std::string::npos) << run.err;
  const Outcome back = Qbxsetup({"export", "--vcard", "--suite", "d"});
  // The two stored cards are file 1 and the good card in file 3, which carry the same text.
  // Nothing from the cut or overlong names has got into the book.
  EXPECT_EQ(CardLines(back.out, {"N"}),
            (std::multiset<std::string>{"N:Lee;Ann;;;|", "N:Lee;Ann;;;|"}));
}

}  // namespace

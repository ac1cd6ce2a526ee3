// qbxsetup run as a child process on scratch directories; the files it
// writes are read back byte by byte here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/scramble.h"
#include "platform/testing/scratch_directory.h"

// POSIX leaves the declaration of environ to the program. RunQbxsetup walks this list to build the
// child's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// How one run of the tool ended: its exit code, or 128 plus the signal number if a signal killed
// it, and all it wrote to the two output streams.
struct Outcome {
  int exitCode;
  std::string out, err;
};

// Binary mode keeps CR LF and NUL bytes as they are. A file that cannot be opened reads as an
// empty string, not as an error.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Unsigned bytes, so that lengths and numbers above 127 in a record compare as they are stored.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::string s = ReadText(p);
  return {s.begin(), s.end()};
}

// Each test runs on a fixture object of its own, so the files of one test are not seen by the
// next.
class QbxsetupTest : public ::testing::Test {
 protected:
  // Runs qbxsetup with args in directory cwd (the scratch directory by
  // default), without any QBX_DRIVE_ mapping, so every path is on C:.
  Outcome RunQbxsetup(std::vector<std::string> args, const fs::path& cwd = {}) {
    // Files and not pipes take the output, so a child that writes much cannot block while the
    // parent waits for it. The paths must be absolute, since the child changes directory before it
    // opens them.
    const fs::path out = scratch / ".out", err = scratch / ".err";
    pid_t pid = fork();
    // The child leaves by _exit and not by exit, which would run the exit handlers and flush the
    // stream buffers it inherited from the test program. 127 is the shell's number for a command
    // that could not be started.
    if (pid == 0) {
      if (chdir((cwd.empty() ? scratch : cwd).c_str()) != 0) _exit(127);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      // Only pointers are gathered here; the strings stay in environ. 10 is the length of
      // "QBX_DRIVE_". execve finds the end of both lists by their null pointer.
      std::vector<char*> env;
      for (char** v = environ; *v; ++v) {
        if (std::strncmp(*v, "QBX_DRIVE_", 10) != 0) env.push_back(*v);
      }
      env.push_back(nullptr);
      // execve wants char* although it does not change the texts. args was passed by value, so its
      // strings can give writable pointers.
      std::vector<char*> argv{const_cast<char*>(QBXSETUP_PATH)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      // Returns only if the program could not be started, so the next line is reached on failure
      // alone.
      execve(QBXSETUP_PATH, argv.data(), env.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A crash cannot pass for one of the tool's own codes: signal 11 gives 139, while the tests
    // expect 0, 1 or 2.
    Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadText(out),
              ReadText(err)};
    // The captured output goes before the test looks at the directory, so just the files of the
    // tool and the test are left in it.
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  // The DOS form of a host path when no drive is mapped.
  static std::string Dos(const fs::path& host) {
    // For example /tmp/x/suite becomes C:\tmp\x\suite.
    std::string s = "C:" + host.string();
    for (char& c : s) {
      if (c == '/') c = '\\';
    }
    return s;
  }

  // A text field is a length byte at offset at with its characters behind it. For "Quill & Co" at
  // offset 2, b[2] is 10 and the text is bytes 3 to 12; what follows in the field is not looked
  // at.
  static std::string Text(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + static_cast<long>(at) + 1,
                       b.begin() + static_cast<long>(at) + 1 + b[at]);
  }

  // One line on stderr naming the tool, and nothing on stdout.
  static void ExpectOneLineError(const Outcome& r, const std::string& words) {
    // A search backwards from position 0 can match only at the start, so this tests for a prefix.
    // Empty words match any message, for callers that check only the form.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("qbxsetup: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(words), std::string::npos) << r.err;
  }

  // Must be declared before scratch, because members are initialized in the order of their
  // declaration and scratch takes its value from it.
  platform::testing::ScratchDirectory scratchDirectory{"qbxsetup"};
  fs::path scratch = scratchDirectory.path();
};

// The offsets follow from the field sizes: the owner at 2 has a length byte and 63 characters, so
// the data path starts at 66; each path has a length byte and 40 characters, so the next ones
// start at 107 and 148, and the colours at 189.
TEST_F(QbxsetupTest, InitWritesTheSettingsRecordAndTheDataDirectory) {
  Outcome r = RunQbxsetup({"init", "suite", "--owner", "Quill & Co"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path suite = scratch / "suite";
  EXPECT_TRUE(fs::is_directory(suite / "DATA"));
  std::vector<std::uint8_t> b = ReadBytes(suite / "GEN30.DAT");
  ASSERT_EQ(b.size(), 233u);
  EXPECT_EQ(Text(b, 2), "Quill & Co");
  EXPECT_EQ(Text(b, 66), Dos(suite) + "\\DATA");
  EXPECT_EQ(Text(b, 107), Dos(suite));
  EXPECT_EQ(Text(b, 148), Dos(suite));
  EXPECT_EQ(b[189], 1);  // blue main background
  for (int bg : {0, 5, 8, 13, 16, 21, 24, 31}) EXPECT_LT(b[189 + bg], 8) << bg;
  // Entry 0 lies under these three colours; one equal to it would be invisible on the main screen.
  for (int fg : {1, 2, 3}) EXPECT_NE(b[189 + fg], b[189]) << fg;
  EXPECT_EQ(b[221], 0);  // no sign-on
  EXPECT_EQ(b[224], 1);  // a colour display
}

TEST_F(QbxsetupTest, InitOptionsSetTheSchemeFlagsAndPaths) {
  // The parent directory is made here, while D1 is left for init to create. The run also mixes
  // both spellings of an option's value, --data=VALUE and --programs VALUE.
  fs::create_directory(scratch / "elsewhere");
  Outcome r = RunQbxsetup(
      {"init", "suite", "--mono", "--sign-on", "--data=elsewhere/D1", "--programs", "elsewhere"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::uint8_t> b = ReadBytes(scratch / "suite" / "GEN30.DAT");
  const std::uint8_t mono[8] = {0, 3, 14, 3, 0, 15, 0, 15};
  // The same eight colours repeat four times over the 32 entries: entry 13 must be mono[5], which
  // is 15.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(b[189 + i], mono[i % 8]) << i;
  EXPECT_EQ(b[221], 1);
  EXPECT_EQ(b[224], 0);
  EXPECT_EQ(Text(b, 66), Dos(scratch / "elsewhere" / "D1"));
  EXPECT_EQ(Text(b, 107), Dos(scratch / "elsewhere"));
  EXPECT_TRUE(fs::is_directory(scratch / "elsewhere" / "D1"));

  // The display byte follows the scheme unless an option says otherwise: --mono alone gave 0
  // above, and here each explicit option turns the scheme's own value round.
  ASSERT_EQ(RunQbxsetup({"init", "mono2", "--mono", "--colour-display"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(scratch / "mono2" / "GEN30.DAT")[224], 1);
  ASSERT_EQ(RunQbxsetup({"init", "blue2", "--no-colour-display"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(scratch / "blue2" / "GEN30.DAT")[224], 0);
}

TEST_F(QbxsetupTest, InitNeverOverwritesASettingsFileWithoutForce) {
  ASSERT_EQ(RunQbxsetup({"init", "suite", "--owner", "first"}).exitCode, 0);
  const fs::path file = scratch / "suite" / "GEN30.DAT";
  ExpectOneLineError(RunQbxsetup({"init", "suite", "--owner", "second"}), "--force");
  // The message alone does not prove that the file was spared, so the owner is read back.
  EXPECT_EQ(Text(ReadBytes(file), 2), "first");
  // The file is found whatever the case of its name, as the programs find it.
  fs::rename(file, scratch / "suite" / "gen30.dat");
  // On a file system that tells case apart, a look for the exact name GEN30.DAT would miss this
  // file and write a second one beside it.
  ExpectOneLineError(RunQbxsetup({"init", "suite", "--owner", "second"}), "exists");
  // The usual name is put back so that the forced run and the read after it mean the same file.
  fs::rename(scratch / "suite" / "gen30.dat", file);
  ASSERT_EQ(RunQbxsetup({"init", "suite", "--owner", "second", "--force"}).exitCode, 0);
  EXPECT_EQ(Text(ReadBytes(file), 2), "second");
}

// The limits are tried just past their end: 64 characters for an owner of at most 63. The 40
// letters of --data are too many because the full path is stored, with the drive and the scratch
// directory in front of them.
TEST_F(QbxsetupTest, RefusesWhatItCannotWriteWithOneLineAndWritesNothing) {
  ExpectOneLineError(RunQbxsetup({"init", "missing/suite"}), "does not exist");
  EXPECT_FALSE(fs::exists(scratch / "missing"));
  ExpectOneLineError(RunQbxsetup({"init", "suite", "--owner", std::string(64, 'o')}), "63");
  ExpectOneLineError(RunQbxsetup({"init", "suite", "--data", std::string(40, 'd')}),
                     "40 characters");
  // Both refusals above must come before the suite directory is made, or an empty one would be
  // left behind.
  EXPECT_FALSE(fs::exists(scratch / "suite"));
  // Without --suite the current directory is taken as the suite, and the scratch directory holds
  // no settings file.
  ExpectOneLineError(RunQbxsetup({"user", "list"}), "settings file");
  ExpectOneLineError(RunQbxsetup({"user", "list", "--suite", "nowhere"}), "does not exist");
}

// Exit code 2 is kept for a command line that is wrong in itself; a run refused for what it finds
// on disk or in a file ends with 1.
TEST_F(QbxsetupTest, UsageErrorsExitWithTwo) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"install"},
                                             {"init"},
                                             {"init", "a", "b"},
                                             {"init", "suite", "--colour"},
                                             {"init", "suite", "--data"},
                                             {"init", "suite", "--force=yes"},
                                             {"init", "suite", "-f"},
                                             {"user"},
                                             {"user", "remove", "x"},
                                             {"user", "add", "Anna"},
                                             {"user", "list", "--key", "K"},
                                             {"env"}}) {
    Outcome r = RunQbxsetup(args);
    // back() on an empty vector is undefined, so the case without arguments gets a name of its
    // own.
    SCOPED_TRACE(args.empty() ? "(none)" : args.back());
    ExpectOneLineError(r, "");
    EXPECT_EQ(r.exitCode, 2);
  }
  // Several cases name suite next to a bad option, so this shows that the arguments are checked
  // before anything is created.
  EXPECT_FALSE(fs::exists(scratch / "suite"));
}

// In the last case --help wins over the unknown option before it, and no directory x is made.
TEST_F(QbxsetupTest, EveryCommandHasHelp) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"init", "--help"},
                                             {"user", "--help"},
                                             {"user", "add", "--help"},
                                             {"user", "list", "--help"},
                                             {"env", "--help"},
                                             {"init", "x", "--bad", "--help"}}) {
    Outcome r = RunQbxsetup(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Usage: qbxsetup", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(fs::exists(scratch / "x"));
}

TEST_F(QbxsetupTest, UserAddWritesScrambledRecordsAndTheUserDirectory) {
  ASSERT_EQ(RunQbxsetup({"init", "suite"}).exitCode, 0);
  const fs::path suite = scratch / "suite";
  // Anna is added from inside the suite and Bob through --suite from outside, so both ways of
  // finding the suite are covered.
  ASSERT_EQ(RunQbxsetup({"user", "add", "Anna", "7"}, suite).exitCode, 0);
  Outcome r = RunQbxsetup({"user", "add", "Bob", "12", "--key", "K", "--suite", "suite"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The user number is padded to three digits in the directory name: 7 gives USER007.
  EXPECT_TRUE(fs::is_directory(suite / "DATA" / "USER007"));
  EXPECT_TRUE(fs::is_directory(suite / "DATA" / "USER012"));

  std::vector<std::uint8_t> b = ReadBytes(suite / "DATA" / "USER31.DAT");
  // Records are 533 bytes with nothing between them, so Anna's starts at 0 and Bob's at 533.
  ASSERT_EQ(b.size(), 2u * 533u);
  // Anna: status 0, the name under the default key word, no key text.
  EXPECT_EQ(b[0], 0);
  // The name has its length at byte 1 and room for 15 characters in bytes 2 to 16. The key text is
  // laid out the same way from byte 17, which puts the user number at byte 33.
  EXPECT_EQ(b[1], 4);
  EXPECT_EQ(std::string(b.begin() + 2, b.begin() + 6),
            common::ScrambleText("Anna", common::DefaultKeyWord(), true));
  EXPECT_EQ(b[17], 0);
  EXPECT_EQ(b[33], 7);
  // Bob under the key text K: each byte plus K plus 1.
  const std::uint8_t* bob = &b[533];
  EXPECT_EQ(bob[0], 0);
  EXPECT_EQ(bob[1], 3);
  // 66 + 75 + 1 = 142, which still fits in a byte.
  EXPECT_EQ(bob[2], 'B' + 'K' + 1);
  EXPECT_EQ(bob[17], 1);
  EXPECT_EQ(bob[18], 'K');
  EXPECT_EQ(bob[33], 12);

  Outcome list = RunQbxsetup({"user", "list"}, suite);
  EXPECT_EQ(list.exitCode, 0) << list.err;
  // Numbers are set right in three columns. Both names come out readable although they were
  // scrambled under different keys, so the list has to use each record's own key text.
  EXPECT_EQ(list.out, "  7  Anna\n 12  Bob\n");
}

TEST_F(QbxsetupTest, UserAddRefusesBadNamesNumbersAndDuplicates) {
  ASSERT_EQ(RunQbxsetup({"init", "suite"}).exitCode, 0);
  const fs::path suite = scratch / "suite";
  // The name has 16 characters, one more than its field holds.
  ExpectOneLineError(RunQbxsetup({"user", "add", "Sixteen-letters!", "1"}, suite), "15 characters");
  // One past a byte, a negative number, trailing letters, no digits at all and a number far too
  // large get the same message.
  for (const char* number : {"256", "-1", "7x", "", "1000000"}) {
    ExpectOneLineError(RunQbxsetup({"user", "add", "Anna", number}, suite), "0 to 255");
  }
  ExpectOneLineError(
      RunQbxsetup({"user", "add", "Anna", "1", "--key", std::string(16, 'k')}, suite), "key text");
  // No refused command may leave even an empty user file.
  EXPECT_FALSE(fs::exists(suite / "DATA" / "USER31.DAT"));

  // The longest name and the highest number together: exactly 15 characters and 255 are still
  // accepted.
  ASSERT_EQ(RunQbxsetup({"user", "add", "Fifteen-letters", "255"}, suite).exitCode, 0);
  // A name and a number may each occur only once, so a repeated name is refused under a new
  // number, and a repeated number under a new name.
  ExpectOneLineError(RunQbxsetup({"user", "add", "Fifteen-letters", "3"}, suite), "exists");
  ExpectOneLineError(RunQbxsetup({"user", "add", "Other", "255"}, suite), "belongs to");
  EXPECT_EQ(fs::file_size(suite / "DATA" / "USER31.DAT"), 533u);
}

TEST_F(QbxsetupTest, EnvPrintsLinesAShellCanEvaluate) {
  ASSERT_EQ(RunQbxsetup({"init", "suite"}).exitCode, 0);
  const fs::path suite = scratch / "suite";
  // Characters a shell acts on: the apostrophe would end a single-quoted text, $H would be
  // expanded and `x` would be run as a command.
  const std::string name = "O'Neil $H `x`";
  ASSERT_EQ(RunQbxsetup({"user", "add", name, "44"}, suite).exitCode, 0);
  Outcome env = RunQbxsetup({"env", name}, suite);
  ASSERT_EQ(env.exitCode, 0) << env.err;
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // shell reads it.
  std::ofstream(scratch / "env.sh") << env.out;
  // A real shell reads the lines, so their quoting is judged by what arrives in the variables. The
  // single quotes around the script stop the outer shell from expanding $QBXUSER before env.sh has
  // set it.
  const std::string cmd = "sh -c '. \"" + (scratch / "env.sh").string() +
                          "\"; printf \"%s|%s\" \"$QBXUSER\" \"$QBXUSERNO\"' > \"" +
                          (scratch / "env.out").string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(ReadText(scratch / "env.out"), name + "|44");

  // The name differs only in the case of two letters, so names must match exactly.
  ExpectOneLineError(RunQbxsetup({"env", "o'neil $H `x`"}, suite), "no user");
}

}  // namespace

// qbxsetup import into a book of its own directory: the encodings read, a
// file that is no text refused before anything is stored, and the summary
// naming a file read as code page 437.
class QbxsetupImportTest : public QbxsetupTest {
 protected:
  // The book starts as an empty directory, which lets a test show that a refused import left
  // nothing in it.
  void SetUp() override { fs::create_directory(scratch / "book"); }
  Outcome Import(const std::string& name, std::string_view bytes) {
    // write with a length stores NUL bytes too, and binary mode keeps the line ends. The stream is
    // closed before the tool runs.
    std::ofstream(scratch / name, std::ios::binary)
        .write(bytes.data(), static_cast<long>(bytes.size()));
    return RunQbxsetup({"import", name, "--book", "book"});
  }
  // The book's data file: the stored records' bytes are in it as they are.
  std::string Records() { return ReadText(scratch / "book" / "CNAMES30.DAT"); }
};

TEST_F(QbxsetupImportTest, Utf16IsReadAsItsLettersAndCodePage437IsNamed) {
  // The length is given because the text holds NUL bytes, at the first of which the constructor
  // would otherwise stop: 2 bytes of byte order mark and 11 characters of 2 bytes, low byte first,
  // make 24.
  const std::string utf16("\xFF\xFE\xDC\0b\0,\0M\0\xFC\0l\0l\0e\0r\0\r\0\n\0", 24);
  Outcome r = Import("in16.csv", utf16);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("1 stored, 0 skipped, 0 failed from in16.csv"), 0u) << r.out;
  EXPECT_EQ(r.out.find("code page 437"), std::string::npos) << r.out;
  // Records hold code page 437 behind a length byte: U+00DC becomes 9A here and U+00FC becomes 81
  // below. The literal is split because b is a hex digit and would be taken into the escape.
  EXPECT_NE(Records().find("\x02\x9a"
                           "b"),
            std::string::npos);  // the mark left out of Title
  EXPECT_NE(Records().find("\x06M\x81ller"), std::string::npos);

  r = Import("in437.csv", ",Anna\r\n,J\xc3\xbcrgen\r\n,K\x94hler\r\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("3 stored"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("read as code page 437: line 3 is not UTF-8"), std::string::npos) << r.out;
  EXPECT_NE(Records().find("\x06K\x94hler"), std::string::npos);
}

TEST_F(QbxsetupImportTest, AFileThatIsNoTextStoresNothingAndSaysWhy) {
  // A readable field follows the NUL bytes, so an import that merely skipped them would store
  // Anna. The literal is split because E is a hex digit and would be taken into the escape.
  const std::string elf(
      "\x7f"
      "ELF\x02\x01\x01\0\0\0,Anna\r\n",
      16);
  const Outcome r = Import("prog", elf);
  ExpectOneLineError(r, "prog is not a text file (a NUL byte in line 1); nothing was imported");
  EXPECT_EQ(r.exitCode, 1);
  // This also holds when the book has no data file at all, since that reads as an empty string.
  EXPECT_EQ(Records().find("Anna"), std::string::npos);
}

// --columns names the fields of the file's columns by the entry screen's
// labels; the book's field-use file is neither read nor written.
TEST_F(QbxsetupImportTest, ColumnsNameTheFieldsEachColumnGoesInto) {
  // One import and what a query must then show. home selects the Homebook fields, query is a word
  // that finds the new record, and an empty text in fields demands that the field stayed empty.
  struct Case {
    bool home;
    const char* columns;
    const char* line;
    const char* query;
    std::vector<std::pair<int, std::string>> fields;  // field number (from 1), its text
  };
  // FIRMBOOK's fields: 1 First, 2 Surname, 3 Title, 4 Position, 5 Company,
  // 6-9 Address1-4, 10 PostCode, 11 PhoneNo, 12 FaxNo, 13-15 Notes1-3,
  // 16-24 the codes A-I; HOMEBOOK's: 1 First, 2 Surname, 3 Title, 4-7
  // Address1-4, 8 PostCode, 9 HomeNo, 10 WorkNo, 11-13 Notes1-3.
  const std::vector<Case> cases{
      {false,
       "First,Surname,Company,PhoneNo",
       "Tom,Smith,Acme,01632 960001",
       "Tom",
       {{1, "Tom"}, {2, "Smith"}, {5, "Acme"}, {11, "01632 960001"}, {12, ""}}},
      {false,
       "first,,SURNAME, Phone No ,faxno",
       "Ann,Skipped,Lee,01632 960002,01632 960003",
       "Ann",
       {{1, "Ann"}, {2, "Lee"}, {11, "01632 960002"}, {12, "01632 960003"}, {3, ""}}},
      {false,
       "Surname,Address,address2,Address4,PostCode,Position,A,Notes3",
       "Kemp,1 Kiln St,Unit 2,Northwold,AB1 2CD,Buyer,VIP,late",
       "Kemp",
       {{2, "Kemp"},
        {6, "1 Kiln St"},
        {7, "Unit 2"},
        {8, ""},
        {9, "Northwold"},
        {10, "AB1 2CD"},
        {4, "Buyer"},
        {16, "VIP"},
        {15, "late"}}},
      {true,
       "HomeNo,workno,First,Surname,Notes,,Notes3",
       "01632 960004,01632 960005,Rhian,Moss,gate code,x,dog",
       "Rhian",
       {{9, "01632 960004"},
        {10, "01632 960005"},
        {1, "Rhian"},
        {2, "Moss"},
        {11, "gate code"},
        {12, ""},
        {13, "dog"}}},
  };
  int n = 0;
  // The cases share one book, so each query word belongs to one record only. Besides plain labels
  // they cover labels in other case or with blanks, an empty name that drops its column, and
  // Address or Notes without a number, which mean Address1 and Notes1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    const std::string file = "in" + std::to_string(++n) + ".csv";
    std::ofstream(scratch / file) << c.line << "\r\n";
    std::vector<std::string> args{"import", file, "--book", "book", "--columns", c.columns};
    if (c.home) args.push_back("--home");
    const Outcome r = RunQbxsetup(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("1 stored, 0 skipped, 0 failed"), 0u) << r.out;
    EXPECT_FALSE(fs::exists(scratch / "book" / (c.home ? "PFldUse.dat" : "CFldUse.dat")));

    std::vector<std::string> query{"query", c.query, "--format", "tsv", "--book", "book"};
    if (c.home) query.push_back("--home");
    const Outcome q = RunQbxsetup(query);
    ASSERT_EQ(q.exitCode, 0) << q.err;
    // The unused first element lets the field numbers, which start at 1, serve as indexes.
    std::vector<std::string> fields{""};
    std::string line = q.out.substr(0, q.out.find('\n'));
    // at is the start of a field. For "Tom", a tab and "Smith" the tab is at 3, so "Tom" is taken,
    // and ++at moves from the tab to 4. Without a further tab, substr takes the rest of the line
    // and the loop ends. Two tabs in a row give an empty field.
    for (std::size_t at = 0;; ++at) {
      const std::size_t tab = line.find('\t', at);
      fields.push_back(line.substr(at, tab - at));
      if (tab == std::string::npos) break;
      at = tab;
    }
    for (const auto& [field, text] : c.fields) {
      // Stops the test before a short line is indexed past its end.
      ASSERT_LT(static_cast<std::size_t>(field), fields.size()) << q.out;
      EXPECT_EQ(fields[field], text) << "field " << field << " of " << q.out;
    }
    // Text under an empty column name must not turn up in any field.
    EXPECT_EQ(q.out.find("Skipped"), std::string::npos) << q.out;
  }
}

TEST_F(QbxsetupImportTest, ColumnsThatNameNoFieldAreRefusedBeforeAnythingIsStored) {
  struct Case {
    bool home;
    const char* columns;
    const char* words;
  };
  // Part of a label is not enough, nor is a label that only the other book has. The repeated
  // column is found despite its different case and reported in the label's own spelling.
  const Case cases[]{
      {false, "First,Phone", "no field of Firmbook is named 'Phone'"},
      {false, "First,HomeNo", "named 'HomeNo'"},
      {true, "First,Company", "no field of Homebook is named 'Company'"},
      {false, "First,Address5", "named 'Address5'"},
      {false, "First,Surname,first", "--columns names First twice"},
      {false, ",,", "--columns names no field"},
      {false, "", "--columns names no field"},
  };
  std::ofstream(scratch / "in.csv") << "Tom,Smith,Acme\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    std::vector<std::string> args{"import", "in.csv", "--book", "book", "--columns", c.columns};
    if (c.home) args.push_back("--home");
    const Outcome r = RunQbxsetup(args);
    ExpectOneLineError(r, c.words);
    EXPECT_EQ(r.exitCode, 2);
    // Looked at after every case, so even an empty data file would be blamed on the column list
    // that caused it.
    EXPECT_TRUE(fs::is_empty(scratch / "book"));
  }
}

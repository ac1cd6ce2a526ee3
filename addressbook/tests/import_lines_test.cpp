// Import lines as tables: bytes in, the field texts of each line out, fed
// in blocks of 2048 bytes as a file is read.
#include "addressbook/import_lines.h"

#include <gtest/gtest.h>

#include "addressbook/field_use.h"
#include "addressbook/tests/book_fixture.h"

namespace book::testing {
namespace {

using namespace firmbook;

constexpr ImportEncoding kCp437 = ImportEncoding::kCp437;
constexpr ImportEncoding kUtf8 = ImportEncoding::kUtf8;

const BookDescription& D() {
  return FirmBook();
}

// Each line as "field=text" for the fields it filled, joined with "|", and
// "-" for a line with no kept character but blanks.
std::vector<std::string> Lines(std::string_view bytes, const FieldUse& use, ImportEncoding encoding,
                               std::size_t block = 2048) {
  // One place more than there are fields, because fields count from 1 and place 0 stays unused.
  std::vector<int> capacity(D().FieldCount() + 1, 0);
  for (int f = 1; f <= D().FieldCount(); ++f) capacity[f] = D().Field(f).capacity;
  ImportLines lines(FieldsByColumn(D(), use), capacity, encoding);
  std::vector<std::string> out;
  // Called once for each finished line, with the texts indexed by field number. Returning true
  // lets the reading go on.
  const ImportLines::LineSink sink = [&](const std::vector<std::string>& fields, bool keptAny) {
    std::string line;
    for (int f = 1; f <= D().FieldCount(); ++f) {
      if (fields[f].empty()) continue;
      if (!line.empty()) line += "|";
      line += std::to_string(f) + "=" + fields[f];
    }
    // An empty string differs from "-": it stands for a line that had kept characters but filled
    // no field.
    out.push_back(keptAny ? line : "-");
    return true;
  };
  // The last block may be shorter, as substr stops at the end of the bytes. Empty input feeds
  // nothing and goes straight to Finish.
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    lines.Feed(bytes.substr(at, block), sink);
  }
  // Hands over a last line that has no line end; without this call it would be lost.
  lines.Finish(sink);
  return out;
}

// Columns 1 First, 2 Surname, 3 Company (field 5), 4 PostCode (field 10,
// capacity 8).
FieldUse FourColumns() {
  return Contact({{kFirst, "1"}, {kSurname, "2"}, {kCompany, "3"}, {kPostCode, "4"}});
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(ImportLines, SplitsKeepsAndCutsAsTheFormatSays) {
  const std::string longText(300, 'x');
  // The blanks and CR LF take 2042 bytes, so the first block ends after "Ann,Ha" and the second
  // begins with "le". The field text and the column must both carry over.
  const std::string acrossBlocks =
      std::string(2040, ' ') + "\r\n" + "Ann,Hale," + std::string(40, 'k') + "," + "AB1\r\n";
  // In the toggle case the quote opens after A and closes before a, so the comma between them
  // neither splits nor stays: "Anna". In the cut case the capacity of 8 takes "AB1" and five
  // blanks, and removing blanks afterwards leaves "AB1"; in the other order the blanks would stay.
  const std::vector<LineCase> cases = {
      {"CR LF", "Ann,Hale\r\nBo,Rust\r\n", {"1=Ann|2=Hale", "1=Bo|2=Rust"}},
      {"CR alone", "Ann,Hale\rBo,Rust\r", {"1=Ann|2=Hale", "1=Bo|2=Rust"}},
      {"LF alone", "Ann,Hale\nBo,Rust\n", {"1=Ann|2=Hale", "1=Bo|2=Rust"}},
      {"LF CR is two line ends", "Ann\n\rBo\r\n", {"1=Ann", "-", "1=Bo"}},
      {"a last line without an end", "Ann,Hale\r\nBo,Rust", {"1=Ann|2=Hale", "1=Bo|2=Rust"}},
      {"an empty line gives nothing kept", "Ann\r\n\r\n,,\r\nBo\r\n", {"1=Ann", "-", "-", "1=Bo"}},
      {"a comma inside quotes does not split and is not kept",
       "\"Hale, Ann\",Rust,Kiln\r\n",
       {"1=Hale Ann|2=Rust|5=Kiln"}},
      {"a quote toggles and is not kept", "A\"n,n\"a,B\"\"o\r\n", {"1=Anna|2=Bo"}},
      {"an open quote ends with its line",
       "\"Ann,Hale\r\nBo,Rust\r\n",
       {"1=AnnHale", "1=Bo|2=Rust"}},
      {"control characters dropped",
       "A\tn\x01n,\x1bHa\x7fle\x0c\r\n",
       {"1=Ann|2=Ha\x7f"
        "le"}},
      {"BBh-D3h dropped, BAh and D4h kept", "\xba\xbb\xc4\xd3\xd4\r\n", {"1=\xba\xd4"}},
      {"trailing blanks removed, leading kept", "  Ann  , Hale \r\n", {"1=  Ann|2= Hale"}},
      {"cut to capacity as read",
       "Ann,Hale,Kiln," + longText + "\r\n",
       {"1=Ann|2=Hale|5=Kiln|10=xxxxxxxx"}},
      {"cut first, then the blanks after the cut removed", ",,,AB1     CD\r\n", {"10=AB1"}},
      {"columns no field takes dropped", "a,b,c,d,e,f,g\r\n", {"1=a|2=b|5=c|10=d"}},
      {"a line across two blocks",
       acrossBlocks,
       {"-", "1=Ann|2=Hale|5=" + std::string(40, 'k') + "|10=AB1"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(c.bytes, FourColumns(), kCp437), c.lines);
  }
}

TEST(ImportLines, AColumnGoesToTheFirstFieldThatTakesIt) {
  const FieldUse use = Contact({{kFirst, "2"}, {kSurname, "1"}, {kCompany, "2"}});
  // First and Company both ask for column 2, and First wins as the lower field number. Company
  // stays empty, and the x in column 3 has no field.
  EXPECT_EQ(Lines("Hale,Ann,x\r\n", use, kCp437), std::vector<std::string>{"1=Ann|2=Hale"});
  // Columns 1, 2 and 5 only: 3 and 4 of the line are dropped.
  const FieldUse gap = Contact({{kFirst, "1"}, {kSurname, "2"}, {kCompany, "5"}});
  EXPECT_EQ(Lines("Ann,Hale,c3,c4,Kiln\r\n", gap, kCp437),
            std::vector<std::string>{"1=Ann|2=Hale|5=Kiln"});
}

TEST(ImportLines, UnicodeFromAUtf8FileBecomesCodePage437) {
  // Conversion comes before the filter: the box character U+2500 becomes C4h, which lies in the
  // dropped range, so it vanishes and does not turn into a question mark.
  const std::vector<LineCase> cases = {
      {"letters with a form", "Jos\xc3\xa9,M\xc3\xbcller\r\n", {"1=Jos\x82|2=M\x81ller"}},
      {"a character without one becomes ?",
       "\xe2\x82\xac"
       "5,\xe6\x97\xa5\r\n",
       {"1=?5|2=?"}},
      {"a byte order mark at the start is dropped",
       "\xef\xbb\xbf"
       "Ann\r\n",
       {"1=Ann"}},
      {"a box character is read and then dropped as the format says",
       "a\xe2\x94\x80"
       "b\n",
       {"1=ab"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(c.bytes, FourColumns(), kUtf8), c.lines);
  }
  // A sequence split between two blocks.
  const std::string split = std::string(2047, 'a') + "\xc3\xa9\r\n";
  const std::vector<std::string> got = Lines(split, Contact({{kNotes1, "1"}}), kUtf8);
  ASSERT_EQ(got.size(), 1u);
  // Notes1 holds 40 characters, so the split letter lies past the cut here; this case shows that
  // the line stays whole.
  EXPECT_EQ(got[0], "13=" + std::string(40, 'a'));
  // Commas use up no capacity: 2047 of them put the split letter alone in column 2048, where its
  // converted byte 82h can be seen.
  const std::vector<std::string> tail =
      Lines(std::string(2047, ',') + "\xc3\xa9\r\n", Contact({{kFirst, "2048"}}), kUtf8);
  EXPECT_EQ(tail, std::vector<std::string>{"1=\x82"});
}

}  // namespace
}  // namespace book::testing

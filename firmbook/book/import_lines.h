// How the bytes of an import file become the field texts of records, with
// no screen and no book open: a line ends at CR, or at LF when no CR came
// right before it (an LF after a CR, like every other control character, is
// dropped). A line splits into columns at commas outside double quotes; a
// double quote switches between outside and inside quotes and is not kept.
// Kept are only the characters 20h-BAh and D4h-FFh other than the double
// quote and the comma. Column n fills the field that the field use gives
// it, cut to that field's capacity as it is read (a column is never
// gathered beyond that, however long its line), and its trailing blanks are
// removed; columns no field takes are dropped as they are read.
//
// A file that is valid UTF-8 and not plain ASCII is read as its characters
// turned into code page 437 ("?" for one without a form); any other file as
// code page 437 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace book {

// Tells, from the bytes of a whole file fed in order, whether it is valid
// UTF-8 that holds a character above 127.
class Utf8Check {
 public:
  void Feed(std::string_view bytes);
  // After the last block: a sequence cut at the end makes the file invalid.
  bool ValidNonAscii() const { return valid_ && pending_ == 0 && nonAscii_; }
  // Invalid already: nothing that follows can make it valid.
  bool Invalid() const { return !valid_; }

 private:
  bool valid_ = true;
  bool nonAscii_ = false;
  int pending_ = 0;  // continuation bytes still expected
  int length_ = 0;   // of the sequence being read
  char32_t code_ = 0;
};

// Turns UTF-8 into code page 437 block by block; a sequence split between
// two blocks is finished with the next. A byte order mark at the very start
// is dropped; a malformed sequence becomes "?".
class Utf8ToCp437 {
 public:
  // Appends the code page 437 form of bytes to out.
  void Convert(std::string_view bytes, std::string& out);

 private:
  void Emit(char32_t c, std::string& out);
  int pending_ = 0;
  int length_ = 0;
  char32_t code_ = 0;
  bool first_ = true;
};

class ImportLines {
 public:
  // A line's field texts, index = field number (index 0 unused, empty
  // texts for fields the line did not fill), and whether the line held any
  // kept character other than a blank. Returns false to stop the import.
  using LineSink = std::function<bool(const std::vector<std::string>& fields, bool keptAny)>;

  // fieldsByColumn as FieldsByColumn gives it; capacityOfField[f] is field
  // f's capacity (index 0 unused). fromUtf8: the file is read as UTF-8.
  ImportLines(std::vector<int> fieldsByColumn, std::vector<int> capacityOfField, bool fromUtf8);

  // Examines bytes in order, giving sink every line that ends among them.
  // False as soon as sink asked to stop (the rest of bytes is not looked at).
  bool Feed(std::string_view bytes, const LineSink& sink);
  // The end of the file: a last line without a line end is given too.
  bool Finish(const LineSink& sink);

 private:
  void Byte(std::uint8_t c);
  void EndColumn();
  bool EndLine(const LineSink& sink);
  void StartColumn();

  std::vector<int> fieldsByColumn_;
  std::vector<int> capacity_;
  bool fromUtf8_;
  Utf8ToCp437 decoder_;
  std::string decoded_;
  std::vector<std::string> texts_;
  std::size_t column_ = 1;
  int target_ = 0;  // the field the current column fills, 0 for none
  bool inQuotes_ = false;
  bool afterCr_ = false;
  bool keptAny_ = false;
  bool lineStarted_ = false;  // some byte of the line was read
};

}  // namespace book

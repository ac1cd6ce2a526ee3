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
// The bytes are first turned into code page 437 by the file's encoding
// (import_encoding.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/import_encoding.h"

namespace book {

class ImportLines {
 public:
  // A line's field texts, index = field number (index 0 unused, empty
  // texts for fields the line did not fill), and whether the line held any
  // kept character other than a blank. Returns false to stop the import.
  using LineSink = std::function<bool(const std::vector<std::string>& fields, bool keptAny)>;

  // fieldsByColumn as FieldsByColumn gives it; capacityOfField[f] is field
  // f's capacity (index 0 unused); encoding: the file's, as its check found.
  ImportLines(std::vector<int> fieldsByColumn, std::vector<int> capacityOfField,
              ImportEncoding encoding);

  // Examines bytes in order, giving sink every line that ends among them.
  // False as soon as sink asked to stop (the rest of bytes is not looked at).
  bool Feed(std::string_view bytes, const LineSink& sink);
  // The number of the line being read (1 for the first), or after a line
  // given to sink, of the next one.
  std::int32_t LineNumber() const { return line_; }
  // The end of the file: a last line without a line end is given too.
  bool Finish(const LineSink& sink);

 private:
  void Byte(std::uint8_t c);
  void EndColumn();
  bool EndLine(const LineSink& sink);
  void StartColumn();
  bool Lines(std::string_view cp437, const LineSink& sink);

  std::vector<int> fieldsByColumn_;
  std::vector<int> capacity_;
  ImportDecoder decoder_;
  std::string decoded_;
  std::vector<std::string> texts_;
  std::size_t column_ = 1;
  int target_ = 0;  // the field the current column fills, 0 for none
  bool inQuotes_ = false;
  bool afterCr_ = false;
  bool keptAny_ = false;
  bool lineStarted_ = false;  // some byte of the line was read
  std::int32_t line_ = 1;
};

}  // namespace book

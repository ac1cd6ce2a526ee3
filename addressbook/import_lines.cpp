/*
 * Splits decoded text into lines and columns, holding the field texts of one line at a time. Feed
 * and Finish pass the decoder's output to Lines, which sends line ends to EndLine and other bytes
 * to Byte. The parsing state lives in members, so a line may span blocks.
 */
#include "addressbook/import_lines.h"

namespace book {

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

bool Kept(std::uint8_t c) {
  return ((c >= 0x20 && c <= 0xBA) || c >= 0xD4) && c != '"' && c != ',';
}

}  // namespace

ImportLines::ImportLines(std::vector<int> fieldsByColumn, std::vector<int> capacityOfField,
                         ImportEncoding encoding)
    : fieldsByColumn_(std::move(fieldsByColumn)),
      capacity_(std::move(capacityOfField)),
      decoder_(encoding),
      texts_(capacity_.size()) {
  StartColumn();
}

void ImportLines::StartColumn() {
  target_ = column_ < fieldsByColumn_.size() ? fieldsByColumn_[column_] : 0;
}

void ImportLines::EndColumn() {
  // Blanks go after the cut to capacity: "ABC  DEF" in a field of 5 is read as "ABC  " and ends as
  // "ABC".
  if (target_ != 0) {
    std::string& t = texts_[target_];
    while (!t.empty() && t.back() == ' ') t.pop_back();
  }
  ++column_;
  StartColumn();
}

bool ImportLines::EndLine(const LineSink& sink) {
  EndColumn();
  const bool goOn = sink(texts_, keptAny_);
  ++line_;
  for (std::string& t : texts_) t.clear();
  column_ = 1;
  StartColumn();
  // A quote left open ends with its line and cannot hide the commas of the next.
  inQuotes_ = false;
  keptAny_ = false;
  lineStarted_ = false;
  return goOn;
}

void ImportLines::Byte(std::uint8_t c) {
  lineStarted_ = true;
  if (c == '"') {
    inQuotes_ = !inQuotes_;
  } else if (c == ',') {
    // Inside quotes the comma is dropped but splits nothing: "Smith, John" becomes Smith John.
    if (!inQuotes_) EndColumn();
  } else if (Kept(c)) {
    if (c != ' ') keptAny_ = true;
    if (target_ != 0) {
      std::string& t = texts_[target_];
      if (static_cast<int>(t.size()) < capacity_[target_]) t += static_cast<char>(c);
    }
  }
}

bool ImportLines::Feed(std::string_view bytes, const LineSink& sink) {
  decoded_.clear();
  decoder_.Convert(bytes, decoded_);
  return Lines(decoded_, sink);
}

bool ImportLines::Lines(std::string_view cp437, const LineSink& sink) {
  for (char ch : cp437) {
    const auto c = static_cast<std::uint8_t>(ch);
    const bool afterCr = afterCr_;
    afterCr_ = c == kCr;
    if (c == kLf && afterCr) continue;
    if (c == kCr || c == kLf) {
      if (!EndLine(sink)) return false;
    } else {
      Byte(c);
    }
  }
  return true;
}

bool ImportLines::Finish(const LineSink& sink) {
  decoded_.clear();
  decoder_.Finish(decoded_);
  if (!Lines(decoded_, sink)) return false;
  // After a final CR LF no line has been started, so no empty extra line is given.
  if (!lineStarted_) return true;
  return EndLine(sink);
}

}  // namespace book

/*
 * Cuts import bytes into lines and columns, and recognises and converts UTF-8. Utf8Check and
 * Utf8ToCp437 decode alike: LeadLength opens a sequence, each following byte adds six bits, and
 * ValidCode judges the result. ImportLines gathers the text of mapped columns until a line end
 * passes it to the sink. All three keep their state in members, so a sequence, a CR LF pair or a
 * line may be split between two calls.
 */
#include "firmbook/book/import_lines.h"

#include "platform/cp437.h"

namespace book {

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr char32_t kByteOrderMark = 0xFEFF;

bool Kept(std::uint8_t c) {
  return ((c >= 0x20 && c <= 0xBA) || c >= 0xD4) && c != '"' && c != ',';
}

// The lead byte's sequence length (0 for a byte that cannot lead) and its
// payload bits.
int LeadLength(std::uint8_t b, char32_t& bits) {
  if (b < 0x80) {
    bits = b;
    return 1;
  }
  // 0xC0 and 0xC1 could only begin overlong forms; refusing them here is why ValidCode needs no
  // test for length 2.
  if (b >= 0xC2 && b <= 0xDF) {
    bits = b & 0x1F;
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF) {
    bits = b & 0x0F;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    bits = b & 0x07;
    return 4;
  }
  return 0;
}

// A finished sequence of length n stands for c exactly when it is the
// shortest form and c is a character.
bool ValidCode(char32_t c, int n) {
  // The bytes E0 80 AF give 0x2F, which is below 0x800 and so refused as overlong; the second
  // range is the surrogates.
  if (n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) return false;
  if (n == 4 && (c < 0x10000 || c > 0x10FFFF)) return false;
  return true;
}

}  // namespace

void Utf8Check::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    if (!valid_) return;
    const auto b = static_cast<std::uint8_t>(ch);
    if (pending_ > 0) {
      if ((b & 0xC0) != 0x80) {
        valid_ = false;
        return;
      }
      // For C3 A9 the lead leaves 0x03, and 0x03 shifted by six with 0x29 added gives 0xE9.
      code_ = (code_ << 6) | (b & 0x3F);
      if (--pending_ == 0 && !ValidCode(code_, length_)) valid_ = false;
      continue;
    }
    length_ = LeadLength(b, code_);
    if (length_ == 0) {
      valid_ = false;
      return;
    }
    if (length_ > 1) nonAscii_ = true;
    pending_ = length_ - 1;
  }
}

void Utf8ToCp437::Emit(char32_t c, std::string& out) {
  const bool first = first_;
  // Cleared by whatever comes first, so a byte order mark is dropped only at the very start.
  first_ = false;
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  if (first && c == kByteOrderMark) return;
  std::uint8_t b = 0;
  out += platform::UnicodeToCp437(c, b) ? static_cast<char>(b) : '?';
}

void Utf8ToCp437::Convert(std::string_view bytes, std::string& out) {
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (pending_ > 0) {
      if ((b & 0xC0) == 0x80) {
        code_ = (code_ << 6) | (b & 0x3F);
        if (--pending_ == 0) Emit(ValidCode(code_, length_) ? code_ : U'?', out);
        continue;
      }
      // A sequence cut short: "?" for it, and b starts afresh.
      pending_ = 0;
      Emit(U'?', out);
    }
    length_ = LeadLength(b, code_);
    if (length_ == 0) {
      Emit(U'?', out);
    } else if (length_ == 1) {
      Emit(code_, out);
    } else {
      pending_ = length_ - 1;
    }
  }
}

ImportLines::ImportLines(std::vector<int> fieldsByColumn, std::vector<int> capacityOfField,
                         bool fromUtf8)
    : fieldsByColumn_(std::move(fieldsByColumn)),
      capacity_(std::move(capacityOfField)),
      fromUtf8_(fromUtf8),
      texts_(capacity_.size()) {
  StartColumn();
}

void ImportLines::StartColumn() {
  // Columns past the table or without a field get target 0: they are still counted, but their text
  // is not kept.
  target_ = column_ < fieldsByColumn_.size() ? fieldsByColumn_[column_] : 0;
}

void ImportLines::EndColumn() {
  if (target_ != 0) {
    std::string& t = texts_[target_];
    while (!t.empty() && t.back() == ' ') t.pop_back();
  }
  ++column_;
  StartColumn();
}

bool ImportLines::EndLine(const LineSink& sink) {
  // No comma follows the last column, so it is closed here before the sink sees the texts.
  EndColumn();
  const bool goOn = sink(texts_, keptAny_);
  for (std::string& t : texts_) t.clear();
  column_ = 1;
  StartColumn();
  // Feed ends a line even inside quotes, so an unclosed quote cannot reach into the next line.
  inQuotes_ = false;
  keptAny_ = false;
  lineStarted_ = false;
  return goOn;
}

void ImportLines::Byte(std::uint8_t c) {
  lineStarted_ = true;
  if (c == '"') {
    // Quotes only switch the state and are not stored; a doubled quote switches twice and leaves
    // no character.
    inQuotes_ = !inQuotes_;
  } else if (c == ',') {
    if (!inQuotes_) EndColumn();
  } else if (Kept(c)) {
    if (c != ' ') keptAny_ = true;
    if (target_ != 0) {
      std::string& t = texts_[target_];
      // Bytes beyond the field's capacity are dropped. Spaces count towards it, as trailing ones
      // are trimmed only in EndColumn.
      if (static_cast<int>(t.size()) < capacity_[target_]) t += static_cast<char>(c);
    }
  }
}

bool ImportLines::Feed(std::string_view bytes, const LineSink& sink) {
  if (fromUtf8_) {
    decoded_.clear();
    decoder_.Convert(bytes, decoded_);
    bytes = decoded_;
  }
  for (char ch : bytes) {
    const auto c = static_cast<std::uint8_t>(ch);
    const bool afterCr = afterCr_;
    afterCr_ = c == kCr;
    // CR LF ends one line, not two; the CR may have been the last byte of the previous block.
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
  // A file that closes with a line end gives no extra empty line.
  if (!lineStarted_) return true;
  return EndLine(sink);
}

}  // namespace book

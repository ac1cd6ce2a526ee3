/*
 * Finds an import file's encoding in one pass and turns its bytes into code page 437 in another.
 * The checker runs the UTF-8 test and the line count side by side on each byte, until a UTF-16
 * mark in the first two bytes switches it to 16-bit units. The decoder is given the encoding and
 * keeps what is left of a character between pieces, so Finish must follow the last Convert. Both
 * build UTF-8 sequences with the same helpers and so agree on which are malformed.
 */
#include "addressbook/import_encoding.h"

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace book {

namespace {

constexpr std::uint32_t kCr = 0x0D;
constexpr std::uint32_t kLf = 0x0A;
constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The payload bits of a lead byte of a sequence of length n.
char32_t LeadBits(std::uint8_t b, int n) {
  // A single byte keeps all its bits, since 0x7F >> 1 would drop bit 6 of a letter. For n = 2 the
  // mask is 0x1F: C3 gives 3, and with A9 after it (3 << 6) | 0x29 = 0xE9.
  return n == 1 ? b : b & (0x7F >> n);
}

// A finished sequence of length n stands for c exactly when it is the
// shortest form and c is a character.
bool ValidCode(char32_t c, int n) {
  // E0 80 80 comes out as 0, below 0x800, and ED A0 80 as 0xD800, a surrogate half; both have
  // well-formed continuation bytes, so only the finished value gives them away.
  if (n == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) return false;
  if (n == 4 && (c < 0x10000 || c > 0x10FFFF)) return false;
  return true;
}

bool HighSurrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool LowSurrogate(char32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

// CR LF adds one line, at the CR; LF CR adds two. afterCr_ is a member so that a pair split
// between two pieces still counts once.
void ImportTextCheck::LineByte(std::uint32_t unit) {
  if (unit == 0 && nulLine_ == 0) nulLine_ = line_;
  const bool afterCr = afterCr_;
  afterCr_ = unit == kCr;
  if (unit == kCr || (unit == kLf && !afterCr)) ++line_;
}

void ImportTextCheck::Utf8Byte(std::uint8_t b) {
  if (!utf8Valid_) return;
  bool valid = true;
  if (pending_ > 0) {
    if ((b & 0xC0) == 0x80) {
      code_ = (code_ << 6) | (b & 0x3F);
      if (--pending_ == 0) valid = ValidCode(code_, length_);
    } else {
      valid = false;
    }
  } else {
    length_ = platform::Utf8Length(b);
    valid = length_ != 0;
    if (valid) {
      code_ = LeadBits(b, length_);
      pending_ = length_ - 1;
      if (length_ > 1) nonAscii_ = true;
    }
  }
  if (!valid) {
    // line_ still names the line this byte is in, because Feed calls LineByte afterwards: a
    // sequence cut short by a CR is charged to the line that CR ends.
    utf8Valid_ = false;
    firstNonUtf8Line_ = line_;
  }
}

// Only whole units reach LineByte, so the 00 half of a plain letter such as 41 00 is not taken for
// a NUL.
void ImportTextCheck::Utf16Byte(std::uint8_t b) {
  if (half_ < 0) {
    half_ = b;
    return;
  }
  const auto h = static_cast<std::uint32_t>(half_);
  half_ = -1;
  LineByte(bigEndian_ ? (h << 8) | b : (std::uint32_t(b) << 8) | h);
}

void ImportTextCheck::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    const std::uint64_t at = seen_++;
    if (at == 0) first_ = b;
    if (at == 1 && ((first_ == 0xFF && b == 0xFE) || (first_ == 0xFE && b == 0xFF))) {
      // The mark: what was made of its first byte is forgotten.
      const bool bigEndian = first_ == 0xFE;
      *this = ImportTextCheck();
      // The reset put seen_ back to 0; left there, the next byte would count as the file's first
      // and could begin another mark.
      seen_ = 2;
      utf16_ = true;
      bigEndian_ = bigEndian;
      continue;
    }
    if (utf16_) {
      Utf16Byte(b);
      continue;
    }
    Utf8Byte(b);
    LineByte(b);
  }
}

ImportText ImportTextCheck::Result() const {
  ImportText t;
  t.nulLine = nulLine_;
  if (utf16_) {
    t.encoding = bigEndian_ ? ImportEncoding::kUtf16Be : ImportEncoding::kUtf16Le;
  } else if (!utf8Valid_ || pending_ > 0) {
    t.encoding = ImportEncoding::kCp437;
    // With utf8Valid_ still true, the fault is a sequence cut by the end of the file, which lies
    // in the last line.
    t.firstNonUtf8Line = utf8Valid_ ? line_ : firstNonUtf8Line_;
  } else {
    t.encoding = nonAscii_ ? ImportEncoding::kUtf8 : ImportEncoding::kAscii;
  }
  return t;
}

void ImportDecoder::Emit(char32_t c, std::string& out) {
  // Any character clears first_, so U+FEFF further on is not dropped but looked up like the rest.
  const bool first = first_;
  first_ = false;
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  if (first && c == kByteOrderMark) return;
  std::uint8_t b = 0;
  out += platform::UnicodeToCp437(c, b) ? static_cast<char>(b) : '?';
}

void ImportDecoder::Utf8(std::uint8_t b, std::string& out) {
  if (pending_ > 0) {
    if ((b & 0xC0) == 0x80) {
      code_ = (code_ << 6) | (b & 0x3F);
      // ED A0 80 is complete but no character and gives one "?"; C3 41 is cut short and gives
      // "?A".
      if (--pending_ == 0) Emit(ValidCode(code_, length_) ? code_ : U'?', out);
      return;
    }
    // A sequence cut short: "?" for it, and b starts afresh.
    pending_ = 0;
    Emit(U'?', out);
  }
  length_ = platform::Utf8Length(b);
  if (length_ == 0) {
    Emit(U'?', out);
  } else if (length_ == 1) {
    Emit(b, out);
  } else {
    code_ = LeadBits(b, length_);
    pending_ = length_ - 1;
  }
}

void ImportDecoder::Utf16(std::uint8_t b, std::string& out) {
  if (half_ < 0) {
    half_ = b;
    return;
  }
  const auto h = static_cast<char32_t>(half_);
  half_ = -1;
  const char32_t unit =
      encoding_ == ImportEncoding::kUtf16Be ? (h << 8) | b : (char32_t(b) << 8) | h;
  if (LowSurrogate(unit) && highSurrogate_ != 0) {
    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    Emit(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00), out);
    highSurrogate_ = 0;
    return;
  }
  if (highSurrogate_ != 0) Emit(U'?', out);  // a high half without its low one
  highSurrogate_ = 0;
  if (HighSurrogate(unit)) {
    highSurrogate_ = unit;
  } else {
    Emit(LowSurrogate(unit) ? U'?' : unit, out);
  }
}

void ImportDecoder::Cp437(std::uint8_t b, std::string& out) {
  // The first bytes are held in bom_ while they match the mark. With EF BB 41 the 41 breaks the
  // match and all three go out, so b must be in bom_ before the test.
  if (seen_ <= kUtf8Mark.size()) {
    bom_ += static_cast<char>(b);
    if (kUtf8Mark.substr(0, bom_.size()) != bom_) {
      out += bom_;
      bom_.clear();
      seen_ = kUtf8Mark.size() + 1;  // the start is over
    } else if (bom_.size() == kUtf8Mark.size()) {
      bom_.clear();
    }
    return;
  }
  out += static_cast<char>(b);
}

void ImportDecoder::Convert(std::string_view bytes, std::string& out) {
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    ++seen_;
    switch (encoding_) {
      case ImportEncoding::kAscii:
      case ImportEncoding::kUtf8:
        Utf8(b, out);
        break;
      case ImportEncoding::kUtf16Le:
      case ImportEncoding::kUtf16Be:
        Utf16(b, out);
        break;
      case ImportEncoding::kCp437:
        Cp437(b, out);
        break;
    }
  }
}

void ImportDecoder::Finish(std::string& out) {
  if (pending_ > 0 || half_ >= 0 || highSurrogate_ != 0) Emit(U'?', out);
  pending_ = 0;
  half_ = -1;
  highSurrogate_ = 0;
  // A file that ends after EF or EF BB never completed the mark, so the held bytes are text after
  // all.
  out += bom_;
  bom_.clear();
}

std::string EncodingNote(const ImportText& text) {
  if (text.encoding != ImportEncoding::kCp437) return "";
  return "read as code page 437: line " + std::to_string(text.firstNonUtf8Line) + " is not UTF-8";
}

}  // namespace book

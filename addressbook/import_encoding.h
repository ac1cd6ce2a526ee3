// How the bytes of an import file are read as text. The file is looked at
// whole before any line is stored:
// - a byte order mark FF FE or FE FF at the start makes it UTF-16 (little
//   or big end first);
// - otherwise a NUL byte (a UTF-16 NUL character) says it is no text file
//   at all: such a file is refused, nothing of it is stored;
// - valid UTF-8 with a character above 127 (its byte order mark counts) is
//   UTF-8; plain ASCII is ASCII; anything else is code page 437 bytes, and
//   the first line that is not UTF-8 is named, so that what may have been
//   meant as UTF-8 is not damaged without a word.
// Line numbers count line ends as the import does: CR, or LF without a CR
// right before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace book {

enum class ImportEncoding { kAscii, kUtf8, kUtf16Le, kUtf16Be, kCp437 };

// What the whole file was found to be.
struct ImportText {
  ImportEncoding encoding = ImportEncoding::kAscii;
  std::int32_t firstNonUtf8Line = 0;  // kCp437: the first line that is not UTF-8
  std::int32_t nulLine = 0;           // not 0: no text file; the first line with a NUL
};

// Tells ImportText from the bytes of a whole file fed in order, in pieces
// of any size.
class ImportTextCheck {
 public:
  void Feed(std::string_view bytes);
  // After the last piece: a UTF-8 sequence cut at the end is not UTF-8.
  ImportText Result() const;

 private:
  void Utf8Byte(std::uint8_t b);
  void LineByte(std::uint32_t unit);
  void Utf16Byte(std::uint8_t b);

  std::uint64_t seen_ = 0;  // bytes fed so far
  std::uint8_t first_ = 0;  // the first byte, until the second decides
  bool utf16_ = false;
  bool bigEndian_ = false;
  int half_ = -1;  // UTF-16: the first byte of a unit, -1 for none
  std::int32_t line_ = 1;
  bool afterCr_ = false;
  bool utf8Valid_ = true;
  bool nonAscii_ = false;
  int pending_ = 0;  // UTF-8 continuation bytes still expected
  int length_ = 0;   // of the sequence being read
  char32_t code_ = 0;
  std::int32_t firstNonUtf8Line_ = 0;
  std::int32_t nulLine_ = 0;
};

// Turns the bytes of a file of a known encoding into code page 437, piece
// by piece; a character split between two pieces is finished with the next.
// A byte order mark at the very start is dropped (for code page 437 the
// UTF-8 one). A character without a code page 437 form, and a malformed
// sequence, becomes "?".
class ImportDecoder {
 public:
  explicit ImportDecoder(ImportEncoding encoding) : encoding_(encoding) {}
  // Appends the code page 437 form of bytes to out.
  void Convert(std::string_view bytes, std::string& out);
  // The end of the file: what is left of a cut sequence becomes "?".
  void Finish(std::string& out);

 private:
  void Emit(char32_t c, std::string& out);
  void Utf8(std::uint8_t b, std::string& out);
  void Utf16(std::uint8_t b, std::string& out);
  void Cp437(std::uint8_t b, std::string& out);

  ImportEncoding encoding_;
  std::uint64_t seen_ = 0;
  bool first_ = true;  // no character emitted yet
  int pending_ = 0;
  int length_ = 0;
  char32_t code_ = 0;
  int half_ = -1;
  char32_t highSurrogate_ = 0;
  std::string bom_;  // code page 437: the bytes that may be a UTF-8 mark
};

// The words for how the file was read, "" for ASCII or UTF-8: for example
// "read as code page 437: line 3 is not UTF-8".
std::string EncodingNote(const ImportText& text);

}  // namespace book

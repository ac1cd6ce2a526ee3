// How an import file's bytes are read as text: the check over the whole
// file, and the decoding into code page 437, fed in pieces as a file is
// read.
#include "addressbook/import_encoding.h"

#include <gtest/gtest.h>

namespace book {
namespace {

// The piece size must be at least 1, or the loop would not advance. The last piece may be shorter,
// as substr stops at the end.
ImportText Check(std::string_view bytes, std::size_t piece) {
  ImportTextCheck check;
  for (std::size_t at = 0; at < bytes.size(); at += piece) check.Feed(bytes.substr(at, piece));
  return check.Result();
}

// Convert appends to out and may hold back bytes that are not yet decided. Finish has to follow
// the last piece to settle them: "a\xc3" becomes "a?" only then.
std::string Decode(ImportEncoding e, std::string_view bytes, std::size_t piece) {
  ImportDecoder decoder(e);
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    decoder.Convert(bytes.substr(at, piece), out);
  decoder.Finish(out);
  return out;
}

// UTF-16 of an ASCII-and-Latin text, with its mark.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  // The mark is written in the same byte order as the text: FE FF for big end first, FF FE for
  // little.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // Works on 16-bit units, so a lone surrogate half passes through as it stands, which the
  // decoder's cases need.
  for (char16_t u : text) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

using E = ImportEncoding;

TEST(ImportText, TellsTheEncodingAndTheLineThatIsNotUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    E encoding;
    // Lines count from 1, and 0 means that there is no such line.
    std::int32_t firstNonUtf8Line, nulLine;
  };
  const Case cases[] = {
      {"plain ASCII", "Ann,Hale\r\n", E::kAscii, 0, 0},
      {"UTF-8 letters", "Jos\xc3\xa9\r\n", E::kUtf8, 0, 0},
      {"a UTF-8 mark on ASCII",
       "\xef\xbb\xbf"
       "Ann\r\n",
       E::kUtf8, 0, 0},
      {"one bad byte in line 4", "a\r\nM\xc3\xbcller\nb\r\nX\x81y\r\nM\xc3\xbc\r\n", E::kCp437, 4,
       0},
      {"an overlong form", "\xc0\xaf", E::kCp437, 1, 0},
      {"a surrogate", "a\n\xed\xa0\x80", E::kCp437, 2, 0},
      {"a sequence cut by a line end", "a\r\nJos\xc3\r\n", E::kCp437, 2, 0},
      {"a sequence cut at the end", "a\r\nJos\xc3", E::kCp437, 2, 0},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", E::kCp437, 1, 0},
      {"four bytes", "\xf0\x9f\x98\x80", E::kUtf8, 0, 0},
      {"LF after CR is one line end", "a\r\n\r\nb\n\n\x81", E::kCp437, 5, 0},
      {"a NUL byte", std::string("a\r\nb\r\nc\0d\r\n", 10), E::kAscii, 0, 3},
      {"UTF-16 without a mark is no text", std::string("A\0n\0n\0", 6), E::kAscii, 0, 1},
      {"UTF-16, little end first", Utf16(u"M\u00fcller\r\nAnn", false), E::kUtf16Le, 0, 0},
      {"UTF-16, big end first", Utf16(u"M\u00fcller", true), E::kUtf16Be, 0, 0},
      {"UTF-16 with a NUL in line 2", Utf16(std::u16string(u"a\r\nb\0", 5), false), E::kUtf16Le, 0,
       2},
  };
  for (const Case& c : cases) {
    // Single bytes split every sequence, mark and CR LF pair between calls; 2048 hands over each
    // case whole. Both must give the same answer.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2048}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const ImportText t = Check(c.bytes, piece);
      EXPECT_EQ(t.encoding, c.encoding);
      EXPECT_EQ(t.firstNonUtf8Line, c.firstNonUtf8Line);
      EXPECT_EQ(t.nulLine, c.nulLine);
    }
  }
}

TEST(ImportDecoder, TurnsEachEncodingIntoCodePage437) {
  struct Case {
    const char* name;
    E encoding;
    std::string bytes, cp437;
  };
  // In the surrogate case the pair gives one "?" and each lone half another, so pair, a, half, b,
  // half reads "?a?b?". For code page 437 the first bytes must be held until it is clear whether
  // they form a mark: EF BB followed by X is let through unchanged.
  const Case cases[] = {
      {"UTF-8 letters", E::kUtf8, "M\xc3\xbcller \xc3\x9c", "M\x81ller \x9a"},
      {"UTF-8: its mark dropped, no form gives ?", E::kUtf8, "\xef\xbb\xbf\xe2\x82\xac\xe6\x97\xa5",
       "??"},
      {"UTF-8 cut at the end", E::kUtf8, "a\xc3", "a?"},
      {"UTF-16 LE: mark dropped", E::kUtf16Le, Utf16(u"M\u00fcller\r\n\u00dc", false),
       "M\x81ller\r\n\x9a"},
      {"UTF-16 BE", E::kUtf16Be, Utf16(u"Jos\u00e9", true), "Jos\x82"},
      {"UTF-16 pair beyond the plane, lone halves", E::kUtf16Le,
       Utf16(u"\U0001F600a\xD800"
             u"b\xDC00",
             false),
       "?a?b?"},
      {"UTF-16 odd last byte", E::kUtf16Le, Utf16(u"ab", false) + "c", "ab?"},
      {"code page 437 as it is", E::kCp437, "M\x81ller\xc3", "M\x81ller\xc3"},
      {"code page 437: a UTF-8 mark dropped", E::kCp437, "\xef\xbb\xbfX\x81", "X\x81"},
      {"code page 437: a start that is no mark kept", E::kCp437, "\xef\xbbX", "\xef\xbbX"},
      {"code page 437: a short file", E::kCp437, "\xef", "\xef"},
  };
  for (const Case& c : cases) {
    // Pieces of 3 take in a whole UTF-8 mark at once but cut UTF-16 units in the middle.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{2048}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(Decode(c.encoding, c.bytes, piece), c.cp437);
    }
  }
}

TEST(ImportText, OnlyCodePage437GetsANote) {
  // The 7 is the first line that is not UTF-8, and the note passes it on so the user can find it.
  EXPECT_EQ(EncodingNote({E::kCp437, 7, 0}), "read as code page 437: line 7 is not UTF-8");
  for (E e : {E::kAscii, E::kUtf8, E::kUtf16Le, E::kUtf16Be})
    EXPECT_EQ(EncodingNote({e, 0, 0}), "");
}

}  // namespace
}  // namespace book

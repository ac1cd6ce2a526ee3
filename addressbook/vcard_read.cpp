/*
 * Parses vCard text in one forward pass and hands each card, or the reason it is damaged, to the
 * caller's functions. ReadCards looks for BEGIN lines and ReadCardBody reads on from there; both
 * move the same Lines cursor, so where one stops the other continues. For each property the body
 * reader joins the physical lines, splits off the head with ReadHead, decodes quoted-printable and
 * converts the charset, in that order. Values are stored with their escapes, and CardText or
 * CardComponents must be applied later, by the caller who knows whether a value is structured.
 */
#include "addressbook/vcard_read.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace book {

namespace {

// Changes ASCII letters only and does not depend on the locale, so UTF-8 bytes pass through
// untouched.
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The text's physical lines, each without its line end.
class Lines {
 public:
  // Keeps a view, as do the lines handed out: the text must outlive them all.
  explicit Lines(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  std::string_view Peek() const {
    std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) end = text_.size();
    return text_.substr(pos_, end - pos_);
  }
  std::string_view Next() {
    const std::string_view line = Peek();
    // Takes CR LF as one line end, and a lone CR or LF as one too. While AtEnd is false this moves
    // at least one byte, which is what ends the loops built on it.
    pos_ += line.size();
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// windows-1252's characters for 80h-9Fh (0 where it has none).
constexpr std::array<char16_t, 32> kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

enum class Charset { kUtf8, kLatin1, kWindows1252, kCp437 };

// No CHARSET counts as UTF-8, and ASCII is a subset of it. An unknown name gives nullopt, which
// damages the card instead of storing text in the wrong characters.
std::optional<Charset> CharsetNamed(std::string_view name) {
  const std::string n = UpperText(name);
  if (n.empty() || n == "UTF-8" || n == "UTF8" || n == "US-ASCII" || n == "ASCII") {
    return Charset::kUtf8;
  }
  if (n == "ISO-8859-1" || n == "LATIN1" || n == "ISO8859-1") return Charset::kLatin1;
  if (n == "WINDOWS-1252" || n == "CP1252") return Charset::kWindows1252;
  if (n == "IBM437" || n == "CP437") return Charset::kCp437;
  return std::nullopt;
}

std::string ToUtf8(std::string_view bytes, Charset charset) {
  // UTF-8 is passed on as it came, without a check that it is well formed.
  if (charset == Charset::kUtf8) return std::string(bytes);
  std::string out;
  for (unsigned char b : bytes) {
    // The byte's value is already the answer for ISO-8859-1, whose characters have the same
    // numbers in Unicode. The two code pages replace it only where they differ; 81h in
    // windows-1252 has no character and becomes "?".
    char32_t c = b;
    if (charset == Charset::kCp437 && b >= 0x80) c = platform::Cp437ToUnicode(b);
    if (charset == Charset::kWindows1252 && b >= 0x80 && b < 0xA0) {
      c = kWindows1252[b - 0x80] != 0 ? kWindows1252[b - 0x80] : U'?';
    }
    platform::AppendUtf8(out, c);
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Quoted-printable bytes; soft line ends were joined before, so a "="
// left at the end is dropped.
std::string DecodeQuotedPrintable(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '=') {
      out += s[i];
    } else if (i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else if (i + 1 < s.size()) {
      out += '=';
    }
  }
  return out;
}

// The position of the first c in s outside double quotes, npos for none.
std::size_t FindOutsideQuotes(std::string_view s, char c, std::size_t from = 0) {
  // The scan starts as unquoted, so from must not lie inside quotes. A quote that is not closed
  // hides what follows it.
  bool quoted = false;
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == c && !quoted) return i;
  }
  return std::string_view::npos;
}

std::string Unquoted(std::string_view s) {
  s = Trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return std::string(s);
}

void AddTypes(std::vector<std::string>& types, std::string_view quoted) {
  // The quotes come off before the split, because a list may be quoted as a whole: "work,voice" in
  // quotes gives WORK and VOICE. The copy must stay alive while list views it.
  const std::string whole = Unquoted(quoted);
  const std::string_view list = whole;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t comma = list.find(',', pos);
    const std::string t = UpperText(Unquoted(list.substr(pos, comma - pos)));
    if (!t.empty()) types.push_back(t);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
}

struct LineHead {
  CardProperty property;
  bool quotedPrintable = false;
  std::string charset;
};

// The name and parameters of a content line, and where its value starts;
// false for a line without ":".
bool ReadHead(std::string_view line, LineHead& head, std::size_t& valueAt) {
  // Quotes are respected because a quoted parameter may hold a ":" of its own.
  const std::size_t colon = FindOutsideQuotes(line, ':');
  if (colon == std::string_view::npos) return false;
  const std::string_view front = line.substr(0, colon);
  valueAt = colon + 1;
  std::size_t semi = FindOutsideQuotes(front, ';');
  std::string_view name = Trim(front.substr(0, semi));
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    name.remove_prefix(dot + 1);
  }
  if (name.empty()) return false;
  head.property.name = UpperText(name);
  while (semi != std::string_view::npos) {
    const std::size_t next = FindOutsideQuotes(front, ';', semi + 1);
    const std::string_view param = front.substr(semi + 1, next - semi - 1);
    // Moved on before the bare parameter's continue, which would otherwise read the same one
    // again.
    semi = next;
    const std::size_t eq = param.find('=');
    if (eq == std::string_view::npos) {
      // 2.1's bare parameter: an encoding or a type.
      const std::string value = UpperText(Trim(param));
      if (value == "QUOTED-PRINTABLE") {
        head.quotedPrintable = true;
      } else if (!value.empty() && value != "8BIT" && value != "7BIT" && value != "BASE64") {
        head.property.types.push_back(value);
      }
      continue;
    }
    const std::string key = UpperText(Trim(param.substr(0, eq)));
    const std::string_view value = param.substr(eq + 1);
    if (key == "TYPE") {
      AddTypes(head.property.types, value);
    } else if (key == "ENCODING") {
      head.quotedPrintable = SameText(Unquoted(value), "QUOTED-PRINTABLE");
    } else if (key == "CHARSET") {
      head.charset = Unquoted(value);
    }
  }
  return true;
}

bool HasControlByte(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // Taken as unsigned, or the bytes of UTF-8 characters could compare as negative and be
    // refused.
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7F;
  });
}

// Reads one card's lines after its BEGIN; what is wrong, or "" when the
// card read to its END.
std::string ReadCardBody(Lines& lines, Card& card) {
  while (!lines.AtEnd()) {
    const std::string_view first = lines.Peek();
    if (Trim(first).empty()) {
      lines.Next();
      continue;
    }
    // Only peeked at, so that ReadCards finds this BEGIN again and reads the next card from it.
    if (SameText(Trim(first), "BEGIN:VCARD")) return "no END:VCARD";
    std::string line(lines.Next());
    LineHead head;
    std::size_t valueAt = 0;
    // Folded lines: the blank or tab that leads a continuation goes. A
    // quoted-printable value ending in "=" goes on in the next line whole.
    int quotedPrintable = -1;  // not known until the line's head is read
    // Joining stops as soon as the line is too long, so a card with endless continuations does not
    // grow it further; the size test after the loop reports it.
    while (!lines.AtEnd() && line.size() <= kMaxCardLine) {
      const std::string_view next = lines.Peek();
      // The head is read early only when a "=" at the end makes the encoding matter. The result
      // goes into a separate h, so that head does not collect its types twice.
      if (!line.empty() && line.back() == '=' && quotedPrintable == -1) {
        LineHead h;
        if (ReadHead(line, h, valueAt)) quotedPrintable = h.quotedPrintable ? 1 : 0;
      }
      // Must be tested before folding: here a leading blank belongs to the text and stays. "a="
      // followed by " b" gives "a b", where a fold would lose the blank.
      if (!line.empty() && line.back() == '=' && quotedPrintable == 1) {
        line.pop_back();
        line.append(next);
      } else if (!next.empty() && (next[0] == ' ' || next[0] == '\t')) {
        line.append(next.substr(1));
      } else {
        break;
      }
      lines.Next();
    }
    if (line.size() > kMaxCardLine)
      return "a line over " + std::to_string(kMaxCardLine) + " octets";
    // Read again from the joined line, as a fold may fall inside the parameters.
    if (!ReadHead(line, head, valueAt)) return "a line without \":\"";
    // Looks at the bytes before decoding, so line ends written as =0D=0A in a quoted-printable
    // value are accepted.
    if (HasControlByte(line)) return "a control byte in a line";
    std::string value = line.substr(valueAt);
    const std::optional<Charset> charset = CharsetNamed(head.charset);
    if (!charset) return "an unknown CHARSET " + head.charset;
    // Decoding gives bytes in the line's charset, so it has to precede the conversion: "=E9" in
    // ISO-8859-1 becomes E9h, then C3h A9h.
    if (head.quotedPrintable) value = DecodeQuotedPrintable(value);
    value = ToUtf8(value, *charset);
    CardProperty& p = head.property;
    if (p.name == "END") {
      if (!SameText(Trim(value), "VCARD")) return "END of something else than VCARD";
      return "";
    }
    // The version goes to its own member and not among the properties; if it is given twice, the
    // later one stays.
    if (p.name == "VERSION") {
      card.version = std::string(Trim(value));
      if (card.version != "2.1" && card.version != "3.0" && card.version != "4.0") {
        return "an unknown VERSION " + card.version;
      }
      continue;
    }
    p.value = std::move(value);
    card.properties.push_back(std::move(p));
  }
  return "no END:VCARD";
}

}  // namespace

// Names are compared exactly, so name must be in upper case. The pointer leads into properties and
// is void once that vector changes or the card is gone.
const CardProperty* Card::Find(std::string_view name) const {
  for (const CardProperty& p : properties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

bool StartsWithCard(std::string_view text) {
  // Skips a UTF-8 byte order mark, which would otherwise keep the first line from matching
  // BEGIN:VCARD. ReadCards does the same.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Lines lines(text);
  while (!lines.AtEnd()) {
    const std::string_view line = Trim(lines.Next());
    if (!line.empty()) return SameText(line, "BEGIN:VCARD");
  }
  return false;
}

void ReadCards(std::string_view text, const std::function<void(Card&&)>& card,
               const std::function<void(int number, std::string_view why)>& damaged) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Lines lines(text);
  int number = 0;
  bool stray = false;  // in a stretch of text outside the cards
  while (!lines.AtEnd()) {
    const std::string_view line = Trim(lines.Next());
    if (line.empty()) continue;
    if (!SameText(line, "BEGIN:VCARD")) {
      // Stretches share the numbering with the cards: two stray lines, a card and another stray
      // line are numbers 1, 2 and 3. Blank lines do not end a stretch.
      if (!stray) damaged(++number, "text outside a card");
      stray = true;
      continue;
    }
    stray = false;
    Card c;
    const std::string why = ReadCardBody(lines, c);
    ++number;
    // A card is handed over only when complete; what a damaged one had gathered is dropped with c.
    if (why.empty()) {
      card(std::move(c));
      continue;
    }
    damaged(number, why);
    // The rest of a damaged card, up to its END or the next BEGIN.
    while (!lines.AtEnd() && !SameText(Trim(lines.Peek()), "BEGIN:VCARD")) {
      // The END is consumed too, or it would be reported as text outside a card.
      if (SameText(Trim(lines.Next()), "END:VCARD")) break;
    }
  }
}

std::string CardText(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    // Taking both characters at once keeps pairs apart: two backslashes and an "n" give a
    // backslash and "n", not a line end.
    const char next = value[++i];
    if (next == 'n' || next == 'N') {
      out += '\n';
    } else if (next == '\\' || next == ';' || next == ',' || next == ':') {
      out += next;
    } else {
      // An unknown escape is kept whole, so nothing of the text is lost.
      out += '\\';
      out += next;
    }
  }
  return out;
}

std::vector<std::string> CardComponents(std::string_view value, std::size_t count) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || value[i] == ';') {
      // Escapes come off after the split, or an escaped ";" would divide a part: "Lee\;Co;Ann"
      // gives "Lee;Co" and "Ann".
      parts.push_back(CardText(value.substr(start, i - start)));
      start = i + 1;
    } else if (value[i] == '\\') {
      ++i;
    }
  }
  // Callers may index up to count - 1 without a check; parts beyond count are kept.
  if (parts.size() < count) parts.resize(count);
  return parts;
}

}  // namespace book

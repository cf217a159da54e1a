// Byte-order marks, declared encodings and positions of XML documents.
#include <cstdint>

#include "platform/core/Ascii.h"
#include "platform/core/XmlObjectSerializer.h"

namespace platform {
namespace {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Latin1, Windows1252 };

// Plain char may be signed; without the cast a byte such as 0xFF would compare as -1 and shift
// wrongly.
unsigned char At(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }

// The characters 0x80..0x9F of Windows-1252 (0 where the code page has none:
// those bytes read as the control characters of Latin-1).
const char16_t kCp1252[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The encoding name of an 8-bit document's declaration; sets `pos` to its
// offset. Empty when there is no declaration or it names none.
std::string_view DeclaredEncoding(std::string_view b, std::size_t& pos) {
  // The declaration counts only at the very first byte; a leading blank or a short input gives an
  // empty name and leaves pos untouched.
  if (b.substr(0, 5) != "<?xml") return {};
  std::size_t end = b.find("?>");
  if (end == std::string_view::npos) return {};
  std::string_view decl = b.substr(0, end);
  std::size_t e = decl.find("encoding");
  if (e == std::string_view::npos) return {};
  std::size_t i = e + 8;
  while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n')) ++i;
  if (i >= decl.size() || decl[i] != '=') return {};
  ++i;
  while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n')) ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
  char q = decl[i++];
  // The closing quote must be the same character as the opening one.
  std::size_t close = decl.find(q, i);
  if (close == std::string_view::npos) return {};
  // In <?xml version="1.0" encoding="latin1"?> the keyword starts at 20, the quote is at 29 and
  // pos becomes 30, the first letter of the name.
  pos = i;
  return decl.substr(i, close - i);
}

// Appends to out, combining surrogate pairs into one character.
void Utf16ToUtf8(std::string_view b, bool big, std::string& out) {
  out.reserve(b.size());
  std::size_t n = b.size() / 2;
  auto unit = [&](std::size_t k) -> char32_t {
    return big ? (char32_t(At(b, 2 * k)) << 8 | At(b, 2 * k + 1)) : (char32_t(At(b, 2 * k + 1)) << 8 | At(b, 2 * k));
  };
  for (std::size_t k = 0; k < n; ++k) {
    char32_t c = unit(k);
    // A high surrogate consumes the next unit only if that is a low one; otherwise the next unit
    // is decoded on its own in the following round.
    if (c >= 0xD800 && c <= 0xDBFF && k + 1 < n) {
      char32_t d = unit(k + 1);
      if (d >= 0xDC00 && d <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        ++k;
      }
    }
    // A lone surrogate becomes the replacement character (AppendUtf8).
    AppendUtf8(out, c);
  }
  // An odd last byte is half a unit and shows up as one replacement character instead of
  // vanishing.
  if (b.size() % 2) AppendUtf8(out, 0xFFFD);
}

void Utf32ToUtf8(std::string_view b, bool big, std::string& out) {
  out.reserve(b.size());
  for (std::size_t k = 0; k + 4 <= b.size(); k += 4) {
    char32_t c = big ? (char32_t(At(b, k)) << 24 | char32_t(At(b, k + 1)) << 16 | char32_t(At(b, k + 2)) << 8 | At(b, k + 3))
                     : (char32_t(At(b, k + 3)) << 24 | char32_t(At(b, k + 2)) << 16 | char32_t(At(b, k + 1)) << 8 | At(b, k));
    AppendUtf8(out, c);
  }
  // One to three leftover bytes give a single replacement character.
  if (b.size() % 4) AppendUtf8(out, 0xFFFD);
}

void SingleByteToUtf8(std::string_view b, bool cp1252, std::string& out) {
  out.reserve(b.size() + b.size() / 8);
  for (char ch : b) {
    unsigned char c = static_cast<unsigned char>(ch);
    char32_t u = c;
    // 0x80 becomes 0x20AC, while 0x81 has a zero entry and stays 0x81.
    if (cp1252 && c >= 0x80 && c <= 0x9F && kCp1252[c - 0x80]) u = kCp1252[c - 0x80];
    AppendUtf8(out, u);
  }
}

}  // namespace

void XmlTextPosition(std::string_view text, std::size_t offset, int& line, int& column) {
  if (offset > text.size()) offset = text.size();
  line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    char c = text[i];
    // A CR directly before an LF is passed over so that the pair counts once, at the LF.
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      lineStart = i + 1;
    }
  }
  column = 1;
  // UTF-8 continuation bytes (10xxxxxx) add no column, so a two-byte letter moves it by one.
  for (std::size_t i = lineStart; i < offset; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
}

// The result points into b or into storage, so both must outlive it. The converters append, so
// storage has to come in empty.
std::string_view XmlBytesToUtf8(std::string_view b, bool useDeclaration, std::string& storage) {
  Encoding enc = Encoding::Utf8;
  std::size_t skip = 0;
  if (b.size() >= 3 && At(b, 0) == 0xEF && At(b, 1) == 0xBB && At(b, 2) == 0xBF) {
    skip = 3;
  } else if (b.size() >= 4 && At(b, 0) == 0xFF && At(b, 1) == 0xFE && At(b, 2) == 0 && At(b, 3) == 0) {
    // Tested before the UTF-16 mark, because FF FE 00 00 also begins with FF FE and would
    // otherwise be taken for UTF-16.
    enc = Encoding::Utf32LE, skip = 4;
  } else if (b.size() >= 4 && At(b, 0) == 0 && At(b, 1) == 0 && At(b, 2) == 0xFE && At(b, 3) == 0xFF) {
    enc = Encoding::Utf32BE, skip = 4;
  } else if (b.size() >= 2 && At(b, 0) == 0xFF && At(b, 1) == 0xFE) {
    enc = Encoding::Utf16LE, skip = 2;
  } else if (b.size() >= 2 && At(b, 0) == 0xFE && At(b, 1) == 0xFF) {
    enc = Encoding::Utf16BE, skip = 2;
  } else if (b.size() >= 2 && At(b, 0) == '<' && At(b, 1) == 0) {
    // The '<' that reveals the byte order is content, not a mark, so skip stays 0.
    enc = Encoding::Utf16LE;
  } else if (b.size() >= 2 && At(b, 0) == 0 && At(b, 1) == '<') {
    enc = Encoding::Utf16BE;
  } else if (useDeclaration) {
    std::size_t pos = 0;
    // Reached only without a mark or a UTF-16 layout, so the declaration can be searched as single
    // bytes.
    std::string_view name = DeclaredEncoding(b, pos);
    if (!name.empty()) {
      std::string n = AsciiLower(name);
      if (n == "utf-8" || n == "utf8" || n == "us-ascii" || n == "ascii" || n == "utf-16" || n == "utf-16le" ||
          n == "utf-16be" || n == "unicode" || n == "utf-32") {
        // 8-bit bytes cannot be UTF-16 or UTF-32 without a mark: read as UTF-8.
      } else if (n == "iso-8859-1" || n == "latin1" || n == "iso_8859-1" || n == "l1") {
        enc = Encoding::Latin1;
      } else if (n == "windows-1252" || n == "cp1252") {
        enc = Encoding::Windows1252;
      } else {
        int line, column;
        // No mark was skipped on this path, so pos is an offset into b as it stands.
        XmlTextPosition(b, pos, line, column);
        throw XmlDocumentException(line, column,
                                   XmlException(Concat("System does not support '", name, "' encoding.")).Clone());
      }
    }
  }
  std::string_view rest = b.substr(skip);
  switch (enc) {
    // No conversion or validation happens here, and storage is left untouched.
    case Encoding::Utf8: return rest;
    case Encoding::Utf16LE: Utf16ToUtf8(rest, false, storage); break;
    case Encoding::Utf16BE: Utf16ToUtf8(rest, true, storage); break;
    case Encoding::Utf32LE: Utf32ToUtf8(rest, false, storage); break;
    case Encoding::Utf32BE: Utf32ToUtf8(rest, true, storage); break;
    case Encoding::Latin1: SingleByteToUtf8(rest, false, storage); break;
    case Encoding::Windows1252: SingleByteToUtf8(rest, true, storage); break;
  }
  return storage;
}

}  // namespace platform

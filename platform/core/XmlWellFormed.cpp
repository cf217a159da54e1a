// The strict parse under the XML reader: one pass over a document's UTF-8
// text that checks every rule of well-formed XML in document order, stops at
// the first fault with its byte offset, and builds the tree that the reader
// walks as it goes (XmlTree). Checking and building in the same pass reads
// each byte once; a separate check before a tree parser would cost a second
// pass over the whole text.
//
// Speed matters: every document the game reads passes through here. The
// runs (character data, attribute values, comments) are skipped sixteen
// bytes at a time, stopping only at the bytes that need a closer look:
// markup characters, control characters, CR and the lead bytes of
// multi-byte UTF-8 sequences. Values are views into the text; only those
// that hold a reference or a line end to normalise are decoded
// (XmlWellFormedText.cpp).
#include "platform/core/XmlWellFormed.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/core/Text.h"
#include "platform/core/XmlWellFormedText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

using Byte = unsigned char;

// A table of the bytes at which a run of one context stops: every control
// character but tab, LF and CR, every byte from 0x80 on, and the context's
// special characters.
using Stops = std::array<bool, 256>;

template <char... Specials>
constexpr Stops MakeStops() {
  Stops s{};
  for (int b = 0; b < 256; ++b) s[b] = (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b >= 0x80;
  ((s[static_cast<Byte>(Specials)] = true), ...);
  return s;
}
template <char... Specials>
constexpr Stops kStops = MakeStops<Specials...>();

#if defined(__SSE2__)
// Sixteen bytes at p, one bit per byte: those that a run stops at.
template <char... Specials>
unsigned StopMask(const Byte* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Compared as signed bytes, those from 0x80 on are below 0x20 as well.
  const __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
  const __m128i blank =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
  __m128i stop = _mm_andnot_si128(blank, low);
  ((stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(Specials)))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(stop));
}

// Sixteen bytes at p, one bit per byte: the ASCII name characters (letters,
// digits, '_', ':', '.', '-').
unsigned AsciiNameMask(const Byte* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
  const __m128i letter =
      _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
  const __m128i digit =
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  const __m128i punct =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8(':'))),
                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), punct)));
}
#endif

// The first byte from p on that a run with these special characters stops
// at, or the end. Sixteen bytes at a time where the processor allows: the
// runs are short and end at unforeseeable places, so one test per block
// beats a branch per byte.
template <char... Specials>
const Byte* SkipRun(const Byte* p, const Byte* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    if (const unsigned stop = StopMask<Specials...>(p)) return p + std::countr_zero(stop);
    p += 16;
  }
#endif
  while (p < end && !kStops<Specials...>[*p]) ++p;
  return p;
}

// ASCII name characters: bit 1 may start a name, bit 2 may continue one.
constexpr std::uint8_t kStart = 1, kPart = 2;
constexpr std::array<std::uint8_t, 128> MakeAsciiNames() {
  std::array<std::uint8_t, 128> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kStart | kPart;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kStart | kPart;
  t[':'] = t['_'] = kStart | kPart;
  for (int c = '0'; c <= '9'; ++c) t[c] = kPart;
  t['-'] = t['.'] = kPart;
  return t;
}
constexpr std::array<std::uint8_t, 128> kAsciiNames = MakeAsciiNames();

// The end of the ASCII name characters from p on.
const Byte* AsciiNameEnd(const Byte* p, const Byte* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    if (const unsigned other = ~AsciiNameMask(p) & 0xFFFFu) return p + std::countr_zero(other);
    p += 16;
  }
#endif
  while (p < end && *p < 0x80 && (kAsciiNames[*p] & kPart)) ++p;
  return p;
}

// Whether the text at `name` is the name `open` and '>' (the end tag of the
// innermost element in its usual form). `open` lies earlier in the same
// text.
bool ClosesAt(const Byte* name, const Byte* end, std::string_view open) {
  const std::size_t n = open.size();
  if (static_cast<std::size_t>(end - name) <= n || name[n] != '>') return false;
#if defined(__SSE2__)
  if (n < 16 && end - name >= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(open.data()));
    const unsigned want = (1u << n) - 1;
    return (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) & want) == want;
  }
#endif
  return std::memcmp(name, open.data(), n) == 0;
}

// NameStartChar and NameChar of XML 1.0 (fifth edition) beyond ASCII.
bool IsNameStart(char32_t c) {
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}
bool IsNamePart(char32_t c) {
  return IsNameStart(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The Char production: tab, LF, CR and everything from U+0020 on except the
// surrogates, U+FFFE and U+FFFF.
constexpr bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

constexpr bool IsBlank(Byte c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string Hex(std::uint32_t v, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 0xF];
  return out;
}

// Raised inside the check; caught where the check starts.
struct Fault {
  const Byte* at;
  std::string cause;
};

bool IsBlankText(std::string_view s) {
  for (char c : s)
    if (!IsBlank(static_cast<Byte>(c))) return false;
  return true;
}

}  // namespace

// Checks a text and, given a tree to fill, builds the tree in the same pass:
// each rule is checked where its construct is read, each node made when its
// markup has been read, and the first fault ends the pass (Fault).
class XmlTreeBuilder {
public:
  XmlTreeBuilder(std::string_view text, bool allowNoRoot, XmlTree* tree)
      : m_begin(reinterpret_cast<const Byte*>(text.data())),
        m_p(m_begin),
        m_end(m_begin + text.size()),
        m_allowNoRoot(allowNoRoot),
        m_tree(tree) {
    if (m_tree) m_tree->m_text = text.data();
  }

  std::size_t Offset(const Byte* at) const { return static_cast<std::size_t>(at - m_begin); }

  void Document() {
    if (Starts("<?xml") && m_end - m_p > 5 && IsBlank(m_p[5])) XmlDeclaration();
    Misc();
    if (Starts("<!DOCTYPE"))
      Fail(m_p, "A DOCTYPE declaration is not allowed: documents take no document type definition or entity "
                "declarations.");
    if (m_p == m_end) {
      if (m_allowNoRoot) return;
      Fail(m_p, "The document has no root element.");
    }
    if (*m_p != '<' || NameEnd(m_p + 1) == m_p + 1) {
      if (*m_p == '<') Fail(m_p, "Only comments and processing instructions may stand before the root element.");
      Fail(m_p, "Text is not allowed before the root element.");
    }
    if (StartTag()) Content();
    Misc();
    if (m_p == m_end) return;
    if (*m_p == '<') {
      const Byte* nameEnd = NameEnd(m_p + 1);
      if (nameEnd != m_p + 1)
        Fail(m_p, Concat("The element <", View(m_p + 1, nameEnd),
                         "> stands after the root element: a document has one root element."));
      Fail(m_p, "Only comments and processing instructions may stand after the root element.");
    }
    Fail(m_p, "Text is not allowed after the root element.");
  }

private:
  // An element whose end tag has not come yet.
  struct Open {
    // Its name (a view into the text, one byte after the tag's '<').
    std::string_view name;
    // Its node and its last child node so far (null without a tree).
    XmlNode* node;
    XmlNode* last;
  };

  [[noreturn]] static void Fail(const Byte* at, std::string cause) { throw Fault{at, std::move(cause)}; }

  static std::string_view View(const Byte* b, const Byte* e) {
    return {reinterpret_cast<const char*>(b), static_cast<std::size_t>(e - b)};
  }

  bool Starts(std::string_view s) const {
    return static_cast<std::size_t>(m_end - m_p) >= s.size() && std::memcmp(m_p, s.data(), s.size()) == 0;
  }

  // Skips blanks; whether there were any.
  bool Blanks() {
    const Byte* start = m_p;
    while (m_p < m_end && IsBlank(*m_p)) ++m_p;
    return m_p != start;
  }

  // ---- Characters and names ----

  // Decodes the multi-byte UTF-8 sequence at p (a byte from 0x80 on) into c;
  // its length, or 0 when the bytes are not a valid, shortest sequence.
  // Encoded surrogates count as invalid.
  std::size_t Decode(const Byte* p, char32_t& c) const {
    const std::size_t left = static_cast<std::size_t>(m_end - p);
    const Byte b = p[0];
    auto cont = [&](std::size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
    if (b >= 0xC2 && b <= 0xDF) {
      if (!cont(1)) return 0;
      c = (char32_t(b & 0x1F) << 6) | (p[1] & 0x3F);
      return 2;
    }
    if (b >= 0xE0 && b <= 0xEF) {
      if (!cont(1) || !cont(2)) return 0;
      c = (char32_t(b & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return 0;
      return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
      if (!cont(1) || !cont(2) || !cont(3)) return 0;
      c = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      if (c < 0x10000 || c > 0x10FFFF) return 0;
      return 4;
    }
    return 0;
  }

  [[noreturn]] void BadUtf8(const Byte* p) const {
    const std::size_t left = static_cast<std::size_t>(m_end - p);
    // An encoded surrogate has the shape of a three-byte sequence that
    // Decode refuses for its value alone.
    if (p[0] == 0xED && left >= 3 && (p[1] & 0xE0) == 0xA0 && (p[2] & 0xC0) == 0x80) {
      const char32_t c = (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F) | 0xD000;
      Fail(p, Concat("The UTF-8 bytes ED ", Hex(p[1], 2), " ", Hex(p[2], 2), " encode the surrogate U+",
                     Hex(c, 4), ", which is not a character."));
    }
    Fail(p, Concat("The byte 0x", Hex(p[0], 2), " is not valid UTF-8."));
  }

  // The character at m_p, a byte that a run stopped at for being a control
  // character or the start of a multi-byte sequence: fails unless it is an
  // XML character, else moves past it.
  void Character() {
    const Byte b = *m_p;
    if (b < 0x80) Fail(m_p, Concat("The character U+", Hex(b, 4), " is not allowed in XML."));
    char32_t c = 0;
    const std::size_t n = Decode(m_p, c);
    if (n == 0) BadUtf8(m_p);
    if (c == 0xFFFE || c == 0xFFFF) Fail(m_p, Concat("The character U+", Hex(c, 4), " is not allowed in XML."));
    m_p += n;
  }

  // The end of the name that starts at p; p itself when none starts there.
  const Byte* NameEnd(const Byte* p) const {
    std::uint8_t need = kStart;
    while (p < m_end) {
      if (*p < 0x80) {
        if (!(kAsciiNames[*p] & need)) break;
        ++p;
      } else {
        char32_t c = 0;
        const std::size_t n = Decode(p, c);
        if (n == 0) BadUtf8(p);
        if (!(need == kStart ? IsNameStart(c) : IsNamePart(c))) break;
        p += n;
      }
      need = kPart;
    }
    return p;
  }

  // ---- The prolog and what follows the root ----

  // Comments, processing instructions and blanks, up to anything else.
  void Misc() {
    for (;;) {
      Blanks();
      if (Starts("<!--")) Comment();
      else if (Starts("<?")) ProcessingInstruction();
      else return;
    }
  }

  // The XML declaration at the very start ("<?xml" and a blank).
  void XmlDeclaration() {
    const Byte* start = m_p;
    m_p += 5;
    Blanks();
    if (!Literal("version")) Fail(m_p, "The XML declaration must name the version first (version=\"1.0\").");
    const Byte* at = nullptr;
    std::string_view value = DeclarationValue("version", at);
    bool versionOk = value.size() > 2 && value.substr(0, 2) == "1.";
    for (std::size_t i = 2; versionOk && i < value.size(); ++i) versionOk = value[i] >= '0' && value[i] <= '9';
    if (!versionOk)
      Fail(at, Concat("The version '", value, "' in the XML declaration is not a version number such as 1.0."));
    bool blank = Blanks();
    if (blank && Literal("encoding")) {
      value = DeclarationValue("encoding", at);
      bool nameOk = !value.empty() && ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z'));
      for (std::size_t i = 1; nameOk && i < value.size(); ++i) {
        const char c = value[i];
        nameOk = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                 c == '-';
      }
      if (!nameOk) Fail(at, Concat("The encoding name '", value, "' in the XML declaration is not a valid name."));
      blank = Blanks();
    }
    if (blank && Literal("standalone")) {
      value = DeclarationValue("standalone", at);
      if (value != "yes" && value != "no")
        Fail(at, Concat("The standalone value '", value, "' in the XML declaration must be 'yes' or 'no'."));
      Blanks();
    }
    if (Starts("?>")) {
      m_p += 2;
      return;
    }
    if (m_p == m_end) Fail(start, "The XML declaration is not closed.");
    Fail(m_p, "The XML declaration may hold only version, encoding and standalone, in this order, and ends with '?>'.");
  }

  // Moves past `word` when the text continues with it.
  bool Literal(std::string_view word) {
    if (!Starts(word)) return false;
    m_p += word.size();
    return true;
  }

  // '=' and a quoted value of the declaration's pseudo-attribute `name`;
  // `quoteAt` is set to the value's opening quote.
  std::string_view DeclarationValue(std::string_view name, const Byte*& quoteAt) {
    quoteAt = OpeningQuote(name, true);
    const Byte quote = *quoteAt;
    const Byte* close = static_cast<const Byte*>(std::memchr(m_p, quote, static_cast<std::size_t>(m_end - m_p)));
    if (!close) Fail(quoteAt, Concat("The value of '", name, "' in the XML declaration is not closed."));
    std::string_view value = View(m_p, close);
    m_p = close + 1;
    return value;
  }

  // Blanks, '=', blanks and the opening quote of the value of `name` (an
  // attribute, or a pseudo-attribute of the XML declaration); moves past the
  // quote and gives its place.
  const Byte* OpeningQuote(std::string_view name, bool declaration) {
    Blanks();
    if (m_p == m_end || *m_p != '=')
      Fail(m_p, declaration ? Concat("Expected '=' after '", name, "' in the XML declaration.")
                            : Concat("Expected '=' after the attribute name '", name, "'."));
    ++m_p;
    Blanks();
    if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
      Fail(m_p, declaration ? Concat("The value of '", name, "' in the XML declaration must be quoted.")
                            : Concat("The value of the attribute '", name, "' must be quoted."));
    return m_p++;
  }

  // ---- Elements ----

  // An element's start tag at m_p ('<' and a character that starts a name);
  // true when the element has content to read (false for an empty-element
  // tag).
  bool StartTag() {
    const Byte* lt = m_p;
    // Most names are ASCII; the first byte beyond ASCII hands the whole name
    // to the general scan.
    const Byte* nameEnd = AsciiNameEnd(lt + 2, m_end);
    if (nameEnd < m_end && *nameEnd >= 0x80) nameEnd = NameEnd(lt + 1);
    const std::string_view name = View(lt + 1, nameEnd);
    XmlNode* node = m_tree ? NewNode(XmlNode::Kind::Element, name) : nullptr;
    m_p = nameEnd;
    if (m_p < m_end && *m_p == '>') {
      ++m_p;
      m_open.push_back({name, node, nullptr});
      return true;
    }
    m_attributes.clear();
    if (!m_attributeSet.empty()) m_attributeSet.clear();
    m_tagNode = node;
    m_lastAttribute = nullptr;
    for (;;) {
      const bool blank = Blanks();
      if (m_p == m_end) Fail(lt, Concat("The start tag <", name, "> is not closed."));
      if (*m_p == '>') {
        ++m_p;
        m_open.push_back({name, node, nullptr});
        return true;
      }
      if (*m_p == '/') {
        if (m_end - m_p >= 2 && m_p[1] == '>') {
          m_p += 2;
          return false;
        }
        Fail(m_p, Concat("Expected '>' after '/' in the tag <", name, ">."));
      }
      if (!blank) Fail(m_p, Concat("Expected a blank, '>' or '/>' in the start tag <", name, ">."));
      Attribute(name);
    }
  }

  // One attribute (name, '=', quoted value) of the tag `element`.
  void Attribute(std::string_view element) {
    const Byte* nameAt = m_p;
    const Byte* nameEnd = NameEnd(m_p);
    if (nameEnd == nameAt) Fail(m_p, Concat("Expected an attribute name in the start tag <", element, ">."));
    const std::string_view name = View(nameAt, nameEnd);
    m_p = nameEnd;
    const Byte* open = OpeningQuote(name, false);
    const Byte quote = *open;
    // Whether the value is the text as written (no reference, no tab, LF
    // or CR to turn into a blank).
    bool plain = true;
    for (;;) {
      m_p = SkipRun<'<', '&', '"', '\'', '\t', '\n', '\r'>(m_p, m_end);
      if (m_p == m_end) Fail(open, Concat("The value of the attribute '", name, "' is not closed."));
      const Byte c = *m_p;
      if (c == quote) break;
      if (c == '"' || c == '\'') {
        ++m_p;
      } else if (c == '\t' || c == '\n' || c == '\r') {
        plain = false;
        ++m_p;
      } else if (c == '<') {
        Fail(m_p, Concat("The character '<' is not allowed in the value of the attribute '", name, "'."));
      } else if (c == '&') {
        plain = false;
        Reference();
      } else {
        Character();
      }
    }
    const std::string_view raw = View(open + 1, m_p);
    ++m_p;
    // Tags hold a few attributes: they are compared pairwise, and a set is
    // built only for a tag with many, so that no tag costs quadratic time.
    constexpr std::size_t kPairwise = 16;
    bool duplicate = false;
    if (m_attributes.size() < kPairwise) {
      for (std::string_view earlier : m_attributes) duplicate = duplicate || earlier == name;
      m_attributes.push_back(name);
    } else {
      if (m_attributeSet.empty()) m_attributeSet.insert(m_attributes.begin(), m_attributes.end());
      duplicate = !m_attributeSet.insert(name).second;
    }
    if (duplicate) Fail(nameAt, Concat("The attribute '", name, "' appears twice in the tag <", element, ">."));
    if (m_tree) NewAttribute(name, raw, plain);
  }

  // The content of the element just opened, up to and with the end tag
  // that closes it; nested elements go on the stack of open ones. The
  // common cases (a run of text, a start tag with an ASCII name, the end tag
  // of the innermost element written as "</name>") are taken here; the rest
  // goes through the general functions.
  void Content() {
    const std::size_t base = m_open.size() - 1;
    const Byte* const end = m_end;
    // The character data since the last markup: where it began, and whether
    // it is the value as written (no reference, no CR).
    const Byte* run = m_p;
    bool plain = true;
    for (;;) {
      const Byte* p = SkipRun<'<', '&', ']', '\r'>(m_p, end);
      m_p = p;
      if (p == end) {
        const std::string_view open = m_open.back().name;
        Fail(reinterpret_cast<const Byte*>(open.data()) - 1, Concat("The element <", open, "> is not closed."));
      }
      if (*p != '<') {
        plain = TextSpecial() && plain;
        continue;
      }
      if (m_tree && p != run) CharacterData(run, p, plain);
      if (end - p >= 2 && p[1] == '/') {
        const std::string_view top = m_open.back().name;
        if (ClosesAt(p + 2, end, top)) {
          m_p = p + 3 + top.size();
          m_open.pop_back();
        } else {
          EndTag();
        }
        if (m_open.size() == base) return;
      } else if (end - p >= 2 && p[1] < 0x80 && (kAsciiNames[p[1]] & kStart)) {
        StartTag();
      } else {
        Markup();
      }
      run = m_p;
      plain = true;
    }
  }

  // A byte of character data at m_p that a run stopped at and that is not
  // '<': a reference, a CR, a ']' or a character to look at closely. False
  // when the text as written is no longer its value (a reference or a CR).
  bool TextSpecial() {
    switch (*m_p) {
      case '&': Reference(); return false;
      case '\r': ++m_p; return false;
      case ']':
        if (m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>')
          Fail(m_p, "The text ']]>' is not allowed in character data.");
        ++m_p;
        return true;
      default: Character(); return true;
    }
  }

  // Markup inside an element at m_p ('<').
  void Markup() {
    if (m_end - m_p < 2) Fail(m_p, "The document ends inside a tag.");
    switch (m_p[1]) {
      case '/': EndTag(); return;
      case '?': ProcessingInstruction(); return;
      case '!':
        if (Starts("<!--")) Comment();
        else if (Starts("<![CDATA[")) CData();
        else if (Starts("<!DOCTYPE")) Fail(m_p, "A DOCTYPE declaration is not allowed inside an element.");
        else Fail(m_p, "'<!' starts neither a comment nor a CDATA section.");
        return;
      default:
        if (NameEnd(m_p + 1) == m_p + 1)
          Fail(m_p, "The character '<' does not start a tag here (a '<' in text is written &lt;).");
        StartTag();
    }
  }

  void EndTag() {
    const Byte* nameAt = m_p + 2;
    const Byte* nameEnd = NameEnd(nameAt);
    if (nameEnd == nameAt) Fail(nameAt, "Expected an element name after '</'.");
    const std::string_view name = View(nameAt, nameEnd);
    if (name != m_open.back().name)
      Fail(nameAt, Concat("The end tag </", name, "> does not match the start tag <", m_open.back().name, ">."));
    m_p = nameEnd;
    Blanks();
    if (m_p == m_end || *m_p != '>') Fail(m_p, Concat("Expected '>' to close the end tag </", name, ">."));
    ++m_p;
    m_open.pop_back();
  }

  // ---- Comments, processing instructions, CDATA, references ----

  void Comment() {
    const Byte* start = m_p;
    m_p += 4;
    for (;;) {
      m_p = SkipRun<'-'>(m_p, m_end);
      if (m_p == m_end) Fail(start, "The comment is not closed.");
      if (*m_p != '-') {
        Character();
      } else if (m_end - m_p >= 2 && m_p[1] == '-') {
        if (m_end - m_p >= 3 && m_p[2] == '>') {
          m_p += 3;
          return;
        }
        Fail(m_p, "The text '--' is not allowed inside a comment.");
      } else {
        ++m_p;
      }
    }
  }

  void ProcessingInstruction() {
    const Byte* start = m_p;
    const Byte* targetAt = m_p + 2;
    const Byte* targetEnd = NameEnd(targetAt);
    if (targetEnd == targetAt) Fail(targetAt, "Expected a processing instruction target after '<?'.");
    const std::string_view target = View(targetAt, targetEnd);
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l') {
      if (target == "xml" && start == m_begin)
        Fail(m_p + 5, "The XML declaration must name the version first (version=\"1.0\").");
      if (target == "xml") Fail(start, "The XML declaration is allowed only at the very start of the document.");
      Fail(targetAt, Concat("The processing instruction target '", target, "' is reserved."));
    }
    m_p = targetEnd;
    if (Starts("?>")) {
      m_p += 2;
      return;
    }
    if (!Blanks()) Fail(m_p, Concat("Expected a blank after the processing instruction target '", target, "'."));
    bool plain = true;
    CharactersUntil<'?'>("?>", start, "The processing instruction is not closed.", plain);
  }

  void CData() {
    const Byte* start = m_p;
    m_p += 9;
    const Byte* content = m_p;
    bool plain = true;
    const Byte* contentEnd = CharactersUntil<']'>("]]>", start, "The CDATA section is not closed.", plain);
    if (m_tree) NewCData(View(content, contentEnd), plain);
  }

  // The characters of a construct up to its closing text `close`, whose
  // first character is `First`; moves past `close` and gives where it
  // began. Fails at `start` with `unclosed` when it never comes; clears
  // `plain` when a CR came (a line end to normalise).
  template <char First>
  const Byte* CharactersUntil(std::string_view close, const Byte* start, const char* unclosed, bool& plain) {
    for (;;) {
      m_p = SkipRun<First, '\r'>(m_p, m_end);
      if (m_p == m_end) Fail(start, unclosed);
      if (*m_p == '\r') {
        plain = false;
        ++m_p;
      } else if (*m_p != First) {
        Character();
      } else if (Starts(close)) {
        const Byte* closeAt = m_p;
        m_p += close.size();
        return closeAt;
      } else {
        ++m_p;
      }
    }
  }

  // A reference at m_p ('&'): a character reference to an XML character or
  // one of the five predefined entities.
  void Reference() {
    const Byte* amp = m_p;
    const Byte* p = amp + 1;
    if (p < m_end && *p == '#') {
      ++p;
      const bool hex = p < m_end && *p == 'x';
      if (hex) ++p;
      const Byte* digits = p;
      std::uint32_t value = 0;
      for (; p < m_end; ++p) {
        unsigned d;
        if (*p >= '0' && *p <= '9') d = *p - '0';
        else if (hex && (*p | 0x20) >= 'a' && (*p | 0x20) <= 'f') d = (*p | 0x20) - 'a' + 10;
        else break;
        // Held at one past the largest code point, so that it cannot wrap.
        value = value * (hex ? 16 : 10) + d;
        if (value > 0x10FFFF) value = 0x110000;
      }
      if (p == digits || p == m_end || *p != ';')
        Fail(amp, hex ? "A character reference '&#x' must go on with hexadecimal digits and ';'."
                      : "A character reference '&#' must go on with decimal digits and ';' (or 'x' and hexadecimal "
                        "digits).");
      ++p;
      if (!IsXmlChar(value))
        Fail(amp, Concat("The character reference '", View(amp, p), "' names a character that is not allowed in XML."));
      m_p = p;
      return;
    }
    const Byte* nameEnd = NameEnd(p);
    if (nameEnd == p)
      Fail(amp, "The character '&' does not start an entity or character reference (a '&' in text is written "
                "&amp;).");
    const std::string_view name = View(p, nameEnd);
    if (nameEnd == m_end || *nameEnd != ';') Fail(amp, Concat("The entity reference '&", name, "' must end with ';'."));
    if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos")
      Fail(amp, Concat("Reference to undefined entity '", name, "'."));
    m_p = nameEnd + 1;
  }

  // ---- Building the tree ----

  // A new node, appended to the children of the innermost open element (the
  // root when none is open).
  XmlNode* NewNode(XmlNode::Kind kind, std::string_view name) {
    XmlNode* node = m_tree->m_nodes.New();
    node->kind = kind;
    node->name = name;
    if (m_open.empty()) {
      m_tree->m_root = node;
    } else {
      Open& parent = m_open.back();
      if (parent.last) parent.last->nextSibling = node;
      else parent.node->firstChild = node;
      parent.last = node;
    }
    return node;
  }

  // A value decoded into the tree's own storage.
  template <class Decoder>
  std::string_view Decoded(std::string_view raw, Decoder decode) {
    std::string& out = m_tree->m_decoded.emplace_back();
    decode(raw, out);
    return out;
  }

  // The character data from `run` up to the markup at `next`, in the
  // innermost open element.
  void CharacterData(const Byte* run, const Byte* next, bool plain) {
    const Open& parent = m_open.back();
    const std::string_view raw = View(run, next);
    // Blanks count only where they are all the element holds.
    if (IsBlankText(raw) && (m_end - next < 2 || next[1] != '/' || parent.node->firstChild)) return;
    const std::string_view value = plain ? raw : Decoded(raw, xmlvalue::DecodeCharacterData);
    if (!parent.node->firstChild && !parent.node->value.data()) {
      parent.node->value = value;
      return;
    }
    NewNode(XmlNode::Kind::Text, raw)->value = value;
  }

  void NewCData(std::string_view raw, bool plain) {
    NewNode(XmlNode::Kind::Text, raw)->value = plain ? raw : Decoded(raw, xmlvalue::DecodeCData);
  }

  void NewAttribute(std::string_view name, std::string_view raw, bool plain) {
    XmlAttribute* attribute = m_tree->m_attributes.New();
    attribute->name = name;
    attribute->value = plain ? raw : Decoded(raw, xmlvalue::DecodeAttributeValue);
    if (m_lastAttribute) m_lastAttribute->next = attribute;
    else m_tagNode->firstAttribute = attribute;
    m_lastAttribute = attribute;
  }

  const Byte* m_begin;
  const Byte* m_p;
  const Byte* m_end;
  bool m_allowNoRoot;
  // The tree to build; null when only checking.
  XmlTree* m_tree;
  // The open elements, innermost last.
  std::vector<Open> m_open;
  // The attribute names of the tag being read.
  std::vector<std::string_view> m_attributes;
  std::unordered_set<std::string_view> m_attributeSet;
  // The node of the tag being read and its last attribute so far.
  XmlNode* m_tagNode = nullptr;
  XmlAttribute* m_lastAttribute = nullptr;
};

namespace {

bool Run(std::string_view text, bool allowNoRoot, XmlTree* tree, XmlFault& fault) {
  XmlTreeBuilder builder(text, allowNoRoot, tree);
  try {
    builder.Document();
    return true;
  } catch (const Fault& f) {
    fault.offset = builder.Offset(f.at);
    fault.cause = f.cause;
    return false;
  }
}

}  // namespace

bool CheckXmlWellFormed(std::string_view text, bool allowNoRoot, XmlFault& fault) {
  return Run(text, allowNoRoot, nullptr, fault);
}

bool ParseXmlTree(std::string_view text, bool allowNoRoot, XmlTree& tree, XmlFault& fault) {
  return Run(text, allowNoRoot, &tree, fault);
}

}  // namespace platform

// Writing values as XML documents through the type registry.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/core/XmlObjectSerializer.h"
#include "platform/core/detail/XmlScalarText.h"

namespace platform {
namespace {

// Turns a value into XML text by walking its type description, with one layer deciding which
// elements to write and another producing tags, indentation and escapes. The walk recurses through
// a single entry point that settles null values first, then branches on the kind of type; records
// come back to it for their members, lists and dictionaries for their contents. All text collects
// in one buffer, which is either returned whole at the end or passed on in pieces. Any failure
// ends the document: a writer whose walk has thrown is abandoned, not resumed.
constexpr std::string_view kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view kXsdNs = "http://www.w3.org/2001/XMLSchema";

// Appends text escaped as XML character data. Control characters that XML
// cannot hold as such are written as character references; NUL, which no
// XML text can hold, is dropped.
void AppendEscaped(std::string& out, std::string_view s) {
  // Start of the bytes not yet copied. For "a<b" the match at i = 1 appends "a" and then "&lt;",
  // run becomes 2, and the append after the loop adds "b".
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and fall into the
    // control character branch.
    unsigned char c = static_cast<unsigned char>(s[i]);
    const char* rep = nullptr;
    // The longest reference, such as "&#x1F;", takes six characters and the terminator, so eight
    // bytes are enough.
    char buf[8];
    if (c == '&') rep = "&amp;";
    else if (c == '<') rep = "&lt;";
    else if (c == '>') rep = "&gt;";
    else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      if (c == 0) {
        // An empty but non-null replacement: the run before the NUL is still copied and the byte
        // itself is skipped.
        rep = "";
      } else {
        static const char hex[] = "0123456789ABCDEF";
        buf[0] = '&', buf[1] = '#', buf[2] = 'x';
        int n = 3;
        if (c >= 16) buf[n++] = hex[c >> 4];
        buf[n++] = hex[c & 15];
        buf[n++] = ';';
        buf[n] = 0;
        rep = buf;
      }
    }
    if (rep) {
      out.append(s.data() + run, i - run);
      out += rep;
      run = i + 1;
    }
  }
  out.append(s.data() + run, s.size() - run);
}

// A streaming writer of elements with the layout of the mapping. With a
// sink, the text written so far is handed on whenever it reaches
// kPieceBytes (at the start of an element), so that the whole document is
// never held at once.
class TextOut {
public:
  static constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

  TextOut(bool indent, const XmlObjectSerializer::Sink* sink) : m_indent(indent), m_sink(sink) {
    if (m_sink) m_out.reserve(kPieceBytes + (kPieceBytes >> 2));
  }
  std::string& Buffer() { return m_out; }
  // Hands the text written so far to the sink (with one).
  void Flush() {
    if (!m_sink || m_out.empty()) return;
    (*m_sink)(m_out);
    m_out.clear();
  }

  void Start(std::string_view name) {
    // The size is tested only here, so a long text can push a piece well past the limit. A piece
    // may also end inside a start tag, as the pending '>' is written after the flush.
    if (m_sink && m_out.size() >= kPieceBytes) Flush();
    CloseStartTag();
    if (!m_open.empty()) m_open.back().hasChildren = true;
    // The first element gets no line break, because the declaration, when there is one, brings its
    // own. The indent is two blanks per open ancestor: a child of the root gets 2, a grandchild 4.
    if (m_indent && m_started) {
      m_out.push_back('\n');
      m_out.append(2 * m_open.size(), ' ');
    }
    m_started = true;
    m_out.push_back('<');
    m_out += name;
    m_open.push_back({name, false});
    m_startOpen = true;
  }
  // Must come after Start and before any Text, child or End, while the start tag is still open;
  // this isn't checked here.
  void Attribute(std::string_view name, std::string_view value) {
    m_out.push_back(' ');
    m_out += name;
    m_out += "=\"";
    m_out += value;  // only namespace names and class names: nothing to escape
    m_out.push_back('"');
  }
  void Text(std::string_view text) {
    // Returning before the start tag is closed lets End write an empty value as "<a />".
    if (text.empty()) return;
    CloseStartTag();
    AppendEscaped(m_out, text);
  }
  void End() {
    Open e = m_open.back();
    m_open.pop_back();
    if (m_startOpen) {
      m_out += " />";
      m_startOpen = false;
    } else {
      // Only an element with child elements gets its end tag on a new line; after plain text the
      // added blanks would become part of the value.
      if (m_indent && e.hasChildren) {
        m_out.push_back('\n');
        m_out.append(2 * m_open.size(), ' ');
      }
      m_out += "</";
      m_out += e.name;
      m_out.push_back('>');
    }
  }

private:
  struct Open {
    // A view, so the name passed to Start has to stay alive until the matching End.
    std::string_view name;
    bool hasChildren;
  };
  void CloseStartTag() {
    if (m_startOpen) {
      m_out.push_back('>');
      m_startOpen = false;
    }
  }
  std::string m_out;
  std::vector<Open> m_open;
  bool m_indent;
  const XmlObjectSerializer::Sink* m_sink;
  bool m_started = false;
  bool m_startOpen = false;
};

// The kind is tested before the cast, since v points to a Str only for a nullable string. Lists,
// dictionaries and enumerations are never null by this test.
bool IsNull(const TypeInfo& t, const void* v) {
  switch (t.Kind()) {
    case TypeKind::Scalar: return t.AsScalar()->Scalar() == ScalarKind::NullableString && !static_cast<const Str*>(v)->has_value();
    case TypeKind::Record: return t.AsRecord()->Peek(v) == nullptr;
    case TypeKind::Optional: return !t.AsOptional()->HasValue(v);
    default: return false;
  }
}

// A NullableList: an optional whose inner type is a list or dictionary.
bool IsAbsentCollection(const TypeInfo& t) {
  // Looks at the type alone and requires an optional; whether the value is missing is for the
  // caller to test with IsNull.
  const TypeKind inner = t.AsOptional()->Inner().Kind();
  return inner == TypeKind::List || inner == TypeKind::Dictionary;
}

class Writer {
public:
  Writer(const TypeRegistry& reg, bool indent, const XmlObjectSerializer::Sink* sink = nullptr)
      : m_reg(reg), m_out(indent, sink) {}

  std::string& Buffer() { return m_out.Buffer(); }
  void Flush() { m_out.Flush(); }

  // One complete element for a value (xsi:nil when null).
  void Element(std::string_view name, const TypeInfo& t, const void* v, int depth) {
    if (depth > XmlObjectSerializer::kMaxDepth)
      throw InvalidOperationException(
          Concat("The objects nest deeper than ", std::to_string(XmlObjectSerializer::kMaxDepth), " levels."));
    if (name.empty()) throw InvalidOperationException(Concat("The type ", t.FullName(), " has no XML form."));
    // Comes before the switch, so the branches below can rely on a record being present and an
    // optional holding a value.
    if (IsNull(t, v)) {
      StartElement(name, depth);
      m_out.Attribute("xsi:nil", "true");
      m_out.End();
      return;
    }
    switch (t.Kind()) {
      case TypeKind::Scalar:
        StartElement(name, depth);
        m_text.clear();
        xmltext::AppendScalar(m_text, t.AsScalar()->Scalar(), v);
        m_out.Text(m_text);
        m_out.End();
        return;
      case TypeKind::Enum: {
        const EnumType& et = *t.AsEnum();
        std::int64_t value = et.GetValue(v);
        const std::string* text = et.Enum().NameOf(value);
        if (!text)
          throw InvalidOperationException(Concat("Instance validation error: '", std::to_string(value),
                                                 "' is not a valid value for ", et.Enum().Name(), "."));
        StartElement(name, depth);
        m_out.Text(*text);
        m_out.End();
        return;
      }
      // An optional adds no element of its own, so name and depth pass through unchanged.
      case TypeKind::Optional: Element(name, t.AsOptional()->Inner(), t.AsOptional()->Value(v), depth); return;
      case TypeKind::Record: Record(name, *t.AsRecord(), v, depth); return;
      case TypeKind::List: {
        const ListType& lt = *t.AsList();
        const TypeInfo& item = lt.ItemType();
        StartElement(name, depth);
        std::size_t n = lt.Count(v);
        // Null items are written as nil elements, unlike most null members, so the number and
        // positions of the items survive.
        for (std::size_t i = 0; i < n; ++i) Element(item.XmlName(), item, lt.ItemAt(v, i), depth + 1);
        m_out.End();
        return;
      }
      case TypeKind::Dictionary: {
        const DictionaryType& dt = *t.AsDictionary();
        StartElement(name, depth);
        dt.ForEachEntry(v, [&](const void* key, const void* value) {
          m_out.Start("item");
          m_out.Start("key");
          // The key sits below "item" and "key", hence three levels down: for a dictionary at
          // depth 2 it is written at depth 5.
          Element(dt.KeyType().XmlName(), dt.KeyType(), key, depth + 3);
          m_out.End();
          m_out.Start("value");
          Element(dt.ValueType().XmlName(), dt.ValueType(), value, depth + 3);
          m_out.End();
          m_out.End();
        });
        m_out.End();
        return;
      }
      case TypeKind::BackRef:
      case TypeKind::Opaque: break;
    }
    throw InvalidOperationException(Concat("The type ", t.FullName(), " has no XML form."));
  }

private:
  void StartElement(std::string_view name, int depth) {
    m_out.Start(name);
    // Declared once on the root, where the xsi prefix of every nil and type attribute below it
    // resolves.
    if (depth == 0) {
      m_out.Attribute("xmlns:xsi", kXsiNs);
      m_out.Attribute("xmlns:xsd", kXsdNs);
    }
  }

  void Record(std::string_view name, const RecordType& rt, const void* v, int depth) {
    const Reflectable& obj = *rt.Peek(v);
    const ClassInfo& declared = rt.Class();
    // Looked up by the runtime class of the object, which may be derived from the declared one;
    // null means that class isn't accepted here.
    const ClassInfo* cls = declared.FindAccepted(std::type_index(typeid(obj)));
    if (!cls) {
      const ClassInfo* actual = m_reg.DynamicClass(obj);
      throw InvalidOperationException(Concat("The type ", actual ? actual->FullName() : std::string(typeid(obj).name()),
                                             " was not expected. Use the XmlInclude or SoapInclude attribute to "
                                             "specify types that are not known statically."));
    }
    // The path holds only the records enclosing this one, so an object referenced by two siblings
    // is simply written twice, while one that contains itself is caught.
    if (std::find(m_path.begin(), m_path.end(), &obj) != m_path.end())
      throw InvalidOperationException(
          Concat("A circular reference was detected while serializing an object of type ", cls->FullName(), "."));
    StartElement(name, depth);
    if (cls != &declared) m_out.Attribute("xsi:type", cls->XmlName());
    m_path.push_back(&obj);
    for (const MemberInfo* m : cls->XmlMembers()) {
      const TypeInfo& mt = m->Type();
      const void* p = m->Peek(obj);
      // Declared outside the branch because p may point into it until Element has returned.
      std::optional<ScratchValue> copy;
      // No direct address for this member: its value is fetched into scratch storage instead.
      if (!p) {
        copy.emplace(mt);
        m->Get(obj, copy->Get());
        p = copy->Get();
      }
      // A null member is left out. Only an optional scalar or enumeration is
      // written as nil; an absent NullableList is left out like any other
      // null member.
      if (IsNull(mt, p) && (mt.Kind() != TypeKind::Optional || IsAbsentCollection(mt))) continue;
      Element(m->Name(), mt, p, depth + 1);
    }
    m_path.pop_back();
    m_out.End();
  }

  const TypeRegistry& m_reg;
  TextOut m_out;
  std::vector<const Reflectable*> m_path;  // records being written, outermost first
  std::string m_text;
};

}  // namespace

namespace {

// The declaration and the root element into w.
void WriteDocument(Writer& w, const TypeInfo& declared, const void* value, const XmlWriteOptions& options) {
  std::string& out = w.Buffer();
  // Without an encoding name the whole declaration is left out.
  if (!options.encoding.empty()) {
    out += "<?xml version=\"1.0\" encoding=\"";
    out += options.encoding;
    out += "\"?>";
    if (options.indent) out.push_back('\n');
  }
  // Wraps errors from the walk, including those a sink raises during it, and keeps the original as
  // the inner exception. With a sink, earlier pieces may already have been delivered by then.
  try {
    w.Element(declared.XmlName(), declared, value, 0);
  } catch (const Exception&) {
    throw InvalidOperationException("There was an error generating the XML document.", CurrentAsInner());
  }
}

}  // namespace

std::string XmlObjectSerializer::Write(const TypeRegistry& registry, const TypeInfo& declared, const void* value,
                                       const XmlWriteOptions& options) {
  Writer w(registry, options.indent);
  WriteDocument(w, declared, value, options);
  // Buffer returns a reference, so without the move the whole document would be copied.
  return std::move(w.Buffer());
}

void XmlObjectSerializer::WriteTo(const TypeRegistry& registry, const TypeInfo& declared, const void* value,
                                  const XmlWriteOptions& options, const Sink& sink) {
  Writer w(registry, options.indent, &sink);
  WriteDocument(w, declared, value, options);
  // Delivers what is left since the last full piece; a document that never reached the limit
  // arrives entirely through this call.
  w.Flush();
}

}  // namespace platform

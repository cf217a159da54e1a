// Reading XML documents into values through the type registry.
#include <cstring>
#include <pugixml.hpp>

#include "platform/core/XmlObjectSerializer.h"
#include "platform/core/detail/XmlScalarText.h"

namespace platform {
namespace {

constexpr std::string_view kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

// Whitespace-only text that is an element's only child is kept (a string of
// blanks stays a string of blanks); other whitespace between elements is not.
// Character data that comes before an element's first child node is the
// element's own value instead of a node of its own (the reader reads it
// first: see Text and FirstElement), which spares a node per scalar.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

bool IsXmlBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

bool IsText(pugi::xml_node_type t) { return t == pugi::node_pcdata || t == pugi::node_cdata; }
bool IsText(const pugi::xml_node& n) { return IsText(n.type()); }

// Whether the element name `name` is exactly `key` (the same test as a
// look-up by name).
bool IsNamed(const char* name, const std::string& key) { return std::string_view(name) == key; }

// The xsi attributes of an element, and the prefix bound to the schema
// instance namespace for its content.
struct XsiAttrs {
  bool nil = false;
  const char* type = nullptr;
  std::string_view prefix;
};

bool IsPrefixed(const char* name, std::string_view prefix, std::string_view local) {
  std::size_t n = std::strlen(name);
  return n == prefix.size() + 1 + local.size() && std::memcmp(name, prefix.data(), prefix.size()) == 0 &&
         name[prefix.size()] == ':' && std::memcmp(name + prefix.size() + 1, local.data(), local.size()) == 0;
}

XsiAttrs ScanAttrList(const pugi::xml_attribute& first, std::string_view prefix) {
  XsiAttrs a;
  a.prefix = prefix;
  // A namespace declaration on this element rebinds the prefix first.
  for (pugi::xml_attribute at = first; at; at = at.next_attribute()) {
    const char* n = at.name();
    if (std::strncmp(n, "xmlns:", 6) == 0 && at.value() == kXsiNs) a.prefix = std::string_view(n + 6);
  }
  for (pugi::xml_attribute at = first; at; at = at.next_attribute()) {
    const char* n = at.name();
    if (IsPrefixed(n, a.prefix, "nil")) {
      std::string_view v = at.value();
      a.nil = v == "true" || v == "1";
    } else if (IsPrefixed(n, a.prefix, "type")) {
      a.type = at.value();
    }
  }
  return a;
}

// Most elements have no attributes: only those with some are scanned.
inline XsiAttrs ScanAttrs(const pugi::xml_node& node, std::string_view prefix) {
  const pugi::xml_attribute first = node.first_attribute();
  if (!first) return XsiAttrs{false, nullptr, prefix};
  return ScanAttrList(first, prefix);
}

class Reader {
public:
  explicit Reader(std::string_view source) : m_end(source.size()) {}

  // Where the failure happened: the node being read.
  std::size_t Offset() const {
    if (m_atEnd) return m_end;
    std::ptrdiff_t off = m_current ? m_current.offset_debug() : 0;
    return off < 0 ? 0 : static_cast<std::size_t>(off);
  }

  void Root(const pugi::xml_document& doc, const TypeInfo& declared, void* out) {
    pugi::xml_node root = doc.document_element();
    if (!root) {
      m_atEnd = true;
      throw XmlException("Root element is missing.");
    }
    Mark(root);
    const char* ns = root.attribute("xmlns").value();
    if (declared.XmlName() != root.name() || *ns)
      throw InvalidOperationException(Concat("<", root.name(), " xmlns='", ns, "'> was not expected."));
    Element(root, declared, out, 0, "xsi");
  }

private:
  // Remembers the node being read; its offset is found only on failure.
  void Mark(const pugi::xml_node& n) { m_current = n; }

  static void CheckDepth(int depth) {
    if (depth > XmlObjectSerializer::kMaxDepth)
      throw XmlException(Concat("The document nests deeper than ", std::to_string(XmlObjectSerializer::kMaxDepth),
                                " levels."));
  }

  // Reads one element into *out, a constructed value of t.
  void Element(const pugi::xml_node& node, const TypeInfo& t, void* out, int depth, std::string_view prefix) {
    CheckDepth(depth);
    Mark(node);
    XsiAttrs a = ScanAttrs(node, prefix);
    if (a.nil) {
      SetNull(t, out);
      return;
    }
    switch (t.Kind()) {
      case TypeKind::Scalar: xmltext::ParseScalar(Text(node), t.AsScalar()->Scalar(), out); return;
      case TypeKind::Enum: {
        const EnumType& et = *t.AsEnum();
        std::string_view text = Text(node);
        auto value = et.Enum().ValueOf(text);
        if (!value)
          throw InvalidOperationException(
              Concat("Instance validation error: '", text, "' is not a valid value for ", et.Enum().Name(), "."));
        et.SetValue(out, *value);
        return;
      }
      case TypeKind::Optional: {
        const OptionalType& ot = *t.AsOptional();
        Element(node, ot.Inner(), ot.Emplace(out), depth, prefix);
        return;
      }
      case TypeKind::Record: Record(node, *t.AsRecord(), out, depth, a); return;
      case TypeKind::List: ListItems(node, *t.AsList(), out, depth, a.prefix); return;
      case TypeKind::Dictionary: DictionaryItems(node, *t.AsDictionary(), out, depth, a.prefix); return;
      case TypeKind::BackRef:
      case TypeKind::Opaque: break;
    }
    throw InvalidOperationException(Concat("The type ", t.FullName(), " has no XML form."));
  }

  static void SetNull(const TypeInfo& t, void* out) {
    switch (t.Kind()) {
      case TypeKind::Scalar:
        if (t.AsScalar()->Scalar() == ScalarKind::NullableString) static_cast<Str*>(out)->reset();
        return;
      case TypeKind::Record: t.AsRecord()->Set(out, nullptr); return;
      case TypeKind::Optional: t.AsOptional()->Reset(out); return;
      default: return;  // a value that cannot be null keeps its default
    }
  }

  // The text of a scalar element: its character data and CDATA sections in
  // order (comments and processing instructions left out). The element's
  // own value is the character data before its first child node.
  std::string_view Text(const pugi::xml_node& node) {
    const char* own = node.value();
    pugi::xml_node c = node.first_child();
    // A null handle's type is node_null: one call tests both.
    const pugi::xml_node_type type = c.type();
    if (type == pugi::node_null) return own;
    if (!*own && IsText(type) && c.next_sibling().type() == pugi::node_null) return c.value();
    m_buffer.assign(own);
    for (; c; c = c.next_sibling()) {
      if (IsText(c)) {
        m_buffer += c.value();
      } else if (c.type() == pugi::node_element) {
        Mark(c);
        throw XmlException(Concat("The element <", c.name(), "> stands where text is expected."));
      }
    }
    return m_buffer;
  }

  void Record(const pugi::xml_node& node, const RecordType& rt, void* out, int depth, const XsiAttrs& a) {
    const ClassInfo& declared = rt.Class();
    const ClassInfo* cls = &declared;
    if (a.type) {
      std::string_view name = a.type;
      if (std::size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
      cls = declared.FindAccepted(name);
      if (!cls)
        throw InvalidOperationException(Concat("The specified type was not recognized: name='", name,
                                               "', namespace='', at <", node.name(), " xmlns=''>."));
    }
    if (!cls->CanCreate())
      throw InvalidOperationException(Concat("The specified type is abstract: name='", cls->XmlName(),
                                             "', namespace='', at <", node.name(), " xmlns=''>."));
    std::shared_ptr<Reflectable> obj = cls->Create();
    // Elements usually come in member order: the member after the last one
    // found is tried first, the class's table only when that fails.
    const std::vector<const MemberInfo*>& members = cls->XmlMembers();
    std::size_t next = 0;
    for (pugi::xml_node c = node.first_child();; c = c.next_sibling()) {
      const pugi::xml_node_type type = c.type();
      if (type == pugi::node_null) break;
      if (type != pugi::node_element) continue;
      const char* name = c.name();
      const std::size_t index =
          next < members.size() && IsNamed(name, members[next]->Name()) ? next : cls->XmlMemberIndex(name);
      if (index == ClassInfo::kNoMember) continue;
      next = index + 1;
      Member(*obj, *members[index], c, depth + 1, a.prefix);
    }
    rt.Set(out, std::move(obj));
  }

  void Member(Reflectable& obj, const MemberInfo& m, const pugi::xml_node& node, int depth, std::string_view prefix) {
    const TypeInfo& t = m.Type();
    if (m.FillsInPlace()) {
      // The collection the member already holds takes the items.
      CheckDepth(depth);
      Mark(node);
      void* target = m.InPlace(obj);
      if (!target) throw InvalidOperationException(Concat("The member ", m.Name(), " cannot be filled in place."));
      XsiAttrs a = ScanAttrs(node, prefix);
      if (a.nil) return;
      if (const ListType* lt = t.AsList()) ListItems(node, *lt, target, depth, a.prefix);
      else DictionaryItems(node, *t.AsDictionary(), target, depth, a.prefix);
      return;
    }
    if (t.Kind() != TypeKind::List && t.Kind() != TypeKind::Dictionary) {
      // Only a field has storage of its own (a property's is always null).
      if (void* field = m.Kind() == MemberKind::Field ? m.FieldStorage(obj) : nullptr) {
        Element(node, t, field, depth, prefix);
        return;
      }
    }
    ScratchValue value(t);
    Element(node, t, value.Get(), depth, prefix);
    Mark(node);
    m.Set(obj, value.Get());
  }

  void ListItems(const pugi::xml_node& node, const ListType& lt, void* list, int depth, std::string_view prefix) {
    const TypeInfo& item = lt.ItemType();
    const std::string& name = item.XmlName();
    auto isItem = [&](const pugi::xml_node& c, pugi::xml_node_type type) {
      return type == pugi::node_element && std::strcmp(name.c_str(), c.name()) == 0;
    };
    // Room for the items at once (a list that can make room): one per
    // element child, counted without reading names and up to a bound, so
    // that a long list grows as it goes rather than being walked twice.
    constexpr std::size_t kCountedItems = 64;
    std::size_t count = 0;
    for (pugi::xml_node c = node.first_child(); count < kCountedItems; c = c.next_sibling()) {
      const pugi::xml_node_type type = c.type();
      if (type == pugi::node_null) break;
      if (type == pugi::node_element) ++count;
    }
    if (count == 0) return;
    lt.Reserve(list, count);
    for (pugi::xml_node c = node.first_child();; c = c.next_sibling()) {
      const pugi::xml_node_type type = c.type();
      if (type == pugi::node_null) break;
      if (!isItem(c, type)) continue;
      ScratchValue value(item);
      Element(c, item, value.Get(), depth + 1, prefix);
      lt.Add(list, value.Get());
    }
  }

  // The next element child from `c` on, skipping comments, processing
  // instructions and blank text; other text fails.
  pugi::xml_node NextElement(pugi::xml_node c, const char* expected) {
    for (; c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element) return c;
      if (IsText(c) && !IsXmlBlank(c.value())) {
        Mark(c.parent());
        throw XmlException(Concat("Element '", expected, "' was not found."));
      }
    }
    return c;
  }

  // The first element child of `parent`, as NextElement finds it; the
  // parent's own value is text before its first child.
  pugi::xml_node FirstElement(const pugi::xml_node& parent, const char* expected) {
    if (!IsXmlBlank(parent.value())) {
      Mark(parent);
      throw XmlException(Concat("Element '", expected, "' was not found."));
    }
    return NextElement(parent.first_child(), expected);
  }

  // Exactly one element named `name` inside `wrapper`, read as a value of t.
  void Wrapped(const pugi::xml_node& wrapper, const TypeInfo& t, void* out, int depth, std::string_view prefix) {
    pugi::xml_node e = FirstElement(wrapper, t.XmlName().c_str());
    if (!e || t.XmlName() != e.name()) {
      Mark(e ? e : wrapper);
      throw InvalidOperationException(
          e ? Concat("<", e.name(), " xmlns=''> was not expected.") : Concat("Element '", t.XmlName(), "' was not found."));
    }
    Element(e, t, out, depth, ScanAttrs(wrapper, prefix).prefix);
    if (pugi::xml_node extra = NextElement(e.next_sibling(), t.XmlName().c_str())) {
      Mark(extra);
      throw XmlException(Concat("The element <", extra.name(), "> is not expected after the ", t.XmlName(), "."));
    }
  }

  // The strict item/key/value form of a dictionary.
  void DictionaryItems(const pugi::xml_node& node, const DictionaryType& dt, void* dict, int depth,
                       std::string_view prefix) {
    CheckDepth(depth + 3);
    for (pugi::xml_node item = FirstElement(node, "item"); item;
         item = NextElement(item.next_sibling(), "item")) {
      Mark(item);
      if (std::strcmp(item.name(), "item") != 0) throw XmlException("Element 'item' was not found.");
      std::string_view itemPrefix = ScanAttrs(item, prefix).prefix;
      pugi::xml_node key = FirstElement(item, "key");
      if (!key || std::strcmp(key.name(), "key") != 0) {
        Mark(key ? key : item);
        throw XmlException("Element 'key' was not found.");
      }
      pugi::xml_node value = NextElement(key.next_sibling(), "value");
      if (!value || std::strcmp(value.name(), "value") != 0) {
        Mark(value ? value : item);
        throw XmlException("Element 'value' was not found.");
      }
      if (pugi::xml_node extra = NextElement(value.next_sibling(), "item")) {
        Mark(extra);
        throw XmlException(Concat("The element <", extra.name(), "> is not expected in an item."));
      }
      ScratchValue k(dt.KeyType());
      ScratchValue v(dt.ValueType());
      Wrapped(key, dt.KeyType(), k.Get(), depth + 3, itemPrefix);
      Wrapped(value, dt.ValueType(), v.Get(), depth + 3, itemPrefix);
      Mark(item);
      const TypeInfo& kt = dt.KeyType();
      // A nil key element is a null key whatever the key type: a key type
      // that cannot hold null would otherwise read it as its default value.
      const std::string_view keyPrefix = ScanAttrs(key, itemPrefix).prefix;
      bool nullKey = ScanAttrs(FirstElement(key, kt.XmlName().c_str()), keyPrefix).nil ||
                     (kt.AsScalar() && kt.AsScalar()->Scalar() == ScalarKind::NullableString &&
                      !static_cast<const Str*>(k.Get())->has_value()) ||
                     (kt.AsRecord() && !kt.AsRecord()->Peek(k.Get()));
      if (nullKey) throw ArgumentNullException("key");
      if (!dt.TryAdd(dict, k.Get(), v.Get()))
        throw ArgumentException("An item with the same key has already been added.", std::nullopt);
    }
  }

  std::size_t m_end;
  pugi::xml_node m_current;
  bool m_atEnd = false;
  std::string m_buffer;
};

// Parses UTF-8 text; a text that is not well-formed fails with the parser's
// message at its position. A document without element parses when
// `allowNoRoot` (its root then is empty).
void Parse(pugi::xml_document& doc, std::string_view text, bool allowNoRoot) {
  pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
  if (res || (allowNoRoot && res.status == pugi::status_no_document_element)) return;
  int line = 0, column = 0;
  XmlTextPosition(text, static_cast<std::size_t>(res.offset < 0 ? 0 : res.offset), line, column);
  throw XmlDocumentException(line, column, XmlException(std::string(res.description())).Clone());
}

void ReadUtf8(const TypeInfo& declared, std::string_view text, void* out) {
  pugi::xml_document doc;
  Parse(doc, text, false);
  int line = 0, column = 0;
  // The value is read into a temporary and handed over only when complete.
  ScratchValue value(declared);
  Reader reader(text);
  try {
    reader.Root(doc, declared, value.Get());
  } catch (const std::exception&) {
    XmlTextPosition(text, reader.Offset(), line, column);
    throw XmlDocumentException(line, column, CurrentAsInner());
  }
  declared.MoveAssign(out, value.Get());
}

}  // namespace

XmlDocumentException::XmlDocumentException(int line, int column, std::shared_ptr<const Exception> cause, Where where)
    : InvalidOperationException(
          Concat("There is an error in XML document (", std::to_string(line), ", ", std::to_string(column), ")."),
          std::move(cause), where),
      m_line(line),
      m_column(column) {}

void XmlObjectSerializer::ReadBytes(const TypeRegistry&, const TypeInfo& declared, std::string_view bytes, void* out) {
  std::string storage;
  ReadUtf8(declared, XmlBytesToUtf8(bytes, true, storage), out);
}

XmlRootElement ReadXmlRoot(std::string_view bytes) {
  std::string storage;
  const std::string_view text = XmlBytesToUtf8(bytes, true, storage);
  pugi::xml_document doc;
  Parse(doc, text, true);
  XmlRootElement root;
  const pugi::xml_node element = doc.document_element();
  if (!element) return root;
  root.name = element.name();
  const std::ptrdiff_t offset = element.offset_debug();
  XmlTextPosition(text, offset < 0 ? 0 : static_cast<std::size_t>(offset), root.line, root.column);
  return root;
}

void XmlObjectSerializer::ReadText(const TypeRegistry&, const TypeInfo& declared, std::string_view text, void* out) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  ReadUtf8(declared, text, out);
}

}  // namespace platform

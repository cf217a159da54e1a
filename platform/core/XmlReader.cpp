// Reading XML documents into values through the type registry. The text is
// parsed by the strict parse (XmlWellFormed.h), which refuses what is not
// well-formed XML and gives the tree walked here.
#include "platform/core/XmlObjectSerializer.h"
#include "platform/core/XmlWellFormed.h"
#include "platform/core/detail/XmlScalarText.h"

namespace platform {
namespace {

constexpr std::string_view kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

bool IsXmlBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// The xsi attributes of an element, and the prefix bound to the schema
// instance namespace for its content.
struct XsiAttrs {
  bool nil = false;
  bool hasType = false;
  std::string_view type;
  std::string_view prefix;
};

bool IsPrefixed(std::string_view name, std::string_view prefix, std::string_view local) {
  return name.size() == prefix.size() + 1 + local.size() && name.starts_with(prefix) && name[prefix.size()] == ':' &&
         name.ends_with(local);
}

XsiAttrs ScanAttrList(const XmlAttribute* first, std::string_view prefix) {
  XsiAttrs a;
  a.prefix = prefix;
  // A namespace declaration on this element rebinds the prefix first.
  for (const XmlAttribute* at = first; at; at = at->next)
    if (at->name.starts_with("xmlns:") && at->value == kXsiNs) a.prefix = at->name.substr(6);
  for (const XmlAttribute* at = first; at; at = at->next) {
    if (IsPrefixed(at->name, a.prefix, "nil")) {
      a.nil = at->value == "true" || at->value == "1";
    } else if (IsPrefixed(at->name, a.prefix, "type")) {
      a.hasType = true;
      a.type = at->value;
    }
  }
  return a;
}

// Most elements have no attributes: only those with some are scanned.
inline XsiAttrs ScanAttrs(const XmlNode& node, std::string_view prefix) {
  if (!node.firstAttribute) return XsiAttrs{false, false, {}, prefix};
  return ScanAttrList(node.firstAttribute, prefix);
}

class Reader {
public:
  Reader(const XmlTree& tree, std::string_view source) : m_tree(tree), m_end(source.size()) {}

  // Where the failure happened: the node being read.
  std::size_t Offset() const {
    if (m_atEnd) return m_end;
    return m_current ? m_tree.Offset(*m_current) : 0;
  }

  void Root(const TypeInfo& declared, void* out) {
    const XmlNode* root = m_tree.Root();
    if (!root) {
      m_atEnd = true;
      throw XmlException("Root element is missing.");
    }
    Mark(root);
    std::string_view ns;
    for (const XmlAttribute* at = root->firstAttribute; at; at = at->next)
      if (at->name == "xmlns") {
        ns = at->value;
        break;
      }
    if (declared.XmlName() != root->name || !ns.empty())
      throw InvalidOperationException(Concat("<", root->name, " xmlns='", ns, "'> was not expected."));
    Element(*root, declared, out, 0, "xsi");
  }

private:
  // Remembers the node being read; its offset is found only on failure.
  void Mark(const XmlNode* n) { m_current = n; }

  static void CheckDepth(int depth) {
    if (depth > XmlObjectSerializer::kMaxDepth)
      throw XmlException(Concat("The document nests deeper than ", std::to_string(XmlObjectSerializer::kMaxDepth),
                                " levels."));
  }

  // Reads one element into *out, a constructed value of t.
  void Element(const XmlNode& node, const TypeInfo& t, void* out, int depth, std::string_view prefix) {
    CheckDepth(depth);
    Mark(&node);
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
  // order (comments and processing instructions leave no node). The
  // element's own value is the character data before its first child node.
  std::string_view Text(const XmlNode& node) {
    const XmlNode* c = node.firstChild;
    if (!c) return node.value;
    if (node.value.empty() && c->IsText() && !c->nextSibling) return c->value;
    m_buffer.assign(node.value);
    for (; c; c = c->nextSibling) {
      if (c->IsText()) {
        m_buffer += c->value;
      } else {
        Mark(c);
        throw XmlException(Concat("The element <", c->name, "> stands where text is expected."));
      }
    }
    return m_buffer;
  }

  void Record(const XmlNode& node, const RecordType& rt, void* out, int depth, const XsiAttrs& a) {
    const ClassInfo& declared = rt.Class();
    const ClassInfo* cls = &declared;
    if (a.hasType) {
      std::string_view name = a.type;
      if (std::size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
      cls = declared.FindAccepted(name);
      if (!cls)
        throw InvalidOperationException(Concat("The specified type was not recognized: name='", name,
                                               "', namespace='', at <", node.name, " xmlns=''>."));
    }
    if (!cls->CanCreate())
      throw InvalidOperationException(Concat("The specified type is abstract: name='", cls->XmlName(),
                                             "', namespace='', at <", node.name, " xmlns=''>."));
    std::shared_ptr<Reflectable> obj = cls->Create();
    // Elements usually come in member order: the member after the last one
    // found is tried first, the class's table only when that fails.
    const std::vector<const MemberInfo*>& members = cls->XmlMembers();
    std::size_t next = 0;
    for (const XmlNode* c = node.firstChild; c; c = c->nextSibling) {
      if (!c->IsElement()) continue;
      const std::string_view name = c->name;
      const std::size_t index =
          next < members.size() && name == members[next]->Name() ? next : cls->XmlMemberIndex(name);
      if (index == ClassInfo::kNoMember) continue;
      next = index + 1;
      Member(*obj, *members[index], *c, depth + 1, a.prefix);
    }
    rt.Set(out, std::move(obj));
  }

  void Member(Reflectable& obj, const MemberInfo& m, const XmlNode& node, int depth, std::string_view prefix) {
    const TypeInfo& t = m.Type();
    if (m.FillsInPlace()) {
      // The collection the member already holds takes the items.
      CheckDepth(depth);
      Mark(&node);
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
    Mark(&node);
    m.Set(obj, value.Get());
  }

  void ListItems(const XmlNode& node, const ListType& lt, void* list, int depth, std::string_view prefix) {
    const TypeInfo& item = lt.ItemType();
    const std::string_view name = item.XmlName();
    // Room for the items at once (a list that can make room): one per
    // element child, counted without reading names and up to a bound, so
    // that a long list grows as it goes rather than being walked twice.
    constexpr std::size_t kCountedItems = 64;
    std::size_t count = 0;
    for (const XmlNode* c = node.firstChild; c && count < kCountedItems; c = c->nextSibling)
      if (c->IsElement()) ++count;
    if (count == 0) return;
    lt.Reserve(list, count);
    for (const XmlNode* c = node.firstChild; c; c = c->nextSibling) {
      if (!c->IsElement() || c->name != name) continue;
      ScratchValue value(item);
      Element(*c, item, value.Get(), depth + 1, prefix);
      lt.Add(list, value.Get());
    }
  }

  // The next element child of `parent` from `c` on, skipping blank text;
  // other text fails.
  const XmlNode* NextElement(const XmlNode* c, const XmlNode& parent, std::string_view expected) {
    for (; c; c = c->nextSibling) {
      if (c->IsElement()) return c;
      if (!IsXmlBlank(c->value)) {
        Mark(&parent);
        throw XmlException(Concat("Element '", expected, "' was not found."));
      }
    }
    return nullptr;
  }

  // The first element child of `parent`, as NextElement finds it; the
  // parent's own value is text before its first child.
  const XmlNode* FirstElement(const XmlNode& parent, std::string_view expected) {
    if (!IsXmlBlank(parent.value)) {
      Mark(&parent);
      throw XmlException(Concat("Element '", expected, "' was not found."));
    }
    return NextElement(parent.firstChild, parent, expected);
  }

  // Exactly one element named `name` inside `wrapper`, read as a value of t.
  void Wrapped(const XmlNode& wrapper, const TypeInfo& t, void* out, int depth, std::string_view prefix) {
    const XmlNode* e = FirstElement(wrapper, t.XmlName());
    if (!e || t.XmlName() != e->name) {
      Mark(e ? e : &wrapper);
      throw InvalidOperationException(
          e ? Concat("<", e->name, " xmlns=''> was not expected.")
            : Concat("Element '", t.XmlName(), "' was not found."));
    }
    Element(*e, t, out, depth, ScanAttrs(wrapper, prefix).prefix);
    if (const XmlNode* extra = NextElement(e->nextSibling, wrapper, t.XmlName())) {
      Mark(extra);
      throw XmlException(Concat("The element <", extra->name, "> is not expected after the ", t.XmlName(), "."));
    }
  }

  // The strict item/key/value form of a dictionary.
  void DictionaryItems(const XmlNode& node, const DictionaryType& dt, void* dict, int depth, std::string_view prefix) {
    CheckDepth(depth + 3);
    for (const XmlNode* item = FirstElement(node, "item"); item; item = NextElement(item->nextSibling, node, "item")) {
      Mark(item);
      if (item->name != "item") throw XmlException("Element 'item' was not found.");
      std::string_view itemPrefix = ScanAttrs(*item, prefix).prefix;
      const XmlNode* key = FirstElement(*item, "key");
      if (!key || key->name != "key") {
        Mark(key ? key : item);
        throw XmlException("Element 'key' was not found.");
      }
      const XmlNode* value = NextElement(key->nextSibling, *item, "value");
      if (!value || value->name != "value") {
        Mark(value ? value : item);
        throw XmlException("Element 'value' was not found.");
      }
      if (const XmlNode* extra = NextElement(value->nextSibling, *item, "item")) {
        Mark(extra);
        throw XmlException(Concat("The element <", extra->name, "> is not expected in an item."));
      }
      ScratchValue k(dt.KeyType());
      ScratchValue v(dt.ValueType());
      Wrapped(*key, dt.KeyType(), k.Get(), depth + 3, itemPrefix);
      Wrapped(*value, dt.ValueType(), v.Get(), depth + 3, itemPrefix);
      Mark(item);
      const TypeInfo& kt = dt.KeyType();
      // A nil key element is a null key whatever the key type: a key type
      // that cannot hold null would otherwise read it as its default value.
      const std::string_view keyPrefix = ScanAttrs(*key, itemPrefix).prefix;
      bool nullKey = ScanAttrs(*FirstElement(*key, kt.XmlName()), keyPrefix).nil ||
                     (kt.AsScalar() && kt.AsScalar()->Scalar() == ScalarKind::NullableString &&
                      !static_cast<const Str*>(k.Get())->has_value()) ||
                     (kt.AsRecord() && !kt.AsRecord()->Peek(k.Get()));
      if (nullKey) throw ArgumentNullException("key");
      if (!dt.TryAdd(dict, k.Get(), v.Get()))
        throw ArgumentException("An item with the same key has already been added.", std::nullopt);
    }
  }

  const XmlTree& m_tree;
  std::size_t m_end;
  const XmlNode* m_current = nullptr;
  bool m_atEnd = false;
  std::string m_buffer;
};

// Parses UTF-8 text into *tree; a text that is not well-formed fails with
// the cause at its position. A document without element parses when
// `allowNoRoot` (its tree then has no root).
void Parse(XmlTree& tree, std::string_view text, bool allowNoRoot) {
  if (XmlFault fault; !ParseXmlTree(text, allowNoRoot, tree, fault)) {
    int line = 0, column = 0;
    XmlTextPosition(text, fault.offset, line, column);
    throw XmlDocumentException(line, column, XmlException(std::move(fault.cause)).Clone());
  }
}

void ReadUtf8(const TypeInfo& declared, std::string_view text, void* out) {
  XmlTree tree;
  Parse(tree, text, false);
  int line = 0, column = 0;
  // The value is read into a temporary and handed over only when complete.
  ScratchValue value(declared);
  Reader reader(tree, text);
  try {
    reader.Root(declared, value.Get());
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
  XmlTree tree;
  Parse(tree, text, true);
  XmlRootElement root;
  const XmlNode* element = tree.Root();
  if (!element) return root;
  root.name = element->name;
  // The position of its name, where the reader places an error at the root.
  XmlTextPosition(text, tree.Offset(*element), root.line, root.column);
  return root;
}

void XmlObjectSerializer::ReadText(const TypeRegistry&, const TypeInfo& declared, std::string_view text, void* out) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  ReadUtf8(declared, text, out);
}

}  // namespace platform

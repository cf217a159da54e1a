// The type registry's tables and how they grow.
//
// Staging copy. A module (AddModule) or a container instantiation met for
// the first time (TypeOf -> Extend) never changes the published table: under
// the write lock it copies the published maps into a staging TypeTable,
// makes its new TypeInfo, ClassInfo and EnumInfo entries there (owned by the
// staging table), and Resolve() checks and completes them (names, bases,
// accepted derived classes, XML member order). A failure throws and the
// staging table is dropped with everything it made: nothing of the module
// is kept.
//
// Atomic publish. Publish() moves the new entries into the registry's own
// lists and stores the staging table as the current one with release order;
// readers load it with acquire order (Current()), so a reader sees either
// the old table or the new one, each complete, and takes no lock.
//
// Tables never freed. A reader may still hold an older table (or an entry
// reached through it) while a newer one is published, so every table ever
// published and every entry stay alive until the registry itself goes. The
// cost is one map copy per module or new instantiation, a few dozen in a run.
//
// Why the const_casts are safe. The name and resolution passes below write
// through const_cast only into entries that have no value yet: an XML or
// full name that is still empty, a class whose resolution state is not
// "done". Every published entry is complete (its names set when it has one,
// its state "done"), so for published entries these passes only read; the
// writes land in entries the staging table made, under the write lock,
// before anyone else can see them. MemberInfo::InPlace casts away the const
// of a reference a getter returned into an object that is itself not const.

#include "platform/core/TypeRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "platform/core/TypeModule.h"

namespace platform {
namespace {

std::string Demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = (status == 0 && out) ? out : name;
  std::free(out);
  return s;
}

std::string Capitalized(const std::string& s) {
  std::string out = s;
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

struct ScalarNames {
  const char* xml;
  const char* full;
};

ScalarNames NamesOf(ScalarKind k) {
  switch (k) {
    case ScalarKind::NullableString:
    case ScalarKind::String: return {"string", "System.String"};
    case ScalarKind::Bool: return {"boolean", "System.Boolean"};
    case ScalarKind::Int32: return {"int", "System.Int32"};
    case ScalarKind::Int64: return {"long", "System.Int64"};
    case ScalarKind::UInt16: return {"unsignedShort", "System.UInt16"};
    case ScalarKind::UInt32: return {"unsignedInt", "System.UInt32"};
    case ScalarKind::UInt64: return {"unsignedLong", "System.UInt64"};
    case ScalarKind::Float: return {"float", "System.Single"};
    case ScalarKind::Double: return {"double", "System.Double"};
    case ScalarKind::DateTime: return {"dateTime", "System.DateTime"};
    case ScalarKind::Bytes: return {"base64Binary", "System.Byte[]"};
  }
  return {"", ""};
}

[[noreturn]] void Fail(std::string message) { throw InvalidOperationException(std::move(message)); }

constexpr int kMaxNameDepth = 32;

}  // namespace

// ---- MemberInfo, ClassInfo, EnumInfo ------------------------------------------

void* MemberInfo::InPlace(Reflectable& o) const {
  if (void* f = m_get->Field(o)) return f;
  // A getter that returns a reference into the object: the object is not
  // const, so writing through it is sound.
  return const_cast<void*>(m_get->Peek(o));
}

bool ClassInfo::IsA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->m_base)
    if (c == &other) return true;
  return false;
}

std::shared_ptr<Reflectable> ClassInfo::Create() const {
  if (!m_factory) Fail(Concat("Cannot create an object of the class ", m_fullName, ": it has no factory."));
  return m_factory();
}

const ClassInfo* ClassInfo::FindAccepted(std::string_view xmlName) const {
  if (m_xmlName == xmlName) return this;
  for (const ClassInfo* c : m_accepted)
    if (c->m_xmlName == xmlName) return c;
  return nullptr;
}

const ClassInfo* ClassInfo::FindAccepted(std::type_index type) const {
  if (m_cppType == type) return this;
  for (const ClassInfo* c : m_accepted)
    if (c->m_cppType == type) return c;
  return nullptr;
}

const MemberInfo* ClassInfo::FindXmlMember(std::string_view name) const {
  const std::size_t i = XmlMemberIndex(name);
  return i == kNoMember ? nullptr : m_xmlMembers[i];
}

std::size_t ClassInfo::XmlMemberIndex(std::string_view name) const {
  auto it = m_xmlLookup.find(name);
  return it == m_xmlLookup.end() ? kNoMember : it->second;
}

const MemberInfo* ClassInfo::FindMember(std::string_view name) const {
  for (auto it = m_allMembers.rbegin(); it != m_allMembers.rend(); ++it)
    if ((*it)->Name() == name) return *it;
  return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(std::string_view name) const {
  for (const ClassInfo* c = this; c; c = c->m_base)
    for (const auto& m : c->m_methods)
      if (m->Name() == name) return m.get();
  return nullptr;
}

const std::string* EnumInfo::NameOf(std::int64_t value) const {
  for (const Entry& e : m_entries)
    if (e.value == value) return &e.name;
  return nullptr;
}

std::optional<std::int64_t> EnumInfo::ValueOf(std::string_view name) const {
  for (const Entry& e : m_entries)
    if (e.name == name) return e.value;
  return std::nullopt;
}

// ---- TypeTable ----------------------------------------------------------------

namespace detail {

TypeTable::TypeTable(const TypeTable& published, int)
    : m_types(published.m_types),
      m_classes(published.m_classes),
      m_enums(published.m_enums),
      m_classByXml(published.m_classByXml),
      m_classByFull(published.m_classByFull),
      m_classByComplete(published.m_classByComplete),
      m_enumByName(published.m_enumByName) {}

const TypeInfo* TypeTable::FindType(std::type_index t) const {
  auto it = m_types.find(t);
  return it == m_types.end() ? nullptr : it->second;
}
const ClassInfo* TypeTable::FindClass(std::type_index t) const {
  auto it = m_classes.find(t);
  return it == m_classes.end() ? nullptr : it->second;
}
const EnumInfo* TypeTable::FindEnum(std::type_index t) const {
  auto it = m_enums.find(t);
  return it == m_enums.end() ? nullptr : it->second;
}
const ClassInfo* TypeTable::FindClassByXmlName(std::string_view name) const {
  auto it = m_classByXml.find(name);
  return it == m_classByXml.end() ? nullptr : it->second;
}
const ClassInfo* TypeTable::FindClassByFullName(std::string_view name) const {
  auto it = m_classByFull.find(name);
  return it == m_classByFull.end() ? nullptr : it->second;
}
const ClassInfo* TypeTable::FindClassByCompleteName(std::string_view name) const {
  auto it = m_classByComplete.find(name);
  return it == m_classByComplete.end() ? nullptr : it->second;
}
const EnumInfo* TypeTable::FindEnumByName(std::string_view name) const {
  auto it = m_enumByName.find(name);
  return it == m_enumByName.end() ? nullptr : it->second;
}

const TypeInfo& TypeTable::Add(std::unique_ptr<TypeInfo> type) {
  TypeInfo& t = *type;
  if (const ScalarType* s = t.AsScalar()) {
    ScalarNames n = NamesOf(s->Scalar());
    t.m_xmlName = n.xml;
    t.m_fullName = n.full;
  }
  m_types.emplace(t.CppType(), &t);
  m_newTypes.push_back(std::move(type));
  return t;
}

ClassInfo& TypeTable::NewClass(const std::type_info& t, std::string name) {
  std::type_index key(t);
  if (FindClass(key)) Fail(Concat("The class ", name, " (", Demangle(t.name()), ") is registered twice."));
  if (name.empty()) Fail(Concat("The class ", Demangle(t.name()), " is registered without a name."));
  std::unique_ptr<ClassInfo> c(new ClassInfo(key));
  c->m_name = std::move(name);
  m_classes.emplace(key, c.get());
  m_newClasses.push_back(std::move(c));
  return *m_newClasses.back();
}

EnumInfo& TypeTable::NewEnum(const std::type_info& t, std::string name) {
  std::type_index key(t);
  if (FindEnum(key)) Fail(Concat("The enumeration ", name, " is registered twice."));
  if (name.empty()) Fail(Concat("The enumeration ", Demangle(t.name()), " is registered without a name."));
  std::unique_ptr<EnumInfo> e(new EnumInfo(key));
  e->m_name = std::move(name);
  m_enums.emplace(key, e.get());
  m_newEnums.push_back(std::move(e));
  return *m_newEnums.back();
}

const std::string& TypeTable::XmlNameOf(ClassInfo& c, int depth) {
  if (!c.m_xmlName.empty()) return c.m_xmlName;
  if (depth > kMaxNameDepth) Fail(Concat("The type arguments of ", c.m_name, " nest too deeply."));
  std::string name = c.m_explicitXmlName.empty() ? c.m_name : c.m_explicitXmlName;
  if (c.m_explicitXmlName.empty() && !c.m_genericArgs.empty()) {
    name += "Of";
    for (const TypeInfo* a : c.m_genericArgs) {
      const std::string& an = XmlNameOf(*a, depth + 1);
      if (an.empty()) Fail(Concat("The type argument ", Demangle(a->CppType().name()), " of ", c.m_name, " has no XML name."));
      name += Capitalized(an);
    }
  }
  c.m_xmlName = std::move(name);
  return c.m_xmlName;
}

const std::string& TypeTable::XmlNameOf(const TypeInfo& ct, int depth) {
  TypeInfo& t = const_cast<TypeInfo&>(ct);
  if (!t.m_xmlName.empty()) return t.m_xmlName;
  if (depth > kMaxNameDepth) Fail("Type names nest too deeply.");
  switch (t.Kind()) {
    case TypeKind::Enum: t.m_xmlName = t.AsEnum()->Enum().m_name; break;
    case TypeKind::Record:
      t.m_xmlName = XmlNameOf(const_cast<ClassInfo&>(t.AsRecord()->Class()), depth + 1);
      break;
    case TypeKind::Optional: t.m_xmlName = XmlNameOf(t.AsOptional()->Inner(), depth + 1); break;
    case TypeKind::List: {
      const std::string& in = XmlNameOf(t.AsList()->ItemType(), depth + 1);
      if (!in.empty()) t.m_xmlName = "ArrayOf" + Capitalized(in);
      break;
    }
    case TypeKind::Dictionary:  // named when made
    case TypeKind::Scalar:
    case TypeKind::BackRef:
    case TypeKind::Opaque: break;
  }
  return t.m_xmlName;
}

const std::string& TypeTable::FullNameOf(const TypeInfo& ct, int depth) {
  TypeInfo& t = const_cast<TypeInfo&>(ct);
  if (!t.m_fullName.empty()) return t.m_fullName;
  if (depth > kMaxNameDepth) Fail("Type names nest too deeply.");
  switch (t.Kind()) {
    case TypeKind::Scalar: break;
    case TypeKind::Enum: t.m_fullName = t.AsEnum()->Enum().m_fullName; break;
    case TypeKind::Record: t.m_fullName = t.AsRecord()->Class().m_fullName; break;
    case TypeKind::Optional: {
      // A list that may be absent is the list type itself (a list reference
      // may be null); only a scalar or enumeration is wrapped.
      const TypeInfo& inner = t.AsOptional()->Inner();
      if (inner.Kind() == TypeKind::List || inner.Kind() == TypeKind::Dictionary)
        t.m_fullName = FullNameOf(inner, depth + 1);
      else
        t.m_fullName = Concat("System.Nullable`1[", FullNameOf(inner, depth + 1), "]");
      break;
    }
    case TypeKind::List:
      t.m_fullName = Concat("System.Collections.Generic.List`1[", FullNameOf(t.AsList()->ItemType(), depth + 1), "]");
      break;
    case TypeKind::Dictionary: {
      const DictionaryType* d = t.AsDictionary();
      t.m_fullName = Concat(t.m_xmlName, "`2[", FullNameOf(d->KeyType(), depth + 1), ",",
                            FullNameOf(d->ValueType(), depth + 1), "]");
      break;
    }
    case TypeKind::BackRef:
    case TypeKind::Opaque: t.m_fullName = Demangle(t.CppType().name()); break;
  }
  return t.m_fullName;
}

void TypeTable::ResolveClass(ClassInfo& c) {
  if (c.m_state == 2) return;
  if (c.m_state == 1) Fail(Concat("The class ", c.m_name, " is its own base."));
  c.m_state = 1;
  ClassInfo* base = const_cast<ClassInfo*>(c.m_base);
  if (base) ResolveClass(*base);

  // Known derived classes and, in turn, theirs.
  std::vector<const ClassInfo*> accepted;
  std::deque<const ClassInfo*> todo(c.m_known.begin(), c.m_known.end());
  while (!todo.empty()) {
    const ClassInfo* d = todo.front();
    todo.pop_front();
    if (d == &c || std::find(accepted.begin(), accepted.end(), d) != accepted.end()) continue;
    if (!d->IsA(c)) Fail(Concat("The class ", d->m_name, " is not derived from ", c.m_name, "."));
    accepted.push_back(d);
    for (const ClassInfo* e : d->m_known) todo.push_back(e);
  }
  c.m_accepted = std::move(accepted);

  // Member names are unique per level.
  for (std::size_t i = 0; i < c.m_members.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (c.m_members[i]->m_name == c.m_members[j]->m_name)
        Fail(Concat("The member ", c.m_name, ".", c.m_members[i]->m_name, " is registered twice."));

  for (auto& m : c.m_members) {
    const TypeInfo& t = *m->m_type;
    bool isList = t.Kind() == TypeKind::List;
    bool isDict = t.Kind() == TypeKind::Dictionary;
    bool ignored = m->Has(MemberFlag::XmlIgnore) || m->m_access != Visibility::Public;
    if (m->m_kind == MemberKind::Field) m->m_stored = !ignored;
    else m->m_stored = !ignored && (m->HasSetter() || isList);
    if (isList) m->m_fillsInPlace = !m->HasSetter() || !t.AsList()->Creatable();
    if (isDict) m->m_fillsInPlace = !m->HasSetter() || !t.AsDictionary()->Creatable();
  }

  // XML order: the base's members, then this level's public fields and then
  // its stored properties; a member declared again here moves here.
  std::vector<const MemberInfo*> xml = base ? base->m_xmlMembers : std::vector<const MemberInfo*>{};
  std::vector<const MemberInfo*> all = base ? base->m_allMembers : std::vector<const MemberInfo*>{};
  for (auto& m : c.m_members) {
    const std::string& n = m->m_name;
    xml.erase(std::remove_if(xml.begin(), xml.end(), [&](const MemberInfo* x) { return x->Name() == n; }), xml.end());
    auto it = std::find_if(all.begin(), all.end(), [&](const MemberInfo* x) { return x->Name() == n; });
    if (it != all.end()) *it = m.get();
    else all.push_back(m.get());
  }
  for (MemberKind kind : {MemberKind::Field, MemberKind::Property})
    for (auto& m : c.m_members)
      if (m->m_stored && m->m_kind == kind) xml.push_back(m.get());
  c.m_xmlMembers = std::move(xml);
  c.m_allMembers = std::move(all);
  c.m_xmlLookup.clear();
  for (std::size_t i = 0; i < c.m_xmlMembers.size(); ++i) c.m_xmlLookup.emplace(c.m_xmlMembers[i]->Name(), i);
  c.m_state = 2;
}

void TypeTable::Resolve() {
  // Records and enumerations named by value types.
  for (auto& t : m_newTypes) {
    if (t->Kind() == TypeKind::Record) {
      auto* r = static_cast<RecordType*>(t.get());
      r->m_class = FindClass(r->ElementType());
      if (!r->m_class) Fail(Concat("The class ", Demangle(r->ElementType().name()), " is not registered."));
    } else if (t->Kind() == TypeKind::Enum) {
      auto* e = static_cast<EnumType*>(t.get());
      e->m_enum = FindEnum(t->CppType());
      if (!e->m_enum) Fail(Concat("The enumeration ", Demangle(t->CppType().name()), " is not registered."));
    }
  }
  // Bases and known derived classes.
  for (auto& c : m_newClasses) {
    if (c->m_baseType) {
      c->m_base = FindClass(std::type_index(*c->m_baseType));
      if (!c->m_base)
        Fail(Concat("The base ", Demangle(c->m_baseType->name()), " of the class ", c->m_name, " is not registered."));
    }
    for (const std::type_info* d : c->m_includeTypes) {
      const ClassInfo* dc = FindClass(std::type_index(*d));
      if (!dc) Fail(Concat("The class ", Demangle(d->name()), " that ", c->m_name, " includes is not registered."));
      c->m_known.push_back(dc);
    }
  }
  // Names.
  for (auto& c : m_newClasses) XmlNameOf(*c, 0);
  for (auto& c : m_newClasses) {
    if (!c->m_explicitFullName.empty()) c->m_fullName = c->m_explicitFullName;
    else c->m_fullName = c->m_namespace.empty() ? c->m_xmlName : Concat(c->m_namespace, ".", c->m_xmlName);
    if (c->m_completeName.empty()) c->m_completeName = c->m_fullName;
  }
  for (auto& e : m_newEnums) {
    if (e->m_fullName.empty()) e->m_fullName = e->m_namespace.empty() ? e->m_name : Concat(e->m_namespace, ".", e->m_name);
    if (e->m_completeName.empty()) e->m_completeName = e->m_fullName;
    for (std::size_t i = 0; i < e->m_entries.size(); ++i) {
      if (e->m_entries[i].name.empty()) Fail(Concat("The enumeration ", e->m_name, " has a value without name."));
      for (std::size_t j = 0; j < i; ++j)
        if (e->m_entries[i].name == e->m_entries[j].name)
          Fail(Concat("The enumeration ", e->m_name, " names ", e->m_entries[i].name, " twice."));
    }
  }
  for (auto& t : m_newTypes) XmlNameOf(*t, 0);
  for (auto& t : m_newTypes) FullNameOf(*t, 0);
  for (auto& c : m_newClasses) ResolveClass(*c);

  // Stored names are unique: classes and enumerations share the XML names.
  for (auto& c : m_newClasses) {
    if (!m_classByXml.emplace(c->m_xmlName, c.get()).second || FindEnumByName(c->m_xmlName))
      Fail(Concat("The XML name ", c->m_xmlName, " is registered twice."));
    if (!m_classByFull.emplace(c->m_fullName, c.get()).second)
      Fail(Concat("The class name ", c->m_fullName, " is registered twice."));
    if (!m_classByComplete.emplace(c->m_completeName, c.get()).second)
      Fail(Concat("The complete class name ", c->m_completeName, " is registered twice."));
  }
  for (auto& e : m_newEnums) {
    if (!m_enumByName.emplace(e->m_name, e.get()).second || FindClassByXmlName(e->m_name))
      Fail(Concat("The XML name ", e->m_name, " is registered twice."));
  }
}

}  // namespace detail

// ---- TypeRegistry ---------------------------------------------------------------

TypeRegistry::TypeRegistry() {
  m_tables.push_back(std::make_unique<detail::TypeTable>());
  m_current.store(m_tables.back().get(), std::memory_order_release);
}

TypeRegistry::~TypeRegistry() = default;

TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Publish(std::unique_ptr<detail::TypeTable> table) const {
  for (auto& t : table->m_newTypes) m_types.push_back(std::move(t));
  for (auto& c : table->m_newClasses) m_classes.push_back(std::move(c));
  for (auto& e : table->m_newEnums) m_enums.push_back(std::move(e));
  table->m_newTypes.clear();
  table->m_newClasses.clear();
  table->m_newEnums.clear();
  m_tables.push_back(std::move(table));
  m_current.store(m_tables.back().get(), std::memory_order_release);
}

void TypeRegistry::AddModule(std::string_view name, const Registrar& registrar) {
  std::lock_guard lock(m_write);
  if (std::find(m_modules.begin(), m_modules.end(), name) != m_modules.end()) Fail(Concat("The type module ", name, " is added twice."));
  auto staging = std::make_unique<detail::TypeTable>(Current(), 0);
  TypeModule module(*staging, std::string(name));
  registrar(module);
  staging->Resolve();
  Publish(std::move(staging));
  m_modules.emplace_back(name);
}

bool TypeRegistry::HasModule(std::string_view name) const {
  std::lock_guard lock(m_write);
  return std::find(m_modules.begin(), m_modules.end(), name) != m_modules.end();
}

const TypeInfo& TypeRegistry::Extend(const std::function<const TypeInfo&(detail::TypeTable&)>& make) const {
  std::lock_guard lock(m_write);
  auto staging = std::make_unique<detail::TypeTable>(Current(), 0);
  const TypeInfo& t = make(*staging);
  if (staging->m_newTypes.empty()) return t;  // made meanwhile by another thread
  staging->Resolve();
  Publish(std::move(staging));
  return t;
}

const ClassInfo& TypeRegistry::ClassOf(std::type_index type) const {
  const ClassInfo* c = FindClass(type);
  if (!c) Fail(Concat("The class ", Demangle(type.name()), " is not registered."));
  return *c;
}

const ClassInfo* TypeRegistry::FindClass(std::type_index type) const { return Current().FindClass(type); }

const ClassInfo* TypeRegistry::DynamicClass(const Reflectable& object) const {
  return Current().FindClass(std::type_index(typeid(object)));
}

const ClassInfo* TypeRegistry::FindClassByXmlName(std::string_view name) const {
  return Current().FindClassByXmlName(name);
}
const ClassInfo* TypeRegistry::FindClassByFullName(std::string_view name) const {
  return Current().FindClassByFullName(name);
}
const ClassInfo* TypeRegistry::FindClassByCompleteName(std::string_view name) const {
  return Current().FindClassByCompleteName(name);
}
const EnumInfo* TypeRegistry::FindEnumByName(std::string_view name) const { return Current().FindEnumByName(name); }
const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const { return Current().FindEnum(type); }

std::shared_ptr<Reflectable> TypeRegistry::CreateByName(std::string_view name) const {
  const detail::TypeTable& t = Current();
  const ClassInfo* c = t.FindClassByCompleteName(name);
  if (!c) c = t.FindClassByFullName(name);
  if (!c) c = t.FindClassByXmlName(name);
  if (!c) Fail(Concat("No registered class is named ", name, "."));
  return c->Create();
}

}  // namespace platform

#pragma once

// The type registry: one description of every class, enumeration and
// container that the XML object serializer, the two deep copies, the
// reflection saver and the event bus read.
//
// How a library registers its types
//   Each library exports `void RegisterTypes(platform::TypeModule& m)` and
//   adds it once, before first use, from a std::call_once:
//     platform::TypeRegistry::Global().AddModule("casedata_base", &RegisterTypes);
//   No registration runs from static initialisers. A module is checked as a
//   whole when its registrar returns (unknown base or member types, duplicate
//   names, XmlInclude of a class that is not derived); on failure nothing of
//   it is kept. Published entries never change, so any thread may read them.
//
// The builders (TypeModule, ClassBuilder, EnumBuilder) are in TypeModule.h;
// a file that registers types includes it.
//
// How a class registers (usually from a static Describe(TypeModule&) beside it)
//   m.Class<LabInfo>("LabInfo")
//       .Namespace("Brindlewood.KovantCaseEditor.Data")
//       .Base<Identifier>()                   // the registered base, if any
//       .Include<LabData>()                   // XmlInclude: accepted derived classes
//       .Field("Duration", &LabInfo::Duration)                 // public field
//       .Property("Costs", &LabInfo::Costs, &LabInfo::SetCosts) // getter, setter
//       .Property("Cache", &LabInfo::Cache).XmlIgnore()        // not stored
//       .Field("m_seen", &LabInfo::m_seen).Private();          // copied, not stored
//   Members are listed in declaration order; the serializer orders them
//   (topmost base first; per level public fields, then stored properties).
//   A member registered again in a derived class is an override and counts
//   at the derived level. Modifiers (XmlIgnore, Save, NotCopied, Private,
//   Protected, Backing) apply to the member registered last.
//   - Getter: `V (C::*)() const`, `const V& (C::*)() const`, `V& (C::*)()` or
//     any callable taking `const T&`/`T&`. A getter that returns a reference
//     lets the writer avoid a copy and lets the reader fill a list in place.
//   - Setter: `void (C::*)(V)`, `(const V&)`, `(V&&)`, a callable (T&, V&&),
//     or nullptr. The reader assigns through it, so its rules apply.
//   - .Backing(&C::m_field) names the field behind a property; the full copy
//     then restores the field directly (use it when the setter clamps or
//     derives values).
//   - Classes without a constructor without arguments, or abstract ones, get
//     no factory (they cannot be named by xsi:type or a stored class name).
//   - Generic records register each instantiation with its arguments:
//       m.Class<Group<Ptr<DrugCondition>>>("Group").GenericArguments<Ptr<DrugCondition>>();
//     whose XML name becomes "GroupOfDrugCondition".
//   - Records derive from platform::Reflectable (one non-virtual path) and
//     are held as Ptr<T> (std::shared_ptr); a null member is absent.
//
// How an enumeration registers
//   m.Enum<Practitioner>("Practitioner", {{Practitioner::Doctor, "Doctor"}, ...});
//   Stored by exact name; another letter case fails the read.
//
// Value types of members
//   Str (null = absent), std::string, bool, int32_t, int64_t, uint16_t,
//   uint32_t, uint64_t, float, double, DateTime, ByteArray; registered
//   enumerations; std::optional<scalar or enum> (written with xsi:nil when
//   empty); NullableList<L> of a list or dictionary (null until set: left
//   out when absent, `<X />` is empty); Ptr<T> of a registered class; T* of a Reflectable (a back
//   pointer: never stored, remapped by the full copy); list-like and
//   dictionary-like types below. Any other type is opaque: the full copy
//   copies it as a value and the serializer refuses it.
//
// How a list-like or dictionary-like type plugs in (see TypeInfo.h)
//   Specialise platform::ListTraits<L> (Item, Count, At, Clear, Add, optional
//   kCreatable) or platform::DictionaryTraits<D> (Key, Value, Count, ForEach
//   in insertion order, Clear, TryAdd, optional kXmlName and kCreatable).
//   std::vector<T> is a list out of the box. Nothing else is registered:
//   the registry makes a TypeInfo for each container instantiation that a
//   member (or a caller) uses. The reader fills a list member in place
//   (adding after what the constructor put there) when the member has no
//   setter or the list type is not creatable (kCreatable false or no
//   constructor without arguments, such as a collection that needs its
//   owner); otherwise it creates a new list, adds the items and assigns it.
//   Add is the container's own add (reports included); TryAdd must refuse a
//   key already present.

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/NullableList.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/detail/TypeInfoImpl.h"

namespace platform {

class TypeModule;
class EnumBuilder;
template <class T>
class ClassBuilder;

enum class MemberKind : std::uint8_t { Field, Property };
enum class Visibility : std::uint8_t { Public, Protected, Private };

// Member flags (combinable).
enum class MemberFlag : std::uint32_t {
  None = 0,
  XmlIgnore = 1,  // left out of the XML mapping (not stored)
  Save = 2,       // marked for the reflection saver
  NotCopied = 4,  // left out of the full copy (caches, locks, subscriber lists)
};
constexpr std::uint32_t operator|(MemberFlag a, MemberFlag b) {
  return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b);
}

namespace detail {

// Type-erased access to one member of a class T. Values are void* to the
// member's value type.
class MemberAccess {
public:
  virtual ~MemberAccess() = default;
  // The stored value itself, or null when the getter returns a copy.
  virtual const void* Peek(const Reflectable& o) const = 0;
  // Copies the value into *out (a constructed value of the member's type).
  virtual void Get(const Reflectable& o, void* out) const = 0;
  virtual bool HasSetter() const = 0;
  // Assigns *value (moved from) through the setter or to the field.
  virtual void Set(Reflectable& o, void* value) const = 0;
  // The field's storage; null for properties.
  virtual void* Field(Reflectable& o) const = 0;
};

class TypeTable;

}  // namespace detail

// One field or property of a registered class.
class MemberInfo {
public:
  MemberInfo(const MemberInfo&) = delete;
  MemberInfo& operator=(const MemberInfo&) = delete;

  // The member's name, exactly as its element is named.
  const std::string& Name() const { return m_name; }
  MemberKind Kind() const { return m_kind; }
  // Visibility of the field, or of the property's getter.
  Visibility Access() const { return m_access; }
  bool Has(MemberFlag f) const { return (m_flags & static_cast<std::uint32_t>(f)) != 0; }
  std::uint32_t Flags() const { return m_flags; }
  // The class whose registration lists the member.
  const ClassInfo& DeclaringClass() const { return *m_declaring; }
  const TypeInfo& Type() const { return *m_type; }

  bool HasSetter() const { return m_get->HasSetter(); }
  // Part of the XML form: a public field, or a property with public getter
  // that has a setter or holds a list; neither marked XmlIgnore; a stored
  // member of a type without XML form fails the write and the read.
  bool IsStored() const { return m_stored; }
  // The reader adds list items to the list the member already holds (no
  // setter, or a list type that only its owner can create).
  bool FillsInPlace() const { return m_fillsInPlace; }

  // The stored value itself, or null when the getter returns a copy.
  const void* Peek(const Reflectable& o) const { return m_get->Peek(o); }
  // Copies the value into *out, a constructed value of Type().
  void Get(const Reflectable& o, void* out) const { m_get->Get(o, out); }
  // Assigns *value (moved from) through the setter (or to the field).
  void Set(Reflectable& o, void* value) const { m_get->Set(o, value); }
  // The storage of a field; null for a property.
  void* FieldStorage(Reflectable& o) const { return m_get->Field(o); }
  // The storage the full copy writes: the field, or the property's backing
  // field; null when the copy must go through the setter.
  void* CopyStorage(Reflectable& o) const { return m_backing ? m_backing->Field(o) : m_get->Field(o); }
  // The value to fill in place: the field, or what a reference getter gives.
  void* InPlace(Reflectable& o) const;

private:
  friend class detail::TypeTable;
  template <class T>
  friend class ClassBuilder;
  MemberInfo() = default;

  std::string m_name;
  MemberKind m_kind = MemberKind::Field;
  Visibility m_access = Visibility::Public;
  std::uint32_t m_flags = 0;
  const ClassInfo* m_declaring = nullptr;
  const TypeInfo* m_type = nullptr;
  std::unique_ptr<detail::MemberAccess> m_get;
  std::unique_ptr<detail::MemberAccess> m_backing;
  bool m_stored = false;
  bool m_fillsInPlace = false;
};

// A method that can be called by name.
class MethodInfo {
public:
  using Invoker = std::function<void(Reflectable& target, void* const* args, void* result)>;

  const std::string& Name() const { return m_name; }
  // Parameter value types (references and const removed).
  const std::vector<const TypeInfo*>& Parameters() const { return m_params; }
  // The result's value type; null for a method without result.
  const TypeInfo* Result() const { return m_result; }
  // Calls the method on target; args[i] points to a value of Parameters()[i]
  // (moved from when the parameter is taken by value), result to a
  // constructed value of Result() (ignored without result).
  void Invoke(Reflectable& target, void* const* args, void* result) const { m_invoke(target, args, result); }

private:
  friend class detail::TypeTable;
  template <class T>
  friend class ClassBuilder;
  std::string m_name;
  std::vector<const TypeInfo*> m_params;
  const TypeInfo* m_result = nullptr;
  Invoker m_invoke;
};

// A registered class.
class ClassInfo {
public:
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  // The class name without namespace or type arguments ("CaseData", "Group").
  const std::string& Name() const { return m_name; }
  // The name in XML (root, xsi:type): the name, or for a generic record the
  // name, "Of" and its arguments' XML names with capital first letters.
  const std::string& XmlName() const { return m_xmlName; }
  // The name with its namespace.
  const std::string& FullName() const { return m_fullName; }
  // The text that names the class completely, from which it can be created
  // (TypeRegistry::CreateByName).
  const std::string& CompleteName() const { return m_completeName; }
  std::type_index CppType() const { return m_cppType; }
  // The TypeInfo of Ptr<T>.
  const RecordType& PtrType() const { return *m_ptrType; }

  const ClassInfo* Base() const { return m_base; }
  // True for this class and the classes derived from it.
  bool IsA(const ClassInfo& other) const;
  // Whether the class can be created (it has a factory).
  bool CanCreate() const { return m_factory != nullptr; }
  // A new object made by the constructor without arguments; fails with
  // InvalidOperationException for a class without factory.
  std::shared_ptr<Reflectable> Create() const;
  // Copyable by the full copy (false when registered NotSerializable).
  bool IsSerializable() const { return m_serializable; }
  const std::vector<const TypeInfo*>& GenericArguments() const { return m_genericArgs; }

  // The derived classes the class lists (XmlInclude), in registration order.
  const std::vector<const ClassInfo*>& KnownDerived() const { return m_known; }
  // The classes accepted at a place declared with this class besides the
  // class itself: the known derived classes and, in turn, theirs.
  const std::vector<const ClassInfo*>& AcceptedDerived() const { return m_accepted; }
  // The accepted class (this or AcceptedDerived) with this XML name, or null.
  const ClassInfo* FindAccepted(std::string_view xmlName) const;
  // The accepted class of this C++ type, or null.
  const ClassInfo* FindAccepted(std::type_index type) const;

  // Members this class's registration lists, in declaration order.
  const std::vector<std::unique_ptr<MemberInfo>>& DeclaredMembers() const { return m_members; }
  // The stored members in XML order over all levels.
  const std::vector<const MemberInfo*>& XmlMembers() const { return m_xmlMembers; }
  // The stored member with this element name, or null (prepared table).
  const MemberInfo* FindXmlMember(std::string_view name) const;
  // The index in XmlMembers() of the stored member with this element name,
  // or kNoMember.
  static constexpr std::size_t kNoMember = static_cast<std::size_t>(-1);
  std::size_t XmlMemberIndex(std::string_view name) const;
  // Every member of every level, topmost base first, an override in place
  // of the member it overrides.
  const std::vector<const MemberInfo*>& AllMembers() const { return m_allMembers; }
  // Any member of any level by name (the most derived one), or null.
  const MemberInfo* FindMember(std::string_view name) const;

  // Methods of this class and its bases by name (the most derived first).
  const MethodInfo* FindMethod(std::string_view name) const;
  const std::vector<std::unique_ptr<MethodInfo>>& DeclaredMethods() const { return m_methods; }

private:
  friend class detail::TypeTable;
  friend class TypeRegistry;
  friend class TypeModule;
  template <class T>
  friend class ClassBuilder;
  explicit ClassInfo(std::type_index t) : m_cppType(t) {}

  std::type_index m_cppType;
  std::string m_name, m_xmlName, m_fullName, m_completeName, m_namespace;
  std::string m_explicitXmlName, m_explicitFullName;
  const RecordType* m_ptrType = nullptr;
  const std::type_info* m_baseType = nullptr;
  const ClassInfo* m_base = nullptr;
  std::vector<const std::type_info*> m_includeTypes;
  std::vector<const ClassInfo*> m_known, m_accepted;
  std::vector<const TypeInfo*> m_genericArgs;
  std::shared_ptr<Reflectable> (*m_factory)() = nullptr;
  bool m_serializable = true;
  std::vector<std::unique_ptr<MemberInfo>> m_members;
  std::vector<std::unique_ptr<MethodInfo>> m_methods;
  std::vector<const MemberInfo*> m_xmlMembers, m_allMembers;
  std::unordered_map<std::string_view, std::size_t> m_xmlLookup;  // name -> index in m_xmlMembers
  int m_state = 0;  // resolution: 0 new, 1 in progress, 2 done
};

// A registered enumeration.
class EnumInfo {
public:
  struct Entry {
    std::int64_t value;
    std::string name;
  };

  const std::string& Name() const { return m_name; }
  const std::string& FullName() const { return m_fullName; }
  const std::string& CompleteName() const { return m_completeName; }
  std::type_index CppType() const { return m_cppType; }
  const std::vector<Entry>& Entries() const { return m_entries; }
  // The name of a value (the first registered for it), or null.
  const std::string* NameOf(std::int64_t value) const;
  // The value of an exact name (letter case counts), or none.
  std::optional<std::int64_t> ValueOf(std::string_view name) const;
  const EnumType& Type() const { return *m_type; }

private:
  friend class detail::TypeTable;
  friend class TypeRegistry;
  friend class TypeModule;
  friend class EnumBuilder;
  explicit EnumInfo(std::type_index t) : m_cppType(t) {}
  std::type_index m_cppType;
  std::string m_name, m_fullName, m_completeName, m_namespace;
  std::vector<Entry> m_entries;
  const EnumType* m_type = nullptr;
};

namespace detail {

// The registry's tables: one published snapshot, or a staging copy that a
// module or a new container instantiation extends before it is published.
class TypeTable {
public:
  TypeTable() = default;
  // A staging copy of a published table (maps only; entries are shared).
  explicit TypeTable(const TypeTable& published, int);

  const TypeInfo* FindType(std::type_index t) const;
  const ClassInfo* FindClass(std::type_index t) const;
  const ClassInfo* FindClassByXmlName(std::string_view name) const;
  const ClassInfo* FindClassByFullName(std::string_view name) const;
  const ClassInfo* FindClassByCompleteName(std::string_view name) const;
  const EnumInfo* FindEnum(std::type_index t) const;
  const EnumInfo* FindEnumByName(std::string_view name) const;

  // The TypeInfo of the C++ type V, made (with its parts) when new.
  template <class V>
  const TypeInfo& Intern();

  ClassInfo& NewClass(const std::type_info& t, std::string name);
  EnumInfo& NewEnum(const std::type_info& t, std::string name);

  // Resolves and checks everything made since the copy; throws
  // InvalidOperationException naming the first problem.
  void Resolve();

private:
  friend class platform::TypeRegistry;
  const TypeInfo& Add(std::unique_ptr<TypeInfo> type);
  void ResolveClass(ClassInfo& c);
  const std::string& XmlNameOf(const TypeInfo& t, int depth);
  const std::string& XmlNameOf(ClassInfo& c, int depth);
  const std::string& FullNameOf(const TypeInfo& t, int depth);

  struct SvHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class V>
  using NameMap = std::unordered_map<std::string, V, SvHash, std::equal_to<>>;

  std::unordered_map<std::type_index, const TypeInfo*> m_types;
  std::unordered_map<std::type_index, const ClassInfo*> m_classes;
  std::unordered_map<std::type_index, const EnumInfo*> m_enums;
  NameMap<const ClassInfo*> m_classByXml, m_classByFull, m_classByComplete;
  NameMap<const EnumInfo*> m_enumByName;

  // Made since the copy; owned here until the registry publishes the table.
  std::vector<std::unique_ptr<TypeInfo>> m_newTypes;
  std::vector<std::unique_ptr<ClassInfo>> m_newClasses;
  std::vector<std::unique_ptr<EnumInfo>> m_newEnums;
};

template <class V>
const TypeInfo& TypeTable::Intern() {
  static_assert(!std::is_reference_v<V> && !std::is_const_v<V>, "intern value types");
  if (const TypeInfo* t = FindType(std::type_index(typeid(V)))) return *t;
  constexpr TypeKind kind = KindOf<V>();
  if constexpr (kind == TypeKind::Scalar) {
    return Add(std::make_unique<ScalarImpl<V>>());
  } else if constexpr (kind == TypeKind::Enum) {
    return Add(std::make_unique<EnumImpl<V>>());
  } else if constexpr (kind == TypeKind::Record) {
    return Add(std::make_unique<RecordImpl<V>>());
  } else if constexpr (kind == TypeKind::BackRef) {
    return Add(std::make_unique<BackRefImpl<V>>());
  } else if constexpr (kind == TypeKind::Optional) {
    using Inner = typename V::value_type;
    const TypeInfo& inner = Intern<Inner>();
    if constexpr (IsNullableList<V>::value) {
      static_assert(HasListTraits<Inner> || HasDictionaryTraits<Inner>, "a NullableList holds a list or dictionary");
      return Add(std::make_unique<NullableListImpl<V>>(&inner));
    } else {
      static_assert(!HasListTraits<Inner> && !HasDictionaryTraits<Inner>,
                    "a list or dictionary that may be absent is a NullableList");
      return Add(std::make_unique<OptionalImpl<V>>(&inner));
    }
  } else if constexpr (kind == TypeKind::List) {
    const TypeInfo& item = Intern<std::remove_cv_t<typename ListTraits<V>::Item>>();
    return Add(std::make_unique<ListImpl<V>>(&item));
  } else if constexpr (kind == TypeKind::Dictionary) {
    const TypeInfo& key = Intern<std::remove_cv_t<typename DictionaryTraits<V>::Key>>();
    const TypeInfo& value = Intern<std::remove_cv_t<typename DictionaryTraits<V>::Value>>();
    auto t = std::make_unique<DictionaryImpl<V>>(&key, &value);
    t->m_xmlName = DictionaryXmlName<V>();
    return Add(std::move(t));
  } else {
    return Add(std::make_unique<OpaqueImpl<V>>());
  }
}

}  // namespace detail

// The registry. Tests may make their own; the program uses Global().
class TypeRegistry {
public:
  using Registrar = std::function<void(TypeModule&)>;

  TypeRegistry();
  ~TypeRegistry();
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // The program's registry.
  static TypeRegistry& Global();

  // Runs the registrar, checks what it registered and publishes it. A name
  // already added fails (call it from std::call_once). On failure
  // (InvalidOperationException) nothing of the module is kept.
  void AddModule(std::string_view name, const Registrar& registrar);
  bool HasModule(std::string_view name) const;

  // The TypeInfo of the C++ value type V; a container instantiation is made
  // on first use. Fails with InvalidOperationException when V holds a class
  // or enumeration that is not registered.
  template <class V>
  const TypeInfo& TypeOf() const {
    if (const TypeInfo* t = Current().FindType(std::type_index(typeid(V)))) return *t;
    return Extend([](detail::TypeTable& table) -> const TypeInfo& { return table.Intern<V>(); });
  }
  // The class of T; fails with InvalidOperationException when unregistered.
  template <class T>
  const ClassInfo& ClassOf() const {
    return ClassOf(std::type_index(typeid(T)));
  }
  const ClassInfo& ClassOf(std::type_index type) const;
  template <class T>
  const ClassInfo* FindClass() const {
    return FindClass(std::type_index(typeid(T)));
  }
  const ClassInfo* FindClass(std::type_index type) const;
  // The class of an object's dynamic type, or null when it is not registered.
  const ClassInfo* DynamicClass(const Reflectable& object) const;
  // Lookup by stored name: the XML name, the full name, the complete name.
  const ClassInfo* FindClassByXmlName(std::string_view name) const;
  const ClassInfo* FindClassByFullName(std::string_view name) const;
  const ClassInfo* FindClassByCompleteName(std::string_view name) const;
  const EnumInfo* FindEnumByName(std::string_view name) const;
  const EnumInfo* FindEnum(std::type_index type) const;
  // A new object of the class a stored name names (complete, full or XML
  // name, tried in this order); fails with InvalidOperationException when no
  // registered class with a factory has the name.
  std::shared_ptr<Reflectable> CreateByName(std::string_view name) const;

private:
  const detail::TypeTable& Current() const { return *m_current.load(std::memory_order_acquire); }
  const TypeInfo& Extend(const std::function<const TypeInfo&(detail::TypeTable&)>& make) const;
  void Publish(std::unique_ptr<detail::TypeTable> table) const;

  mutable std::mutex m_write;
  mutable std::atomic<const detail::TypeTable*> m_current{nullptr};
  // Every table ever published (readers may still hold older ones) and the
  // entries they point to.
  mutable std::vector<std::unique_ptr<detail::TypeTable>> m_tables;
  mutable std::vector<std::unique_ptr<TypeInfo>> m_types;
  mutable std::vector<std::unique_ptr<ClassInfo>> m_classes;
  mutable std::vector<std::unique_ptr<EnumInfo>> m_enums;
  std::vector<std::string> m_modules;
};

}  // namespace platform

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/Reflectable.h"
#include "platform/core/Text.h"

// Type-erased descriptions of the value types that registered members hold.
// See TypeRegistry.h for how classes, enumerations and containers register.
namespace platform {

class ClassInfo;
class EnumInfo;
class TypeRegistry;
namespace detail {
class TypeTable;
}

// A byte array (written as base64Binary).
using ByteArray = std::vector<std::uint8_t>;

// ---- Container traits -------------------------------------------------------

// How the registry reaches into a list-like type L. Specialise it for a list
// type; std::vector<T> (except ByteArray, which is a scalar) works as is.
//
//   template <class T> struct platform::ListTraits<MyList<T>> {
//     using Item = T;
//     // optional; default: std::is_default_constructible_v<MyList<T>>.
//     // false: the reader and the full copy always fill the list in place.
//     static constexpr bool kCreatable = true;
//     static std::size_t Count(const MyList<T>& l);
//     static const Item& At(const MyList<T>& l, std::size_t i);
//     static void Clear(MyList<T>& l);
//     static void Add(MyList<T>& l, Item&& item);   // the list's own add
//   };
template <class L>
struct ListTraits;

template <class T, class A>
struct ListTraits<std::vector<T, A>> {
  using Item = T;
  static constexpr bool kCreatable = true;
  static std::size_t Count(const std::vector<T, A>& l) { return l.size(); }
  static const Item& At(const std::vector<T, A>& l, std::size_t i) { return l[i]; }
  static void Clear(std::vector<T, A>& l) { l.clear(); }
  static void Add(std::vector<T, A>& l, Item&& item) { l.push_back(std::move(item)); }
};

// How the registry reaches into a dictionary-like type D. No type is a
// dictionary by default; specialise it:
//
//   template <class K, class V> struct platform::DictionaryTraits<MyDict<K, V>> {
//     using Key = K;
//     using Value = V;
//     static constexpr const char* kXmlName = "Dictionary";  // optional
//     static constexpr bool kCreatable = true;               // optional
//     static std::size_t Count(const MyDict<K, V>& d);
//     // visit(const Key&, const Value&) for every entry in insertion order
//     template <class F> static void ForEach(const MyDict<K, V>& d, F&& visit);
//     static void Clear(MyDict<K, V>& d);
//     // adds the entry; false (and nothing changed) when the key is present
//     static bool TryAdd(MyDict<K, V>& d, Key&& key, Value&& value);
//   };
template <class D>
struct DictionaryTraits;

// ---- Kinds --------------------------------------------------------------------

enum class TypeKind : std::uint8_t {
  Scalar,      // a text, number, flag, date or byte array
  Enum,        // an enumeration with a registered name table
  Record,      // Ptr<T> of a registered class T (null = absent)
  BackRef,     // T* to a Reflectable: a non-owning back pointer, never stored
  Optional,    // std::optional<X> of a scalar or enumeration (not Str)
  List,        // a type with ListTraits
  Dictionary,  // a type with DictionaryTraits
  Opaque,      // anything else: copied as a value, never stored as XML
};

enum class ScalarKind : std::uint8_t {
  NullableString,  // Str: null is absent
  String,          // std::string
  Bool,
  Int32,
  Int64,
  UInt16,
  UInt32,
  UInt64,
  Float,
  Double,
  DateTime,
  Bytes,  // ByteArray
};

class ScalarType;
class EnumType;
class RecordType;
class BackRefType;
class OptionalType;
class ListType;
class DictionaryType;

// One C++ value type as the registry sees it. Values are passed as void*
// pointing to a constructed value of CppType(). Each registry owns one
// TypeInfo per C++ type; they never move and never change once the module
// that made them is complete.
class TypeInfo {
public:
  struct Shape {
    TypeKind kind;
    std::type_index cppType;
    std::size_t size;
    std::size_t align;
    bool canConstruct;
  };

  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;
  virtual ~TypeInfo() = default;

  TypeKind Kind() const { return m_shape.kind; }
  std::type_index CppType() const { return m_shape.cppType; }
  std::size_t Size() const { return m_shape.size; }
  std::size_t Alignment() const { return m_shape.align; }
  // The XML name of the type: "string", "int", "dateTime", a class or
  // enumeration name, "ArrayOf" + the item's name with a capital first
  // letter, a dictionary's own name. Empty for back pointers and opaque types.
  const std::string& XmlName() const { return m_xmlName; }
  // The type's name with its namespace ("System.String", a registered class
  // or enumeration's full name).
  const std::string& FullName() const { return m_fullName; }
  // Whether Construct works (the type has a constructor without arguments).
  bool CanConstruct() const { return m_shape.canConstruct; }

  // Constructs the default value at `at` (raw storage of Size/Alignment);
  // fails with NotSupportedException when CanConstruct() is false.
  virtual void Construct(void* at) const = 0;
  virtual void Destroy(void* at) const noexcept = 0;
  // *dst = std::move(*src).
  virtual void MoveAssign(void* dst, void* src) const = 0;
  // *dst = *src (a shallow C++ copy); NotSupportedException when the type
  // cannot be copied.
  virtual void CopyAssign(void* dst, const void* src) const = 0;

  // The kind's view, or null when the type is of another kind.
  const ScalarType* AsScalar() const;
  const EnumType* AsEnum() const;
  const RecordType* AsRecord() const;
  const BackRefType* AsBackRef() const;
  const OptionalType* AsOptional() const;
  const ListType* AsList() const;
  const DictionaryType* AsDictionary() const;

protected:
  explicit TypeInfo(const Shape& shape) : m_shape(shape) {}

private:
  friend class TypeRegistry;
  friend class detail::TypeTable;
  Shape m_shape;
  std::string m_xmlName;
  std::string m_fullName;
};

class ScalarType : public TypeInfo {
public:
  static constexpr TypeKind kKind = TypeKind::Scalar;
  ScalarKind Scalar() const { return m_scalar; }

protected:
  ScalarType(const Shape& s, ScalarKind k) : TypeInfo(s), m_scalar(k) {}

private:
  ScalarKind m_scalar;
};

class EnumType : public TypeInfo {
public:
  static constexpr TypeKind kKind = TypeKind::Enum;
  // The name table; set when the enumeration's module is complete.
  const EnumInfo& Enum() const { return *m_enum; }
  virtual std::int64_t GetValue(const void* v) const = 0;
  virtual void SetValue(void* v, std::int64_t value) const = 0;

protected:
  using TypeInfo::TypeInfo;

private:
  friend class TypeRegistry;
  friend class detail::TypeTable;
  const EnumInfo* m_enum = nullptr;
};

class RecordType : public TypeInfo {
public:
  static constexpr TypeKind kKind = TypeKind::Record;
  // The declared class (the T of Ptr<T>).
  const ClassInfo& Class() const { return *m_class; }
  // The C++ type T of Ptr<T>.
  std::type_index ElementType() const { return m_element; }
  // The object, or null; no reference count is taken.
  virtual const Reflectable* Peek(const void* v) const = 0;
  virtual std::shared_ptr<Reflectable> Get(const void* v) const = 0;
  // Stores the object, which must be null or of a class derived from the
  // declared one (the callers check through the registry).
  virtual void Set(void* v, std::shared_ptr<Reflectable> object) const = 0;

protected:
  RecordType(const Shape& s, std::type_index element) : TypeInfo(s), m_element(element) {}

private:
  friend class TypeRegistry;
  friend class detail::TypeTable;
  std::type_index m_element;
  const ClassInfo* m_class = nullptr;
};

class BackRefType : public TypeInfo {
public:
  static constexpr TypeKind kKind = TypeKind::BackRef;
  virtual Reflectable* Get(const void* v) const = 0;
  // Stores the pointer; the target must be of the pointer's class.
  virtual void Set(void* v, Reflectable* target) const = 0;

protected:
  using TypeInfo::TypeInfo;
};

class OptionalType : public TypeInfo {
public:
  static constexpr TypeKind kKind = TypeKind::Optional;
  const TypeInfo& Inner() const { return *m_inner; }
  virtual bool HasValue(const void* v) const = 0;
  // The held value (HasValue must be true).
  virtual const void* Value(const void* v) const = 0;
  // Gives the optional a default-constructed value and returns it.
  virtual void* Emplace(void* v) const = 0;
  virtual void Reset(void* v) const = 0;

protected:
  OptionalType(const Shape& s, const TypeInfo* inner) : TypeInfo(s), m_inner(inner) {}

private:
  const TypeInfo* m_inner;
};

class ListType : public TypeInfo {
public:
  static constexpr TypeKind kKind = TypeKind::List;
  const TypeInfo& ItemType() const { return *m_item; }
  // False for a list that only its owner can create (filled in place).
  bool Creatable() const { return m_creatable; }
  virtual std::size_t Count(const void* list) const = 0;
  virtual const void* ItemAt(const void* list, std::size_t index) const = 0;
  virtual void Clear(void* list) const = 0;
  // Adds *item (moved from) through the list's own add.
  virtual void Add(void* list, void* item) const = 0;

protected:
  ListType(const Shape& s, const TypeInfo* item, bool creatable) : TypeInfo(s), m_item(item), m_creatable(creatable) {}

private:
  const TypeInfo* m_item;
  bool m_creatable;
};

class DictionaryType : public TypeInfo {
public:
  static constexpr TypeKind kKind = TypeKind::Dictionary;
  using Visitor = void (*)(void* context, const void* key, const void* value);

  const TypeInfo& KeyType() const { return *m_key; }
  const TypeInfo& ValueType() const { return *m_value; }
  bool Creatable() const { return m_creatable; }
  virtual std::size_t Count(const void* dict) const = 0;
  // Calls visit(context, key, value) for every entry in insertion order.
  virtual void ForEach(const void* dict, void* context, Visitor visit) const = 0;
  virtual void Clear(void* dict) const = 0;
  // Adds the entry (key and value moved from); false when the key is present.
  virtual bool TryAdd(void* dict, void* key, void* value) const = 0;

  // ForEach with any callable f(const void* key, const void* value).
  template <class F>
  void ForEachEntry(const void* dict, F&& f) const {
    ForEach(dict, &f, [](void* c, const void* k, const void* v) { (*static_cast<std::remove_reference_t<F>*>(c))(k, v); });
  }

protected:
  DictionaryType(const Shape& s, const TypeInfo* key, const TypeInfo* value, bool creatable)
      : TypeInfo(s), m_key(key), m_value(value), m_creatable(creatable) {}

private:
  const TypeInfo* m_key;
  const TypeInfo* m_value;
  bool m_creatable;
};

class OpaqueType : public TypeInfo {
public:
  static constexpr TypeKind kKind = TypeKind::Opaque;

protected:
  using TypeInfo::TypeInfo;
};

inline const ScalarType* TypeInfo::AsScalar() const {
  return Kind() == TypeKind::Scalar ? static_cast<const ScalarType*>(this) : nullptr;
}
inline const EnumType* TypeInfo::AsEnum() const {
  return Kind() == TypeKind::Enum ? static_cast<const EnumType*>(this) : nullptr;
}
inline const RecordType* TypeInfo::AsRecord() const {
  return Kind() == TypeKind::Record ? static_cast<const RecordType*>(this) : nullptr;
}
inline const BackRefType* TypeInfo::AsBackRef() const {
  return Kind() == TypeKind::BackRef ? static_cast<const BackRefType*>(this) : nullptr;
}
inline const OptionalType* TypeInfo::AsOptional() const {
  return Kind() == TypeKind::Optional ? static_cast<const OptionalType*>(this) : nullptr;
}
inline const ListType* TypeInfo::AsList() const {
  return Kind() == TypeKind::List ? static_cast<const ListType*>(this) : nullptr;
}
inline const DictionaryType* TypeInfo::AsDictionary() const {
  return Kind() == TypeKind::Dictionary ? static_cast<const DictionaryType*>(this) : nullptr;
}

// A value of some TypeInfo in local storage (inline when small), constructed
// on creation and destroyed with the holder. Used by the serializer and the
// copies for temporaries of member types.
class ScratchValue {
public:
  explicit ScratchValue(const TypeInfo& type) : m_type(type) {
    if (type.Size() <= sizeof(m_inline) && type.Alignment() <= alignof(std::max_align_t)) {
      m_ptr = m_inline;
    } else {
      m_heap.reset(static_cast<unsigned char*>(::operator new(type.Size(), std::align_val_t(type.Alignment()))));
      m_ptr = m_heap.get();
    }
    try {
      type.Construct(m_ptr);
    } catch (...) {
      m_ptr = nullptr;
      throw;
    }
  }
  ~ScratchValue() {
    if (m_ptr) m_type.Destroy(m_ptr);
  }
  ScratchValue(const ScratchValue&) = delete;
  ScratchValue& operator=(const ScratchValue&) = delete;

  void* Get() { return m_ptr; }
  const void* Get() const { return m_ptr; }

private:
  struct HeapDelete {
    std::size_t align;
    void operator()(unsigned char* p) const { ::operator delete(p, std::align_val_t(align)); }
  };
  const TypeInfo& m_type;
  alignas(std::max_align_t) unsigned char m_inline[96];
  std::unique_ptr<unsigned char, HeapDelete> m_heap{nullptr, HeapDelete{alignof(std::max_align_t)}};
  void* m_ptr = nullptr;
};

// ---- Classification of C++ types ---------------------------------------------

namespace detail {

template <class V>
struct IsStdOptional : std::false_type {};
template <class X>
struct IsStdOptional<std::optional<X>> : std::true_type {};

template <class V>
struct IsSharedPtr : std::false_type {};
template <class X>
struct IsSharedPtr<std::shared_ptr<X>> : std::true_type {};

template <class V>
concept HasListTraits = requires { typename ListTraits<V>::Item; };
template <class V>
concept HasDictionaryTraits = requires {
  typename DictionaryTraits<V>::Key;
  typename DictionaryTraits<V>::Value;
};

template <class V>
constexpr std::optional<ScalarKind> ScalarKindOf() {
  if constexpr (std::is_same_v<V, Str>) return ScalarKind::NullableString;
  else if constexpr (std::is_same_v<V, std::string>) return ScalarKind::String;
  else if constexpr (std::is_same_v<V, bool>) return ScalarKind::Bool;
  else if constexpr (std::is_same_v<V, std::int32_t>) return ScalarKind::Int32;
  else if constexpr (std::is_same_v<V, std::int64_t>) return ScalarKind::Int64;
  else if constexpr (std::is_same_v<V, std::uint16_t>) return ScalarKind::UInt16;
  else if constexpr (std::is_same_v<V, std::uint32_t>) return ScalarKind::UInt32;
  else if constexpr (std::is_same_v<V, std::uint64_t>) return ScalarKind::UInt64;
  else if constexpr (std::is_same_v<V, float>) return ScalarKind::Float;
  else if constexpr (std::is_same_v<V, double>) return ScalarKind::Double;
  else if constexpr (std::is_same_v<V, DateTime>) return ScalarKind::DateTime;
  else if constexpr (std::is_same_v<V, ByteArray>) return ScalarKind::Bytes;
  else return std::nullopt;
}

template <class V>
constexpr TypeKind KindOf() {
  if constexpr (ScalarKindOf<V>().has_value()) return TypeKind::Scalar;
  else if constexpr (std::is_enum_v<V>) return TypeKind::Enum;
  else if constexpr (IsSharedPtr<V>::value) {
    if constexpr (std::is_base_of_v<Reflectable, typename V::element_type>) return TypeKind::Record;
    else return TypeKind::Opaque;
  } else if constexpr (std::is_pointer_v<V>) {
    if constexpr (std::is_base_of_v<Reflectable, std::remove_cv_t<std::remove_pointer_t<V>>>) return TypeKind::BackRef;
    else return TypeKind::Opaque;
  } else if constexpr (IsStdOptional<V>::value) return TypeKind::Optional;
  else if constexpr (HasListTraits<V>) return TypeKind::List;
  else if constexpr (HasDictionaryTraits<V>) return TypeKind::Dictionary;
  else return TypeKind::Opaque;
}

template <class Traits, class V>
constexpr bool CreatableOf() {
  if constexpr (requires { Traits::kCreatable; }) return Traits::kCreatable && std::is_default_constructible_v<V>;
  else return std::is_default_constructible_v<V>;
}

// The shared value operations of every TypeInfo of the C++ type V.
template <class V, class Base>
class Typed : public Base {
public:
  template <class... Args>
  explicit Typed(Args&&... args)
      : Base(TypeInfo::Shape{Base::kKind, std::type_index(typeid(V)), sizeof(V), alignof(V),
                             std::is_default_constructible_v<V>},
             std::forward<Args>(args)...) {}

  void Construct(void* at) const override {
    if constexpr (std::is_default_constructible_v<V>) ::new (at) V();
    else throw NotSupportedException(Concat("The type ", typeid(V).name(), " has no constructor without arguments."));
  }
  void Destroy(void* at) const noexcept override { static_cast<V*>(at)->~V(); }
  void MoveAssign(void* dst, void* src) const override {
    if constexpr (std::is_move_assignable_v<V>) *static_cast<V*>(dst) = std::move(*static_cast<V*>(src));
    else throw NotSupportedException(Concat("The type ", typeid(V).name(), " cannot be assigned."));
  }
  void CopyAssign(void* dst, const void* src) const override {
    if constexpr (std::is_copy_assignable_v<V>) *static_cast<V*>(dst) = *static_cast<const V*>(src);
    else throw NotSupportedException(Concat("The type ", typeid(V).name(), " cannot be copied."));
  }
};

template <class V>
class ScalarImpl final : public Typed<V, ScalarType> {
public:
  ScalarImpl() : Typed<V, ScalarType>(*ScalarKindOf<V>()) {}
};

template <class V>
class EnumImpl final : public Typed<V, EnumType> {
public:
  std::int64_t GetValue(const void* v) const override {
    return static_cast<std::int64_t>(static_cast<std::underlying_type_t<V>>(*static_cast<const V*>(v)));
  }
  void SetValue(void* v, std::int64_t value) const override {
    *static_cast<V*>(v) = static_cast<V>(static_cast<std::underlying_type_t<V>>(value));
  }
};

template <class V>
class RecordImpl final : public Typed<V, RecordType> {
  using T = typename V::element_type;

public:
  RecordImpl() : Typed<V, RecordType>(std::type_index(typeid(T))) {}
  const Reflectable* Peek(const void* v) const override { return static_cast<const V*>(v)->get(); }
  std::shared_ptr<Reflectable> Get(const void* v) const override { return *static_cast<const V*>(v); }
  void Set(void* v, std::shared_ptr<Reflectable> object) const override {
    *static_cast<V*>(v) = std::static_pointer_cast<T>(std::move(object));
  }
};

template <class V>
class BackRefImpl final : public Typed<V, BackRefType> {
  using T = std::remove_pointer_t<V>;

public:
  Reflectable* Get(const void* v) const override {
    return const_cast<Reflectable*>(static_cast<const Reflectable*>(*static_cast<const V*>(v)));
  }
  void Set(void* v, Reflectable* target) const override { *static_cast<V*>(v) = static_cast<T*>(target); }
};

template <class V>
class OptionalImpl final : public Typed<V, OptionalType> {
public:
  explicit OptionalImpl(const TypeInfo* inner) : Typed<V, OptionalType>(inner) {}
  bool HasValue(const void* v) const override { return static_cast<const V*>(v)->has_value(); }
  const void* Value(const void* v) const override { return &**static_cast<const V*>(v); }
  void* Emplace(void* v) const override { return &static_cast<V*>(v)->emplace(); }
  void Reset(void* v) const override { static_cast<V*>(v)->reset(); }
};

template <class V>
class ListImpl final : public Typed<V, ListType> {
  using Traits = ListTraits<V>;
  using Item = typename Traits::Item;

public:
  explicit ListImpl(const TypeInfo* item) : Typed<V, ListType>(item, CreatableOf<Traits, V>()) {}
  std::size_t Count(const void* l) const override { return Traits::Count(*static_cast<const V*>(l)); }
  const void* ItemAt(const void* l, std::size_t i) const override {
    return &Traits::At(*static_cast<const V*>(l), i);
  }
  void Clear(void* l) const override { Traits::Clear(*static_cast<V*>(l)); }
  void Add(void* l, void* item) const override {
    Traits::Add(*static_cast<V*>(l), std::move(*static_cast<Item*>(item)));
  }
};

template <class V>
class DictionaryImpl final : public Typed<V, DictionaryType> {
  using Traits = DictionaryTraits<V>;
  using Key = typename Traits::Key;
  using Value = typename Traits::Value;

public:
  DictionaryImpl(const TypeInfo* key, const TypeInfo* value)
      : Typed<V, DictionaryType>(key, value, CreatableOf<Traits, V>()) {}
  std::size_t Count(const void* d) const override { return Traits::Count(*static_cast<const V*>(d)); }
  void ForEach(const void* d, void* context, DictionaryType::Visitor visit) const override {
    Traits::ForEach(*static_cast<const V*>(d),
                    [&](const Key& k, const Value& v) { visit(context, &k, &v); });
  }
  void Clear(void* d) const override { Traits::Clear(*static_cast<V*>(d)); }
  bool TryAdd(void* d, void* key, void* value) const override {
    return Traits::TryAdd(*static_cast<V*>(d), std::move(*static_cast<Key*>(key)),
                          std::move(*static_cast<Value*>(value)));
  }
};

template <class V>
class OpaqueImpl final : public Typed<V, OpaqueType> {};

// The XML name a dictionary type gives itself ("Dictionary" by default).
template <class V>
const char* DictionaryXmlName() {
  if constexpr (requires { DictionaryTraits<V>::kXmlName; }) return DictionaryTraits<V>::kXmlName;
  else return "Dictionary";
}

}  // namespace detail
}  // namespace platform

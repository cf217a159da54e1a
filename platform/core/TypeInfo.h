#pragma once

// Type-erased descriptions of the value types that registered members hold.
// See TypeRegistry.h for how classes, enumerations and containers register.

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
//     // optional: room for `extra` more items (a hint; nothing else changes)
//     static void Reserve(MyList<T>& l, std::size_t extra);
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
  static void Reserve(std::vector<T, A>& l, std::size_t extra) { l.reserve(l.size() + extra); }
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
  Optional,    // std::optional<X> of a scalar or enumeration (not Str), written
               // as xsi:nil when empty; or NullableList<L> of a list or
               // dictionary, left out when absent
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
  // The C++ type described (for a record member: Ptr<T>, not T).
  std::type_index CppType() const { return m_shape.cppType; }
  // sizeof and alignof of CppType(): the raw storage Construct needs.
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
  // *dst = std::move(*src). *src stays a live value in the moved-from state
  // of its C++ type (an empty list, a null Ptr) and must still be destroyed.
  virtual void MoveAssign(void* dst, void* src) const = 0;
  // *dst = *src (a shallow C++ copy); NotSupportedException when the type
  // cannot be copied.
  virtual void CopyAssign(void* dst, const void* src) const = 0;

  // The kind's view, or null when the type is of another kind (never a
  // failure: test the result).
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
  // Which scalar; NullableString is the only scalar that can be null.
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
  // The value as its underlying number; a number without a name in the
  // table is kept as it is (the writer refuses it, the reader never makes it).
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
  // The target, or null; the pointer owns nothing.
  virtual Reflectable* Get(const void* v) const = 0;
  // Stores the pointer; the target must be of the pointer's class.
  virtual void Set(void* v, Reflectable* target) const = 0;

protected:
  using TypeInfo::TypeInfo;
};

class OptionalType : public TypeInfo {
public:
  static constexpr TypeKind kKind = TypeKind::Optional;
  // The held type: a scalar or enumeration, or for a NullableList the list.
  const TypeInfo& Inner() const { return *m_inner; }
  virtual bool HasValue(const void* v) const = 0;
  // The held value (HasValue must be true).
  virtual const void* Value(const void* v) const = 0;
  // Gives the optional a default-constructed value (replacing one it held)
  // and returns it.
  virtual void* Emplace(void* v) const = 0;
  // Makes the optional empty (an absent list for a NullableList).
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
  // The item at index, which must be below Count(): the index is not
  // checked (the serializer and the copies walk 0 .. Count() - 1).
  virtual const void* ItemAt(const void* list, std::size_t index) const = 0;
  // Empties the list through its own clear (a NotifierList reports it).
  virtual void Clear(void* list) const = 0;
  // Adds *item (moved from) through the list's own add.
  virtual void Add(void* list, void* item) const = 0;
  // Makes room for `extra` more items where the list type can (a hint that
  // changes neither the items nor what Add reports).
  virtual void Reserve(void* list, std::size_t extra) const = 0;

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
  // False for a dictionary that only its owner can create (filled in place).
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
      // The deleter frees with the alignment the storage was taken with.
      m_heap = std::unique_ptr<unsigned char, HeapDelete>(
          static_cast<unsigned char*>(::operator new(type.Size(), std::align_val_t(type.Alignment()))),
          HeapDelete{type.Alignment()});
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

  // The value (never null once constructed; a failed construction throws).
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

}  // namespace platform

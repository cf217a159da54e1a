/*
 * Sorts a C++ type into a TypeKind at compile time and supplies, for each kind, a class template
 * that turns untyped void pointers back into that type. KindOf picks the kind with the help of
 * ScalarKindOf, the small type traits and the two concepts. The matching Impl class derives from
 * Typed, which puts construction, destruction and assignment on top of the kind's base class. The
 * Impl classes add no data of their own: the value to work on comes in by address with each call,
 * and nothing here checks that the address really holds a V.
 */
#pragma once

// The implementation templates behind TypeInfo.h: how a C++ type is
// classified and the TypeInfo class made for each kind. Only the registry's
// tables (TypeRegistry.h) make these.

#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/core/NullableList.h"
#include "platform/core/TypeInfo.h"

namespace platform {
namespace detail {

template <class V>
struct IsStdOptional : std::false_type {};
template <class X>
struct IsStdOptional<std::optional<X>> : std::true_type {};

template <class V>
struct IsNullableList : std::false_type {};
template <class L>
struct IsNullableList<NullableList<L>> : std::true_type {};

template <class V>
struct IsSharedPtr : std::false_type {};
template <class X>
struct IsSharedPtr<std::shared_ptr<X>> : std::true_type {};

// When ListTraits<V> names no Item the concept is simply false rather than a compile error, so
// KindOf can go on to its next test.
template <class V>
concept HasListTraits = requires { typename ListTraits<V>::Item; };
template <class V>
concept HasDictionaryTraits = requires {
  typename DictionaryTraits<V>::Key;
  typename DictionaryTraits<V>::Value;
};

// Matches the exact type only, without conversions: std::int8_t or a const std::string gives
// nullopt and is left to the later tests in KindOf.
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

// The order of the tests decides. Scalars come first, so ByteArray is a Scalar whether or not
// ListTraits covers it, and NullableList is caught as Optional before the list and dictionary
// tests. Optional stands for two forms, served by OptionalImpl and NullableListImpl.
template <class V>
constexpr TypeKind KindOf() {
  if constexpr (ScalarKindOf<V>().has_value()) return TypeKind::Scalar;
  else if constexpr (std::is_enum_v<V>) return TypeKind::Enum;
  else if constexpr (IsSharedPtr<V>::value) {
    // The pointed-to class must be complete here, since is_base_of cannot look into a class that
    // is only declared.
    if constexpr (std::is_base_of_v<Reflectable, typename V::element_type>) return TypeKind::Record;
    else return TypeKind::Opaque;
  } else if constexpr (std::is_pointer_v<V>) {
    if constexpr (std::is_base_of_v<Reflectable, std::remove_cv_t<std::remove_pointer_t<V>>>) return TypeKind::BackRef;
    else return TypeKind::Opaque;
  } else if constexpr (IsStdOptional<V>::value || IsNullableList<V>::value) return TypeKind::Optional;
  else if constexpr (HasListTraits<V>) return TypeKind::List;
  else if constexpr (HasDictionaryTraits<V>) return TypeKind::Dictionary;
  else return TypeKind::Opaque;
}

// kCreatable can only narrow the answer: with kCreatable true but no default constructor in V, the
// result is still false.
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

  // The caller provides raw storage of at least sizeof(V) bytes, aligned for V. V()
  // value-initializes, so an int32 starts as 0 and a raw pointer as null.
  void Construct(void* at) const override {
    if constexpr (std::is_default_constructible_v<V>) ::new (at) V();
    else throw NotSupportedException(Concat("The type ", typeid(V).name(), " has no constructor without arguments."));
  }
  // Ends the value's lifetime but frees no memory; the storage stays with the caller.
  void Destroy(void* at) const noexcept override { static_cast<V*>(at)->~V(); }
  void MoveAssign(void* dst, void* src) const override {
    // Virtual members are compiled for each V in use, so the branch must be dropped at compile
    // time; a plain if would not build for a type without assignment. The source stays a live
    // object and still has to be destroyed.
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
  // Dereferences the optional unchecked, so V must be a type for which ScalarKindOf has a value.
  ScalarImpl() : Typed<V, ScalarType>(*ScalarKindOf<V>()) {}
};

template <class V>
class EnumImpl final : public Typed<V, EnumType> {
public:
  // A 64-bit unsigned enum value above the int64 maximum comes out negative; SetValue turns it
  // back into the same value.
  std::int64_t GetValue(const void* v) const override {
    return static_cast<std::int64_t>(static_cast<std::underlying_type_t<V>>(*static_cast<const V*>(v)));
  }
  // The value is neither matched against the enumerators nor range-checked: with an underlying
  // uint8_t, 257 is stored as 1.
  void SetValue(void* v, std::int64_t value) const override {
    *static_cast<V*>(v) = static_cast<V>(static_cast<std::underlying_type_t<V>>(value));
  }
};

template <class V>
class RecordImpl final : public Typed<V, RecordType> {
  using T = typename V::element_type;

public:
  // Hands the base the class behind the pointer, while the Shape made in Typed describes the
  // shared_ptr itself.
  RecordImpl() : Typed<V, RecordType>(std::type_index(typeid(T))) {}
  // Borrows the object without sharing ownership, and gives null for an empty pointer; Get returns
  // an owning copy instead.
  const Reflectable* Peek(const void* v) const override { return static_cast<const V*>(v)->get(); }
  std::shared_ptr<Reflectable> Get(const void* v) const override { return *static_cast<const V*>(v); }
  // The downcast is unchecked, so the object must be a T or derived from it. A null object empties
  // the pointer.
  void Set(void* v, std::shared_ptr<Reflectable> object) const override {
    *static_cast<V*>(v) = std::static_pointer_cast<T>(std::move(object));
  }
};

template <class V>
class BackRefImpl final : public Typed<V, BackRefType> {
  using T = std::remove_pointer_t<V>;

public:
  Reflectable* Get(const void* v) const override {
    // V may point to const, so the value is first widened to a const base pointer and the const is
    // then cast away.
    return const_cast<Reflectable*>(static_cast<const Reflectable*>(*static_cast<const V*>(v)));
  }
  void Set(void* v, Reflectable* target) const override { *static_cast<V*>(v) = static_cast<T*>(target); }
};

template <class V>
class OptionalImpl final : public Typed<V, OptionalType> {
public:
  explicit OptionalImpl(const TypeInfo* inner) : Typed<V, OptionalType>(inner) {}
  bool HasValue(const void* v) const override { return static_cast<const V*>(v)->has_value(); }
  // Valid only while HasValue is true; dereferencing an empty optional is undefined.
  const void* Value(const void* v) const override { return &**static_cast<const V*>(v); }
  // Destroys a value already present and makes a new one without arguments. The returned address
  // holds until the next Emplace or Reset.
  void* Emplace(void* v) const override { return &static_cast<V*>(v)->emplace(); }
  void Reset(void* v) const override { static_cast<V*>(v)->reset(); }
};

// A list or dictionary that may be absent.
template <class V>
class NullableListImpl final : public Typed<V, OptionalType> {
public:
  explicit NullableListImpl(const TypeInfo* inner) : Typed<V, OptionalType>(inner) {}
  bool HasValue(const void* v) const override { return static_cast<const V*>(v)->HasValue(); }
  const void* Value(const void* v) const override { return &static_cast<const V*>(v)->Value(); }
  void* Emplace(void* v) const override {
    V& list = *static_cast<V*>(v);
    // Reset goes first so that Ensure does not hand back the earlier content, in line with Emplace
    // on a std::optional.
    list.Reset();
    return &list.Ensure();
  }
  void Reset(void* v) const override { static_cast<V*>(v)->Reset(); }
};

template <class V>
class ListImpl final : public Typed<V, ListType> {
  using Traits = ListTraits<V>;
  using Item = typename Traits::Item;

public:
  explicit ListImpl(const TypeInfo* item) : Typed<V, ListType>(item, CreatableOf<Traits, V>()) {}
  std::size_t Count(const void* l) const override { return Traits::Count(*static_cast<const V*>(l)); }
  // Takes the address of what At returns, so At has to return a reference to a stored item, not a
  // temporary.
  const void* ItemAt(const void* l, std::size_t i) const override {
    return &Traits::At(*static_cast<const V*>(l), i);
  }
  void Clear(void* l) const override { Traits::Clear(*static_cast<V*>(l)); }
  // Moves out of the caller's item, which must be exactly an Item and remains the caller's to
  // destroy.
  void Add(void* l, void* item) const override {
    Traits::Add(*static_cast<V*>(l), std::move(*static_cast<Item*>(item)));
  }
  // Only a hint: traits without a Reserve make this do nothing.
  void Reserve(void* l, std::size_t extra) const override {
    if constexpr (requires(V& list, std::size_t n) { Traits::Reserve(list, n); }) Traits::Reserve(*static_cast<V*>(l), extra);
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
  // The visitor gets the key and value by address along with the caller's context. Those addresses
  // should be used only during the call, as the references may be bound to temporaries.
  void ForEach(const void* d, void* context, DictionaryType::Visitor visit) const override {
    Traits::ForEach(*static_cast<const V*>(d),
                    [&](const Key& k, const Value& v) { visit(context, &k, &v); });
  }
  void Clear(void* d) const override { Traits::Clear(*static_cast<V*>(d)); }
  // Key and value are passed as rvalues before the outcome is known, so treat both as moved-from
  // even when the result is false.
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

#pragma once

// The builders a library's RegisterTypes uses: TypeModule, ClassBuilder and
// EnumBuilder, and the member access they make. How a class, an enumeration
// and a container register is described at the top of TypeRegistry.h.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/TypeRegistry.h"

namespace platform {
namespace detail {

template <class T, class G>
decltype(auto) InvokeGetter(const G& getter, const Reflectable& o) {
  const T& t = static_cast<const T&>(o);
  if constexpr (std::is_invocable_v<const G&, const T&>) return std::invoke(getter, t);
  // A non-const getter (returning a mutable reference) reads nothing more
  // than a const one; the objects it is used on are never const themselves.
  else return std::invoke(getter, const_cast<T&>(t));
}

template <class T, class G>
using GetterValue = std::remove_cvref_t<decltype(InvokeGetter<T>(std::declval<const G&>(), std::declval<const Reflectable&>()))>;

template <class T, class C, class V>
class FieldAccess final : public MemberAccess {
public:
  explicit FieldAccess(V C::*field) : m_field(field) {}
  const void* Peek(const Reflectable& o) const override { return &(static_cast<const T&>(o).*m_field); }
  void Get(const Reflectable& o, void* out) const override {
    if constexpr (std::is_copy_assignable_v<V>) *static_cast<V*>(out) = static_cast<const T&>(o).*m_field;
    else throw NotSupportedException("The member cannot be copied.");
  }
  bool HasSetter() const override { return std::is_move_assignable_v<V>; }
  void Set(Reflectable& o, void* value) const override {
    if constexpr (std::is_move_assignable_v<V>) static_cast<T&>(o).*m_field = std::move(*static_cast<V*>(value));
    else throw NotSupportedException("The member cannot be assigned.");
  }
  void* Field(Reflectable& o) const override { return &(static_cast<T&>(o).*m_field); }

private:
  V C::*m_field;
};

template <class T, class G, class S>
class PropertyAccess final : public MemberAccess {
  using V = GetterValue<T, G>;
  static constexpr bool kByReference =
      std::is_reference_v<decltype(InvokeGetter<T>(std::declval<const G&>(), std::declval<const Reflectable&>()))>;

public:
  PropertyAccess(G getter, S setter) : m_getter(std::move(getter)), m_setter(std::move(setter)) {}
  const void* Peek(const Reflectable& o) const override {
    if constexpr (kByReference) return &InvokeGetter<T>(m_getter, o);
    else return nullptr;
  }
  void Get(const Reflectable& o, void* out) const override {
    if constexpr (std::is_move_assignable_v<V> && (!kByReference || std::is_copy_assignable_v<V>))
      *static_cast<V*>(out) = InvokeGetter<T>(m_getter, o);
    else throw NotSupportedException("The member cannot be copied.");
  }
  bool HasSetter() const override { return !std::is_same_v<S, std::nullptr_t>; }
  void Set(Reflectable& o, void* value) const override {
    if constexpr (std::is_same_v<S, std::nullptr_t>) throw InvalidOperationException("The property has no setter.");
    else std::invoke(m_setter, static_cast<T&>(o), std::move(*static_cast<V*>(value)));
  }
  void* Field(Reflectable&) const override { return nullptr; }

private:
  G m_getter;
  S m_setter;
};

}  // namespace detail

// Builds the registration of one class (see the top of TypeRegistry.h).
template <class T>
class ClassBuilder {
public:
  ClassBuilder(detail::TypeTable& table, ClassInfo& info) : m_table(table), m_info(info) {}

  // The registered base class.
  template <class B>
  ClassBuilder& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base must be a base class of T");
    m_info.m_baseType = &typeid(B);
    return *this;
  }
  // The namespace; the full name becomes namespace + "." + XML name.
  ClassBuilder& Namespace(std::string ns) {
    m_info.m_namespace = std::move(ns);
    return *this;
  }
  ClassBuilder& FullName(std::string name) {
    m_info.m_explicitFullName = std::move(name);
    return *this;
  }
  // The complete name (default: the full name).
  ClassBuilder& CompleteName(std::string name) {
    m_info.m_completeName = std::move(name);
    return *this;
  }
  // An XML name other than the class name.
  ClassBuilder& XmlName(std::string name) {
    m_info.m_explicitXmlName = std::move(name);
    return *this;
  }
  // Known derived classes (XmlInclude).
  template <class... D>
  ClassBuilder& Include() {
    static_assert((std::is_base_of_v<T, D> && ...), "Include lists derived classes");
    (m_info.m_includeTypes.push_back(&typeid(D)), ...);
    return *this;
  }
  // The type arguments of a generic record's instantiation.
  template <class... A>
  ClassBuilder& GenericArguments() {
    (m_info.m_genericArgs.push_back(&m_table.template Intern<A>()), ...);
    return *this;
  }
  // The class cannot be created by name (abstract in the data model).
  ClassBuilder& NoFactory() {
    m_info.m_factory = nullptr;
    return *this;
  }
  // The class refuses the full copy.
  ClassBuilder& NotSerializable() {
    m_info.m_serializable = false;
    return *this;
  }

  // A field (public unless marked otherwise).
  template <class C, class V>
  ClassBuilder& Field(std::string name, V C::*field) {
    static_assert(std::is_base_of_v<C, T>, "the field must belong to T or a base of T");
    auto m = NewMember(std::move(name), MemberKind::Field, m_table.template Intern<std::remove_cv_t<V>>());
    m->m_get = std::make_unique<detail::FieldAccess<T, C, V>>(field);
    return *this;
  }
  // A property without setter.
  template <class G>
  ClassBuilder& Property(std::string name, G getter) {
    return Property(std::move(name), std::move(getter), nullptr);
  }
  // A property with getter and setter (nullptr: none).
  template <class G, class S>
  ClassBuilder& Property(std::string name, G getter, S setter) {
    using V = detail::GetterValue<T, G>;
    auto m = NewMember(std::move(name), MemberKind::Property, m_table.template Intern<V>());
    m->m_get = std::make_unique<detail::PropertyAccess<T, G, S>>(std::move(getter), std::move(setter));
    return *this;
  }
  // The field behind the last property (see the top of this file).
  template <class C, class V>
  ClassBuilder& Backing(V C::*field) {
    static_assert(std::is_base_of_v<C, T>, "the field must belong to T or a base of T");
    MemberInfo& m = Last();
    if (m.m_type->CppType() != std::type_index(typeid(std::remove_cv_t<V>)))
      throw InvalidOperationException(Concat("The backing field of ", m.m_name, " has another type."));
    m.m_backing = std::make_unique<detail::FieldAccess<T, C, V>>(field);
    return *this;
  }
  ClassBuilder& XmlIgnore() { return Flag(MemberFlag::XmlIgnore); }
  ClassBuilder& Save() { return Flag(MemberFlag::Save); }
  ClassBuilder& NotCopied() { return Flag(MemberFlag::NotCopied); }
  ClassBuilder& Private() { return Access(Visibility::Private); }
  ClassBuilder& Protected() { return Access(Visibility::Protected); }

  // A method callable by name (a member function of T or a base).
  template <class F>
  ClassBuilder& Method(std::string name, F fn) {
    auto mi = std::make_unique<MethodInfo>();
    mi->m_name = std::move(name);
    BindMethod(*mi, fn);
    m_info.m_methods.push_back(std::move(mi));
    return *this;
  }

private:
  MemberInfo* NewMember(std::string name, MemberKind kind, const TypeInfo& type) {
    std::unique_ptr<MemberInfo> m(new MemberInfo());
    m->m_name = std::move(name);
    m->m_kind = kind;
    m->m_declaring = &m_info;
    m->m_type = &type;
    m_info.m_members.push_back(std::move(m));
    return m_info.m_members.back().get();
  }
  MemberInfo& Last() {
    if (m_info.m_members.empty())
      throw InvalidOperationException(Concat("A member modifier of ", m_info.m_name, " has no member before it."));
    return *m_info.m_members.back();
  }
  ClassBuilder& Flag(MemberFlag f) {
    Last().m_flags |= static_cast<std::uint32_t>(f);
    return *this;
  }
  ClassBuilder& Access(Visibility v) {
    Last().m_access = v;
    return *this;
  }

  template <class R, class C, class... A>
  void BindMethod(MethodInfo& mi, R (C::*fn)(A...)) {
    Bind<R, A...>(mi, [fn](T& t, auto&&... a) -> decltype(auto) { return (t.*fn)(std::forward<decltype(a)>(a)...); });
  }
  template <class R, class C, class... A>
  void BindMethod(MethodInfo& mi, R (C::*fn)(A...) const) {
    Bind<R, A...>(mi, [fn](T& t, auto&&... a) -> decltype(auto) { return (t.*fn)(std::forward<decltype(a)>(a)...); });
  }
  template <class R, class... A, class Call>
  void Bind(MethodInfo& mi, Call call) {
    (mi.m_params.push_back(&m_table.template Intern<std::remove_cvref_t<A>>()), ...);
    if constexpr (!std::is_void_v<R>) mi.m_result = &m_table.template Intern<std::remove_cvref_t<R>>();
    mi.m_invoke = [call](Reflectable& target, void* const* args, void* result) {
      Invoke<R, A...>(call, static_cast<T&>(target), args, result, std::index_sequence_for<A...>{});
    };
  }
  template <class R, class... A, class Call, std::size_t... I>
  static void Invoke(const Call& call, T& t, void* const* args, void* result, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      (void)result;
      call(t, static_cast<A&&>(*static_cast<std::remove_cvref_t<A>*>(args[I]))...);
    } else {
      *static_cast<std::remove_cvref_t<R>*>(result) =
          call(t, static_cast<A&&>(*static_cast<std::remove_cvref_t<A>*>(args[I]))...);
    }
  }

  detail::TypeTable& m_table;
  ClassInfo& m_info;
};

// Builds the registration of one enumeration.
class EnumBuilder {
public:
  explicit EnumBuilder(EnumInfo& info) : m_info(info) {}
  EnumBuilder& Namespace(std::string ns) {
    m_info.m_namespace = std::move(ns);
    return *this;
  }
  EnumBuilder& FullName(std::string name) {
    m_info.m_fullName = std::move(name);
    return *this;
  }
  EnumBuilder& CompleteName(std::string name) {
    m_info.m_completeName = std::move(name);
    return *this;
  }

private:
  EnumInfo& m_info;
};

// What a library's RegisterTypes receives: registers classes and
// enumerations of one module.
class TypeModule {
public:
  TypeModule(detail::TypeTable& table, std::string name) : m_table(table), m_name(std::move(name)) {}
  const std::string& Name() const { return m_name; }

  // Registers class T under its name (without namespace or type arguments).
  template <class T>
  ClassBuilder<T> Class(std::string name) {
    static_assert(std::is_base_of_v<Reflectable, T>, "registered classes derive from platform::Reflectable");
    ClassInfo& c = m_table.NewClass(typeid(T), std::move(name));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      c.m_factory = []() -> std::shared_ptr<Reflectable> { return std::make_shared<T>(); };
    c.m_ptrType = static_cast<const RecordType*>(&m_table.Intern<std::shared_ptr<T>>());
    return ClassBuilder<T>(m_table, c);
  }

  // Registers enumeration E with its name table.
  template <class E>
  EnumBuilder Enum(std::string name, std::initializer_list<std::pair<E, const char*>> entries) {
    static_assert(std::is_enum_v<E>);
    EnumInfo& e = m_table.NewEnum(typeid(E), std::move(name));
    for (const auto& [value, text] : entries)
      e.m_entries.push_back({static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value)), text});
    e.m_type = static_cast<const EnumType*>(&m_table.Intern<E>());
    return EnumBuilder(e);
  }

  // Makes the TypeInfo of a value type ahead of use.
  template <class V>
  const TypeInfo& Type() {
    return m_table.Intern<V>();
  }

private:
  detail::TypeTable& m_table;
  std::string m_name;
};

}  // namespace platform

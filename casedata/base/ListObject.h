#pragma once

// ListObject: a value of any type as the untyped list operations take and
// give it, named by the type registry.

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/core/Exception.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

// An operation that a type declares but does not carry out.
NA_DECLARE_EXCEPTION(NotImplementedException, platform::Exception);

// A value of any type as the untyped operations of the case records' lists
// receive and give it (an "object"): null, or one value with its type.
// Records are held as platform::Reflectable, so a list of Ptr<Base> accepts
// a record of any class derived from Base. Type names come from the
// program's type registry (platform::TypeRegistry::Global()): the full name
// with namespace ("System.String", "Brindlewood.KovantCaseEditor.Data.Identifier"),
// the short name alone ("String", "Identifier"); a type the registry does
// not know is named by its C++ name.
class ListObject {
public:
  // Null.
  ListObject() = default;
  ListObject(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): null converts like a null object

  // Boxes a value; a null text, null record or empty optional gives null.
  template <class V>
  static ListObject Of(V value) {
    ListObject o;
    if constexpr (IsOptional<V>::value) {
      if (value) o = Of(std::move(*value));
    } else if constexpr (IsRecordPtr<V>::value) {
      if (value) {
        o.m_value = std::shared_ptr<platform::Reflectable>(std::move(value));
        o.m_name = &RecordName;
      }
    } else {
      o.m_value = std::move(value);
      o.m_name = &ValueName<V>;
    }
    return o;
  }

  bool IsNull() const { return !m_value.has_value(); }
  // The full type name of the held value ("" for null).
  std::string FullTypeName() const { return m_name ? m_name(m_value) : std::string(); }

  // The value as the item type T of a list: present when the held value is
  // a T, or (for T = Ptr<E>) a record whose class is E or derived from it;
  // absent for null and for values of other types.
  template <class T>
  std::optional<T> As() const {
    if (IsNull()) return std::nullopt;
    if constexpr (IsOptional<T>::value) {
      if (auto inner = As<typename T::value_type>()) return T(std::move(*inner));
      return std::nullopt;
    } else if constexpr (IsRecordPtr<T>::value) {
      const auto* record = std::any_cast<std::shared_ptr<platform::Reflectable>>(&m_value);
      if (record == nullptr) return std::nullopt;
      auto typed = std::dynamic_pointer_cast<typename T::element_type>(*record);
      if (!typed) return std::nullopt;
      return T(std::move(typed));
    } else {
      const T* v = std::any_cast<T>(&m_value);
      if (v == nullptr) return std::nullopt;
      return *v;
    }
  }

  // Full and short type names of a C++ value type as the registry names it.
  template <class V>
  static std::string FullNameOf() {
    return NameOfType<V>(false);
  }
  template <class V>
  static std::string ShortNameOf() {
    return NameOfType<V>(true);
  }

private:
  template <class V>
  struct IsOptional : std::false_type {};
  template <class X>
  struct IsOptional<std::optional<X>> : std::true_type {};
  template <class V>
  struct IsRecordPtr : std::false_type {};
  template <class X>
  struct IsRecordPtr<std::shared_ptr<X>> : std::is_base_of<platform::Reflectable, X> {};

  // The registry's names of V, or the C++ name when the registry cannot name
  // it (a class or enumeration that is not registered).
  template <class V>
  static std::string NameOfType(bool shortName) {
    try {
      if constexpr (IsRecordPtr<V>::value) {
        const auto& c = Registry().ClassOf<typename V::element_type>();
        return shortName ? c.Name() : c.FullName();
      } else {
        const auto& t = Registry().TypeOf<V>();
        return shortName ? ShortOf(t.FullName()) : t.FullName();
      }
    } catch (const platform::Exception&) {
      return CppName(typeid(V), shortName);
    }
  }
  template <class V>
  static std::string ValueName(const std::any&) {
    return NameOfType<V>(false);
  }
  // The program's registry, with this library's types registered.
  static const platform::TypeRegistry& Registry();
  static std::string RecordName(const std::any& value);
  static std::string ShortOf(const std::string& fullName);
  static std::string CppName(const std::type_info& type, bool shortName);

  std::any m_value;
  std::string (*m_name)(const std::any&) = nullptr;
};

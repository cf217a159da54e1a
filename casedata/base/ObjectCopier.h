#pragma once

// Deep copies of records: through their XML form, or of every object and
// registered member reachable.

#include "casedata/base/SerializationHelper.h"
#include "platform/core/DeepCopy.h"
#include "platform/core/TypeRegistry.h"

// Deep copies of records.
//
// The XML copy writes the value as a document of declared type T in memory
// and reads a new one from it: it holds exactly what the XML form stores
// (members marked XmlIgnore, read-only properties other than lists and
// non-public state come back as the constructors set them; an object
// reachable along two paths becomes two copies; a cycle fails as the write
// does).
//
// The full copy copies every object reachable from the value with every
// registered member (platform::DeepCopier): shared objects stay shared,
// cycles are reproduced, members left out of the XML and byte arrays are
// copied, back pointers are remapped to the copies. T must be serializable
// (a registered class not marked otherwise, or a value or container of
// such); any other T fails with platform::ArgumentException "The type must
// be serializable." naming the argument "source".
//
// A null source gives null in both modes; failures inside either copy reach
// the caller unchanged. Each call works on its own objects, so copies may run
// on worker threads.
class ObjectCopier {
public:
  // xmlClone true: the XML copy; false: the full copy.
  template <class T>
  static DocValue<T> Clone(const DocValue<T>& source, bool xmlClone) {
    return xmlClone ? XmlClone<T>(source) : BinaryClone<T>(source);
  }

  template <class T>
  static DocValue<T> XmlClone(const DocValue<T>& source) {
    if (IsNull(source)) return DocValue<T>{};
    const platform::TypeRegistry& reg = SerializationHelper::Types();
    const platform::TypeInfo& t = reg.TypeOf<DocValue<T>>();
    std::string text = platform::XmlObjectSerializer::Write(reg, t, &source, {false, ""});
    DocValue<T> out{};
    platform::XmlObjectSerializer::ReadText(reg, t, text, &out);
    return out;
  }

  template <class T>
  static DocValue<T> BinaryClone(const DocValue<T>& source) {
    const platform::TypeInfo& t = SerializableType(
        [] { return &SerializationHelper::Types().TypeOf<DocValue<T>>(); });
    if (IsNull(source)) return DocValue<T>{};
    DocValue<T> out{};
    platform::DeepCopier copier(SerializationHelper::Types());
    copier.Copy(t, &source, &out);
    return out;
  }

  // Binds a stored library and type name to a class of the data library,
  // whatever library version the name carries; an empty library or type
  // name binds nothing.
  struct VersionDeserializationBinder {
    static const platform::ClassInfo* BindToType(std::string_view libraryName, std::string_view typeName);
  };
  // The name of the data library, which answers every library lookup.
  static std::string ResolveAssembly(std::string_view requestedName);

private:
  template <class V>
  static bool IsNull(const V& v) {
    if constexpr (platform::detail::IsSharedPtr<V>::value) return v == nullptr;
    else return false;
  }
  // The TypeInfo `lookup` gives, when it is serializable; otherwise the
  // argument error of the full copy.
  static const platform::TypeInfo& SerializableType(const platform::TypeInfo* (*lookup)());
};

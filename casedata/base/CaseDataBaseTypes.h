#pragma once

// Registration of the record base's types with the type registry.

#include "casedata/base/Group.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

namespace casedata_base {

// The namespace of the case data model's classes.
inline constexpr const char* kDataNamespace = "Brindlewood.KovantCaseEditor.Data";

// Registers the classes of the record base (Identifier, VersionData) in m.
// Further classes of this library are added here, after these.
void RegisterTypes(platform::TypeModule& m);

// Adds this library's module ("casedata_base") to the program's registry,
// once; every later call returns at once. Call it before the first use of
// the registry with these types.
void EnsureTypesRegistered();

// Registers the instantiation Group<T> ("Group" with argument T, so named
// "GroupOf" + T's XML name in XML) in the module of the library that uses
// it; T's class must be registered there or below. Members in order: ID,
// Name, Entries.
template <class T>
platform::ClassBuilder<Group<T>> RegisterGroup(platform::TypeModule& m) {
  using G = Group<T>;
  auto builder = m.Class<G>("Group");
  builder.Namespace(kDataNamespace)
      .template GenericArguments<T>()
      .Property("ID", &G::ID, &G::SetID)
      .Property("Name", &G::Name, &G::SetName)
      .Property("Entries", static_cast<NotifierList<T>& (G::*)()>(&G::Entries), &G::SetEntries);
  return builder;
}

}  // namespace casedata_base

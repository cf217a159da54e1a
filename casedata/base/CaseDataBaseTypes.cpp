/*
 * Describes two record classes to the type registry, each as a namespace plus properties that pair
 * a name with a getter and a setter. RegisterTypes is handed over as a callback, so
 * EnsureTypesRegistered is the entry point for users.
 */
#include "casedata/base/CaseDataBaseTypes.h"

#include <mutex>

#include "casedata/base/Identifier.h"
#include "casedata/base/VersionData.h"
#include "platform/core/TypeModule.h"

namespace casedata_base {

void RegisterTypes(platform::TypeModule& m) {
  m.Class<Identifier>("Identifier")
      .Namespace(kDataNamespace)
      .Property("ID", &Identifier::ID, &Identifier::SetID)
      .Property("Name", &Identifier::Name, &Identifier::SetName);
  m.Class<VersionData>("VersionData")
      .Namespace(kDataNamespace)
      .Property("v1", &VersionData::v1, &VersionData::Setv1)
      .Property("v2", &VersionData::v2, &VersionData::Setv2)
      .Property("v3", &VersionData::v3, &VersionData::Setv3);
}

void EnsureTypesRegistered() {
  static std::once_flag once;
  // Callers arriving on other threads wait until the first has finished; if adding the module
  // throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] { platform::TypeRegistry::Global().AddModule("casedata_base", &RegisterTypes); });
}

}  // namespace casedata_base

#include "baselib/BaseLibTypes.h"

#include <mutex>

#include "baselib/SaveGameData.h"
#include "baselib/XmlData.h"

namespace baselib {

void RegisterTypes(platform::TypeModule& m) {
  m.Class<XmlData>("XmlData")
      .Namespace(kBaseNamespace)
      .Field("Data", &XmlData::Data)
      .Field("Sub", &XmlData::Sub);
  m.Class<SaveGameData>("SaveGameData")
      .Namespace(kBaseNamespace)
      .Field("RequiredObjects", &SaveGameData::RequiredObjects)
      .Field("Parent", &SaveGameData::Parent)
      .Field("Name", &SaveGameData::Name)
      .Field("Tag", &SaveGameData::Tag)
      .Field("XmlData", &SaveGameData::XmlData)
      .Field("BaseData", &SaveGameData::BaseData);
  m.Class<LoadGameData>("LoadGameData")
      .Namespace(kBaseNamespace)
      .Field("XmlData", &LoadGameData::XmlData)
      .Field("BaseData", &LoadGameData::BaseData);
}

void EnsureTypesRegistered() {
  static std::once_flag once;
  std::call_once(once, [] { platform::TypeRegistry::Global().AddModule("baselib", &RegisterTypes); });
}

}  // namespace baselib

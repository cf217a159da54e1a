#include "baselib/ObjectSave.h"

#include <memory>

#include "baselib/AutoSaver.h"
#include "baselib/ISavable.h"
#include "baselib/detail/ScratchValue.h"
#include "platform/core/Exception.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/XmlObjectSerializer.h"

namespace {

const platform::ClassInfo& ClassOf(const platform::Reflectable& object) {
  const platform::ClassInfo* cls = platform::TypeRegistry::Global().DynamicClass(object);
  if (cls == nullptr)
    throw platform::InvalidOperationException(
        platform::Concat("The class ", baselib::FullClassName(typeid(object)), " is not registered."));
  return *cls;
}

using PtrValue = baselib::detail::ScratchValue;

}  // namespace

Ptr<XmlData> ObjectSave::Save(const std::shared_ptr<platform::Reflectable>& object) {
  if (!object) return nullptr;
  auto* savable = dynamic_cast<ISavable*>(object.get());
  if (savable == nullptr)
    throw platform::InvalidOperationException(
        platform::Concat("The class ", baselib::FullClassName(typeid(*object)), " does not implement ISavable."));
  auto node = std::make_shared<XmlData>(Str(ClassOf(*object).CompleteName()));
  node->Add("Data", savable->Save());
  if (Ptr<XmlData> members = AutoSaver::Save(*object)) node->Add("AutoSave", members);
  return node;
}

std::shared_ptr<platform::Reflectable> ObjectSave::Load(
    const Ptr<XmlData>& node, const std::function<void(const std::shared_ptr<platform::Reflectable>&)>& created) {
  if (!node) return nullptr;
  std::shared_ptr<platform::Reflectable> object = platform::TypeRegistry::Global().CreateByName(node->Data.value_or(""));
  auto* savable = dynamic_cast<ISavable*>(object.get());
  if (savable == nullptr)
    throw platform::InvalidOperationException(
        platform::Concat("The class ", node->Data, " does not implement ISavable."));
  if (created) created(object);
  if (!node->Contains("Data")) return object;
  if (Ptr<XmlData> members = node->GetXmlData("AutoSave")) AutoSaver::Load(*object, members);
  savable->Load(node->GetXmlData("Data"));
  return object;
}

Ptr<XmlData> ObjectSave::Serialize(const std::shared_ptr<platform::Reflectable>& object) {
  if (!object) return nullptr;
  const platform::ClassInfo& cls = ClassOf(*object);
  PtrValue value(cls.PtrType());
  cls.PtrType().Set(value.Get(), object);
  auto node = std::make_shared<XmlData>(Str(cls.CompleteName()));
  node->Add("Data", Str(platform::XmlObjectSerializer::Write(platform::TypeRegistry::Global(), cls.PtrType(),
                                                            value.Get(), {.indent = false})));
  return node;
}

std::shared_ptr<platform::Reflectable> ObjectSave::Desiralize(const Ptr<XmlData>& node) {
  if (!node || !node->Contains("Data")) return nullptr;
  const platform::TypeRegistry& registry = platform::TypeRegistry::Global();
  const std::string name = node->Data.value_or("");
  const platform::ClassInfo* cls = registry.FindClassByCompleteName(name);
  if (cls == nullptr) cls = registry.FindClassByFullName(name);
  if (cls == nullptr) throw platform::InvalidOperationException(platform::Concat("Unknown class [", name, "]"));
  PtrValue value(cls->PtrType());
  platform::XmlObjectSerializer::ReadText(registry, cls->PtrType(), node->GetStr("Data").value_or(""), value.Get());
  return cls->PtrType().Get(value.Get());
}

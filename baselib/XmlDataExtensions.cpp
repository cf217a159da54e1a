/*
 * Both directions go through the UniqueIDManager registry, so the node holds only text.
 */
#include "baselib/XmlDataExtensions.h"

#include "baselib/UniqueIDManager.h"


Ptr<XmlData> XmlDataExtensions::SaveReference(XmlData& node, const std::string& key,
                                              const std::shared_ptr<platform::Reflectable>& object) {
  return node.Add(key, Str(UniqueIDManager::Required().SaveReference(object)));
}

std::shared_ptr<platform::Reflectable> XmlDataExtensions::LoadReference(const XmlData& node, const std::string& key) {
  // An absent key returns before the registry is asked for, so it needs none.
  if (!node.Contains(key)) return nullptr;
  return UniqueIDManager::Required().LoadReference(node.GetStr(key));
}

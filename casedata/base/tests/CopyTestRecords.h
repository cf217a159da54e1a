/*
 * Provides records whose object graph can be shared, circular, owned or partly hidden, with the
 * registration that describes them. Node carries the links and the members with special treatment,
 * Special and Owner derive from it, and Child points back to its Owner. Ensure() has to run before
 * a test looks these types up in the registry. Unregistered stays outside on purpose, as its own
 * comment says.
 */
#pragma once

// Small records for the copy and serialization-helper tests: an owner with
// children that know it, a record with members the XML form leaves out.

#include <mutex>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/ChildItemCollection.h"
#include "casedata/base/Identifier.h"
#include "casedata/base/NotifierList.h"
#include "casedata/base/SerializableDictionary.h"
#include "casedata/base/VersionData.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

namespace copytest {

class Owner;

// The pointer to the parent owns nothing and is registered with XmlIgnore. Following it in the XML
// would lead from the child back to the owner that contains it.
class Child : public platform::Reflectable, public IChildItem<Owner> {
public:
  Owner* Parent() const override { return m_parent; }
  void SetParent(Owner* p) override { m_parent = p; }
  const Str& Text() const { return m_text; }
  void SetText(Str t) { m_text = std::move(t); }

private:
  Owner* m_parent = nullptr;
  Str m_text;
};

// The links are shared pointers, so one node may hang in several places at once. A test that
// closes a ring has to open it again, or the reference counts never reach zero.
class Node : public Identifier {
public:
  const Ptr<VersionData>& Version() const { return m_version; }
  void SetVersion(Ptr<VersionData> v) { m_version = std::move(v); }
  const Ptr<Node>& Left() const { return m_left; }
  void SetLeft(Ptr<Node> v) { m_left = std::move(v); }
  const Ptr<Node>& Right() const { return m_right; }
  void SetRight(Ptr<Node> v) { m_right = std::move(v); }
  // Returned as a mutable reference and registered without a setter, so items are added to the
  // existing list.
  NotifierList<Ptr<Node>>& Nodes() { return m_nodes; }
  // Left out of the XML form.
  const platform::ByteArray& Data() const { return m_data; }
  void SetData(platform::ByteArray d) { m_data = std::move(d); }
  const Str& Cache() const { return m_cache; }
  void SetCache(Str c) { m_cache = std::move(c); }
  int Hidden() const { return m_hidden; }
  void SetHidden(int h) { m_hidden = h; }
  // Registered without XmlIgnore, so unlike the three members before it, this one is part of the
  // XML form.
  const SerializableDictionary<Str, Str>& Urls() const { return m_urls; }
  void SetUrls(SerializableDictionary<Str, Str> u) { m_urls = std::move(u); }

private:
  Ptr<VersionData> m_version;
  Ptr<Node> m_left, m_right;
  NotifierList<Ptr<Node>> m_nodes;
  platform::ByteArray m_data;
  Str m_cache;
  int m_hidden = 0;
  SerializableDictionary<Str, Str> m_urls;
};

// A derived type that can stand behind a Ptr<Node>. Extra is lost if such an object is treated as
// a plain Node.
class Special : public Node {
public:
  int Extra = 0;
};

class Owner : public Node {
public:
  // The collection gets this Owner's address and keeps to it, so the children of another Owner
  // need a collection built for that one.
  Owner() : m_children(this) {}
  ChildItemCollection<Owner, Child>& Children() { return m_children; }

private:
  ChildItemCollection<Owner, Child> m_children;
};

// Derived from Reflectable but never registered.
class Unregistered : public platform::Reflectable {};

// XmlIgnore and Private apply to the property named just before them, so a new property must not
// be put between the two. Include names the derived types that may appear where a Node is
// declared.
inline void RegisterTypes(platform::TypeModule& m) {
  m.Class<Node>("Node")
      .Base<Identifier>()
      .Include<Special, Owner>()
      .Property("Version", &Node::Version, &Node::SetVersion)
      .Property("Left", &Node::Left, &Node::SetLeft)
      .Property("Right", &Node::Right, &Node::SetRight)
      .Property("Nodes", &Node::Nodes)
      .Property("Urls", &Node::Urls, &Node::SetUrls)
      .Property("Data", &Node::Data, &Node::SetData)
      .XmlIgnore()
      .Property("Cache", &Node::Cache, &Node::SetCache)
      .XmlIgnore()
      .Property("Hidden", &Node::Hidden, &Node::SetHidden)
      .Private();
  m.Class<Special>("Special").Base<Node>().Field("Extra", &Special::Extra);
  m.Class<Child>("Child")
      .Property("Text", &Child::Text, &Child::SetText)
      .Property("Parent", &Child::Parent, &Child::SetParent)
      .XmlIgnore();
  m.Class<Owner>("Owner").Base<Node>().Property("Children", &Owner::Children);
}

// An inline function has a single static flag for the whole program, so the module is added once
// even when several test sources include this header. The base types go first, since Node builds
// on Identifier.
inline void Ensure() {
  static std::once_flag once;
  std::call_once(once, [] {
    casedata_base::EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("copytest", &RegisterTypes);
  });
}

}  // namespace copytest

/*
 * Gives the tests of the registry, the XML serializer and the copy code one common set of records.
 * Item, Box, Crate and Loose each list their members in a static Describe; RegisterTypes calls
 * these, adds the enumeration and two instances of Pack, and Registry runs that once and hands out
 * the same registry each time. The DictionaryTraits specialization lets OrderedMap serve as a
 * dictionary member. Tests compare member names and their order literally, so a change in a
 * Describe chain also changes expected lists and documents.
 */
#pragma once

// A small three-level record hierarchy for the registry, serializer and copy
// tests: Item <- Box <- Crate (Box listed as known derived class of Item,
// Crate of Box), a stray Loose (derived from Item, not listed), a generic
// Pack<T> and an insertion-ordered test dictionary.

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

namespace testrec {

using platform::Str;
template <class T>
using Ptr = std::shared_ptr<T>;

enum class Color { Red, Green, Blue };

// Insertion-ordered dictionary for tests.
template <class K, class V>
struct OrderedMap {
  // A plain list of pairs, so entries are visited in the order they were added and a written
  // document can be compared as text.
  std::vector<std::pair<K, V>> entries;
};

class Item : public platform::Reflectable {
public:
  // public fields: Count (declared between properties)
  const Str& ID() const { return m_id; }
  // Each call is counted, so a test can see whether a value came through the setter: a document
  // with two ID elements must leave idSets at 2.
  void SetID(Str v) { m_id = std::move(v); ++idSets; }
  int Count = 0;
  const std::vector<Str>& Tags() const { return m_tags; }
  void SetTags(std::vector<Str> v) { m_tags = std::move(v); }
  Color Shade() const { return m_shade; }
  void SetShade(Color c) { m_shade = c; }
  std::optional<int> Maybe() const { return m_maybe; }
  void SetMaybe(std::optional<int> v) { m_maybe = v; }
  const Str& Note() const { return m_note; }
  void SetNote(Str v) { m_note = std::move(v); }
  // An overridable property (Crate overrides it).
  virtual Str Label() const { return m_label; }
  virtual void SetLabel(Str v) { m_label = std::move(v); }
  int Secret() const { return m_secret; }
  void SetSecret(int v) { m_secret = v; }

  int idSets = 0;  // how often SetID ran (not registered)

  static void Describe(platform::TypeModule& m);

protected:
  // Protected because the overrides in Crate read and write this same field. There is one storage
  // for the label at every level.
  Str m_label;

private:
  Str m_id;
  std::vector<Str> m_tags;
  Color m_shade = Color::Red;
  std::optional<int> m_maybe;
  Str m_note;
  int m_secret = 0;
};

class Box : public Item {
public:
  double Ratio = 0;
  const Str& Name() const { return m_name; }
  void SetName(Str v) { m_name = std::move(v); }
  const Ptr<Item>& Child() const { return m_child; }
  void SetChild(Ptr<Item> v) { m_child = std::move(v); }
  // A list without setter: read in place.
  std::vector<Ptr<Item>>& Items() { return m_items; }
  const Ptr<Item>& Other() const { return m_other; }
  void SetOther(Ptr<Item> v) { m_other = std::move(v); }
  // A raw pointer that owns nothing. The registry gives its type the kind BackRef, and the
  // XmlIgnore in Describe keeps it out of documents.
  Item* Owner = nullptr;  // back pointer, not stored

  static void Describe(platform::TypeModule& m);

private:
  Str m_name;
  Ptr<Item> m_child;
  // Handed out by mutable reference and registered without a setter, so a reader adds to this list
  // instead of replacing it.
  std::vector<Ptr<Item>> m_items;
  Ptr<Item> m_other;
};

class Crate : public Box {
public:
  bool Flag() const { return m_flag; }
  void SetFlag(bool v) { m_flag = v; }
  platform::DateTime When() const { return m_when; }
  void SetWhen(platform::DateTime v) { m_when = v; }
  float Weight() const { return m_weight; }
  void SetWeight(float v) { m_weight = v; }
  std::int64_t Big() const { return m_big; }
  void SetBig(std::int64_t v) { m_big = v; }
  const OrderedMap<Str, Ptr<Item>>& Map() const { return m_map; }
  void SetMap(OrderedMap<Str, Ptr<Item>> v) { m_map = std::move(v); }
  const OrderedMap<Str, OrderedMap<Str, Str>>& Nested() const { return m_nested; }
  void SetNested(OrderedMap<Str, OrderedMap<Str, Str>> v) { m_nested = std::move(v); }
  const OrderedMap<Color, std::optional<bool>>& Flags() const { return m_flags; }
  void SetFlags(OrderedMap<Color, std::optional<bool>> v) { m_flags = std::move(v); }
  const platform::ByteArray& Data() const { return m_data; }
  void SetData(platform::ByteArray v) { m_data = std::move(v); }
  // Registered near the end of Describe, yet it stands before Flag in the document, because the
  // fields of a level come before its properties.
  std::vector<std::vector<int>> Grid;
  Str Label() const override { return m_label; }
  void SetLabel(Str v) override { m_label = std::move(v); }

  static void Describe(platform::TypeModule& m);

private:
  bool m_flag = false;
  platform::DateTime m_when;
  float m_weight = 0;
  std::int64_t m_big = 0;
  OrderedMap<Str, Ptr<Item>> m_map;
  // A dictionary whose values are dictionaries, so the traits below are used at two levels for one
  // member.
  OrderedMap<Str, OrderedMap<Str, Str>> m_nested;
  OrderedMap<Color, std::optional<bool>> m_flags;
  platform::ByteArray m_data;
};

// Derived from Item but not listed as a known derived class.
class Loose : public Item {
public:
  // Names Item as its base, but Item does not include it in return. Tests count on that gap: a
  // Loose in a place declared as Item must fail the write.
  static void Describe(platform::TypeModule& m);
};

template <class T>
class Pack : public platform::Reflectable {
public:
  const Str& ID() const { return m_id; }
  void SetID(Str v) { m_id = std::move(v); }
  std::vector<T>& Entries() { return m_entries; }

private:
  Str m_id;
  std::vector<T> m_entries;
};

// Registers every class above (module "testrec").
void RegisterTypes(platform::TypeModule& m);
// A registry holding the module (made once).
const platform::TypeRegistry& Registry();

}  // namespace testrec

// This specialization has to be declared before the registration code below first uses the traits
// for an OrderedMap, as C++ requires of a specialization that is used implicitly.
template <class K, class V>
struct platform::DictionaryTraits<testrec::OrderedMap<K, V>> {
  using Key = K;
  using Value = V;
  using D = testrec::OrderedMap<K, V>;
  static std::size_t Count(const D& d) { return d.entries.size(); }
  template <class F>
  static void ForEach(const D& d, F&& visit) {
    for (const auto& [k, v] : d.entries) visit(k, v);
  }
  static void Clear(D& d) { d.entries.clear(); }
  // Searches from the front and returns false for a key that is already there, leaving the map as
  // it was. Key and value are moved from only when the entry is added, so after false the caller
  // still holds both. The search is linear, which suits the few entries of a test.
  static bool TryAdd(D& d, K&& k, V&& v) {
    for (const auto& e : d.entries)
      if (e.first == k) return false;
    d.entries.emplace_back(std::move(k), std::move(v));
    return true;
  }
};

namespace testrec {

// XmlIgnore, Backing and Private apply to the member named just before them, so moving a line in
// this chain changes another member's behaviour. Note is thereby kept out of documents, Label gets
// a directly reachable field, and Secret is left out of XML while it can still be found by name.
inline void Item::Describe(platform::TypeModule& m) {
  m.Class<Item>("Item")
      .Namespace("Test.Records")
      .Include<Box>()
      .Property("ID", &Item::ID, &Item::SetID)
      .Field("Count", &Item::Count)
      .Property("Tags", &Item::Tags, &Item::SetTags)
      .Property("Shade", &Item::Shade, &Item::SetShade)
      .Property("Maybe", &Item::Maybe, &Item::SetMaybe)
      .Property("Note", &Item::Note, &Item::SetNote)
      .XmlIgnore()
      .Property("Label", &Item::Label, &Item::SetLabel)
      .Backing(&Item::m_label)
      .Property("Secret", &Item::Secret, &Item::SetSecret)
      .Private()
      .Method("SetSecret", &Item::SetSecret)
      .Method("Secret", &Item::Secret);
}

// Including Crate here is what makes it known to Item too, since Item itself includes only Box.
// Items is given with its getter alone and is therefore filled in place.
inline void Box::Describe(platform::TypeModule& m) {
  m.Class<Box>("Box")
      .Namespace("Test.Records")
      .Base<Item>()
      .Include<Crate>()
      .Property("Name", &Box::Name, &Box::SetName)
      .Field("Ratio", &Box::Ratio)
      .Property("Child", &Box::Child, &Box::SetChild)
      .Property("Items", &Box::Items)
      .Property("Other", &Box::Other, &Box::SetOther)
      .Field("Owner", &Box::Owner)
      .XmlIgnore();
}

// Label is registered a second time with Crate's own accessors. In a Crate document it therefore
// stands at the end of Crate's members and not among those of Item.
inline void Crate::Describe(platform::TypeModule& m) {
  m.Class<Crate>("Crate")
      .Namespace("Test.Records")
      .Base<Box>()
      .Property("Flag", &Crate::Flag, &Crate::SetFlag)
      .Property("When", &Crate::When, &Crate::SetWhen)
      .Property("Weight", &Crate::Weight, &Crate::SetWeight)
      .Property("Big", &Crate::Big, &Crate::SetBig)
      .Property("Map", &Crate::Map, &Crate::SetMap)
      .Property("Nested", &Crate::Nested, &Crate::SetNested)
      .Property("Flags", &Crate::Flags, &Crate::SetFlags)
      .Property("Data", &Crate::Data, &Crate::SetData)
      .Field("Grid", &Crate::Grid)
      .Property("Label", &Crate::Label, &Crate::SetLabel);
}

inline void Loose::Describe(platform::TypeModule& m) {
  m.Class<Loose>("Loose").Namespace("Test.Records").Base<Item>();
}

// Item::Describe refers to Box before Box itself is described, so such references can only be
// settled once the whole module has run.
inline void RegisterTypes(platform::TypeModule& m) {
  m.Enum<Color>("Color", {{Color::Red, "Red"}, {Color::Green, "Green"}, {Color::Blue, "Blue"}}).Namespace("Test.Records");
  Item::Describe(m);
  Box::Describe(m);
  Crate::Describe(m);
  Loose::Describe(m);
  // Both instances carry the name Pack and differ by their generic argument, which gives the
  // distinct XML names PackOfItem and PackOfString. Without the arguments the two names would
  // clash.
  m.Class<Pack<Ptr<Item>>>("Pack")
      .Namespace("Test.Records")
      .GenericArguments<Ptr<Item>>()
      .Property("ID", &Pack<Ptr<Item>>::ID, &Pack<Ptr<Item>>::SetID)
      .Property("Entries", &Pack<Ptr<Item>>::Entries);
  m.Class<Pack<Str>>("Pack")
      .Namespace("Test.Records")
      .GenericArguments<Str>()
      .Property("ID", &Pack<Str>::ID, &Pack<Str>::SetID)
      .Property("Entries", &Pack<Str>::Entries);
}

// The module may be added only once, since a second AddModule with the same name throws; call_once
// ensures that even when threads arrive together. The registry is static, so references to its
// classes stay valid between tests.
inline const platform::TypeRegistry& Registry() {
  static platform::TypeRegistry reg;
  static std::once_flag once;
  std::call_once(once, [] { reg.AddModule("testrec", &RegisterTypes); });
  return reg;
}

}  // namespace testrec

/*
 * Checks how the registry describes identifiers, groups, lists and dictionaries, without writing
 * or reading any XML. Each test goes through Registry(), which registers the record base's types
 * and then the two local classes. The first three tests look at names, kinds and flags. The last
 * one hands the descriptions the addresses of real containers and then looks at those objects, to
 * see that the generic calls have the containers' own effects.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/ChildItemCollection.h"
#include "casedata/base/Identifier.h"
#include "casedata/base/NotifierList.h"
#include "casedata/base/SerializableDictionary.h"
#include "casedata/base/VersionData.h"
#include "casedata/base/tests/NotificationTestSupport.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

namespace {

using platform::TypeKind;

class Holder;

// Registered as "Rung", so an expected name such as "ArrayOfRung" can come only from the
// registration and not from the C++ class name. The parent is a plain pointer that owns nothing.
class Step : public platform::Reflectable, public IChildItem<Holder> {
public:
  Holder* Parent() const override { return m_parent; }
  void SetParent(Holder* p) override { m_parent = p; }

private:
  Holder* m_parent = nullptr;
};

// Steps() hands out a mutable reference and has no setter, because the collection is bound to this
// Holder when it is built. The other two containers know no owner and can be replaced whole.
class Holder : public platform::Reflectable {
public:
  ChildItemCollection<Holder, Step>& Steps() { return m_steps; }
  const NotifierList<Str>& Keywords() const { return m_keywords; }
  void SetKeywords(NotifierList<Str> v) { m_keywords = std::move(v); }
  const SerializableDictionary<std::string, Ptr<VersionData>>& Versions() const { return m_versions; }
  void SetVersions(SerializableDictionary<std::string, Ptr<VersionData>> v) { m_versions = std::move(v); }

private:
  ChildItemCollection<Holder, Step> m_steps{this};
  NotifierList<Str> m_keywords;
  SerializableDictionary<std::string, Ptr<VersionData>> m_versions;
};

void RegisterTestTypes(platform::TypeModule& m) {
  m.Class<Step>("Rung").Namespace("Test.Ladders");
  m.Class<Holder>("Ladder")
      .Namespace("Test.Ladders")
      .Property("Steps", &Holder::Steps)
      .Property("Keywords", &Holder::Keywords, &Holder::SetKeywords)
      .Property("Versions", &Holder::Versions, &Holder::SetVersions);
  // Each group instantiation is registered on its own; the tests below ask for ClassOf of exactly
  // these two.
  casedata_base::RegisterGroup<Ptr<Step>>(m);
  casedata_base::RegisterGroup<Str>(m);
}

// The module goes into one global registry, so call_once keeps a second test from adding it again.
// The base types are registered first.
const platform::TypeRegistry& Registry() {
  casedata_base::EnsureTypesRegistered();
  static std::once_flag once;
  std::call_once(once, [] { platform::TypeRegistry::Global().AddModule("casedata_base_type_tests", &RegisterTestTypes); });
  return platform::TypeRegistry::Global();
}

TEST(CollectionTypesTest, RecordBaseClasses) {
  const auto& reg = Registry();
  const auto& id = reg.ClassOf<Identifier>();
  EXPECT_EQ(id.FullName(), "Brindlewood.KovantCaseEditor.Data.Identifier");
  // ASSERT rather than EXPECT: with fewer members the indexing below would run past the end.
  ASSERT_EQ(id.XmlMembers().size(), 2u);
  EXPECT_EQ(id.XmlMembers()[0]->Name(), "ID");
  EXPECT_EQ(id.XmlMembers()[1]->Name(), "Name");
  const auto& version = reg.ClassOf<VersionData>();
  ASSERT_EQ(version.XmlMembers().size(), 3u);
  EXPECT_EQ(version.XmlMembers()[2]->Name(), "v3");
  EXPECT_TRUE(version.CanCreate());
  EXPECT_EQ(reg.CreateByName("Brindlewood.KovantCaseEditor.Data.Identifier") != nullptr, true);
}

TEST(CollectionTypesTest, ContainerNamesAndKinds) {
  const auto& reg = Registry();
  // List names are put together from the registered item name: Step is "Rung", its group
  // "GroupOfRung", a list of those "ArrayOfGroupOfRung". Dictionary names don't carry their
  // arguments, so the nested dictionary is a plain "Dictionary" too. The child collection is the
  // one row that can't be created from nothing, since it needs an owner.
  struct Case {
    const platform::TypeInfo& type;
    TypeKind kind;
    const char* xml;
    bool creatable;
  } cases[] = {
      {reg.TypeOf<NotifierList<Str>>(), TypeKind::List, "ArrayOfString", true},
      {reg.TypeOf<NotifierList<Ptr<Identifier>>>(), TypeKind::List, "ArrayOfIdentifier", true},
      {reg.TypeOf<NotifierList<Ptr<Group<Ptr<Step>>>>>(), TypeKind::List, "ArrayOfGroupOfRung", true},
      {reg.TypeOf<ChildItemCollection<Holder, Step>>(), TypeKind::List, "ArrayOfRung", false},
      {reg.TypeOf<SerializableDictionary<std::string, Str>>(), TypeKind::Dictionary, "Dictionary", true},
      {reg.TypeOf<SerializableDictionary<std::string, SerializableDictionary<std::string, Str>>>(),
       TypeKind::Dictionary, "Dictionary", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(c.type.Kind(), c.kind);
    EXPECT_EQ(c.type.XmlName(), c.xml);
    if (auto* l = c.type.AsList()) {
      EXPECT_EQ(l->Creatable(), c.creatable);
    }
    if (auto* d = c.type.AsDictionary()) {
      EXPECT_EQ(d->Creatable(), c.creatable);
    }
  }
  EXPECT_EQ(reg.ClassOf<Group<Ptr<Step>>>().XmlName(), "GroupOfRung");
  EXPECT_EQ(reg.ClassOf<Group<Str>>().XmlName(), "GroupOfString");
  std::vector<std::string> members;
  // The order counts as well: ID and Name come before the group's Entries.
  for (const auto* m : reg.ClassOf<Group<Str>>().XmlMembers()) members.push_back(m->Name());
  EXPECT_EQ(members, (std::vector<std::string>{"ID", "Name", "Entries"}));
}

TEST(CollectionTypesTest, MembersFillInPlaceOnlyWhereTheListNeedsItsOwner) {
  const auto& holder = Registry().ClassOf<Holder>();
  // Steps has no setter, so a reader can only add to the collection that is already there; the two
  // members with setters get a new container instead.
  EXPECT_TRUE(holder.FindXmlMember("Steps")->FillsInPlace());
  EXPECT_FALSE(holder.FindXmlMember("Keywords")->FillsInPlace());
  EXPECT_FALSE(holder.FindXmlMember("Versions")->FillsInPlace());
}

TEST(CollectionTypesTest, TheRegistryUsesTheContainersOwnOperations) {
  const auto& reg = Registry();
  PropertyChangedNotificationInterceptor::SetEnabled(true);

  // A list gets its items through its own Add, with the report.
  NotifierList<Str> list;
  std::vector<std::string> reports;
  list.SubscribePropertyChanged([&](INotifyPropertyChanged&, std::string_view n) { reports.emplace_back(n); });
  const auto& listType = *reg.TypeOf<NotifierList<Str>>().AsList();
  // Must be a real Str and not a literal: the description works with untyped addresses, and
  // ItemAt's result is cast back to Str below.
  Str item = "Fieber";
  listType.Add(&list, &item);
  EXPECT_EQ(listType.Count(&list), 1u);
  EXPECT_EQ(*static_cast<const Str*>(listType.ItemAt(&list, 0)), "Fieber");
  EXPECT_EQ(reports, std::vector<std::string>{"NotifierList (Add)"});

  // A child collection sets the parent of what it is given.
  Holder holder;
  const auto& steps = *reg.TypeOf<ChildItemCollection<Holder, Step>>().AsList();
  auto step = std::make_shared<Step>();
  // A second pointer to the same Step, so that step stays usable for the check whatever Add does
  // with the pointer it is given.
  Ptr<Step> moved = step;
  steps.Add(&holder.Steps(), &moved);
  EXPECT_EQ(step->Parent(), &holder);

  // A dictionary refuses a key twice and lists its entries in order.
  SerializableDictionary<std::string, Str> dict;
  const auto& dictType = *reg.TypeOf<SerializableDictionary<std::string, Str>>().AsDictionary();
  // The third entry repeats "b": TryAdd answers false instead of throwing. The keys then come out
  // as b, a, which is the order of adding and not the sorted one.
  const std::pair<const char*, bool> adds[] = {{"b", true}, {"a", true}, {"b", false}};
  for (const auto& [key, added] : adds) {
    std::string k = key;
    Str v = std::string("v") + key;
    EXPECT_EQ(dictType.TryAdd(&dict, &k, &v), added) << key;
  }
  EXPECT_EQ(dict["b"], "vb");
  std::vector<std::string> keys;
  dictType.ForEachEntry(&dict, [&](const void* k, const void*) { keys.push_back(*static_cast<const std::string*>(k)); });
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
}

}  // namespace

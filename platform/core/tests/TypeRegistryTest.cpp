/*
 * Checks what the registry reports about registered types: names, bases, the order of XML members,
 * the known derived classes, and access to members and methods through untyped pointers. The tests
 * before the last one read the shared registry of TestRecords.h. The last one builds registries of
 * its own, because it adds modules that must be refused and then checks that nothing of them was
 * kept.
 */
#include "platform/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include "platform/core/TypeModule.h"
#include "platform/core/tests/TestRecords.h"

using namespace platform;
using testrec::Box;
using testrec::Crate;
using testrec::Item;

namespace {

// Reduces members to their names, so that one comparison covers both which members are listed and
// in what order.
std::vector<std::string> Names(const std::vector<const MemberInfo*>& members) {
  std::vector<std::string> out;
  for (const MemberInfo* m : members) out.push_back(m->Name());
  return out;
}

}  // namespace

TEST(TypeRegistryTest, NamesOfClassesAndContainers) {
  const TypeRegistry& reg = testrec::Registry();
  const ClassInfo& crate = reg.ClassOf<Crate>();
  EXPECT_EQ(crate.Name(), "Crate");
  EXPECT_EQ(crate.XmlName(), "Crate");
  EXPECT_EQ(crate.FullName(), "Test.Records.Crate");
  EXPECT_EQ(crate.Base(), &reg.ClassOf<Box>());
  // The XML name of a generic class is its own name, then Of, then the argument's XML name with a
  // capital first letter. Lists follow the same pattern with Array and can nest, so a list of
  // lists of int becomes ArrayOfArrayOfInt.
  EXPECT_EQ(reg.ClassOf<testrec::Pack<testrec::Ptr<Item>>>().XmlName(), "PackOfItem");
  EXPECT_EQ(reg.ClassOf<testrec::Pack<Str>>().XmlName(), "PackOfString");
  EXPECT_EQ(reg.TypeOf<std::vector<testrec::Ptr<Item>>>().XmlName(), "ArrayOfItem");
  EXPECT_EQ(reg.TypeOf<std::vector<Str>>().XmlName(), "ArrayOfString");
  EXPECT_EQ(reg.TypeOf<std::vector<std::vector<int>>>().XmlName(), "ArrayOfArrayOfInt");
  EXPECT_EQ(reg.TypeOf<std::vector<testrec::Color>>().XmlName(), "ArrayOfColor");
  // An optional has no name of its own and takes that of the value it may hold.
  EXPECT_EQ(reg.TypeOf<std::optional<double>>().XmlName(), "double");
  EXPECT_EQ(reg.TypeOf<Str>().FullName(), "System.String");
  EXPECT_EQ((reg.TypeOf<testrec::OrderedMap<Str, Str>>().XmlName()), "Dictionary");
  EXPECT_EQ(reg.FindClassByXmlName("PackOfItem"), &reg.ClassOf<testrec::Pack<testrec::Ptr<Item>>>());
  EXPECT_EQ(reg.FindClassByFullName("Test.Records.Box"), &reg.ClassOf<Box>());
  // The lookup gives the numeric value, here 1 for the second enumerator. Names are matched with
  // their letter case, so green has no value.
  EXPECT_EQ(reg.FindEnumByName("Color")->ValueOf("Green"), 1);
  EXPECT_FALSE(reg.FindEnumByName("Color")->ValueOf("green"));
}

TEST(TypeRegistryTest, XmlOrderPutsBaseFirstAndFieldsBeforePropertiesPerLevel) {
  const TypeRegistry& reg = testrec::Registry();
  // Item: field Count before the properties; Note not stored, Secret private;
  // Label is overridden by Crate and so moves to Crate's level there.
  EXPECT_EQ(Names(reg.ClassOf<Item>().XmlMembers()),
            (std::vector<std::string>{"Count", "ID", "Tags", "Shade", "Maybe", "Label"}));
  // Levels run from the base down. Ratio stands before Name although Box registers Name first,
  // because Ratio is a field; Grid leads Crate's level for the same reason.
  EXPECT_EQ(Names(reg.ClassOf<Crate>().XmlMembers()),
            (std::vector<std::string>{"Count", "ID", "Tags", "Shade", "Maybe", "Ratio", "Name", "Child", "Items",
                                      "Other", "Grid", "Flag", "When", "Weight", "Big", "Map", "Nested", "Flags",
                                      "Data", "Label"}));
  const ClassInfo& box = reg.ClassOf<Box>();
  EXPECT_TRUE(box.FindXmlMember("Items")->FillsInPlace());
  EXPECT_FALSE(box.FindXmlMember("Child")->FillsInPlace());
  // Owner is ignored for XML and Secret is private, so the XML lookup finds neither. FindMember
  // below still finds both, Secret even though Box only inherits it.
  EXPECT_EQ(box.FindXmlMember("Owner"), nullptr);
  EXPECT_EQ(box.FindXmlMember("Secret"), nullptr);
  ASSERT_NE(box.FindMember("Secret"), nullptr);
  EXPECT_EQ(box.FindMember("Secret")->Access(), Visibility::Private);
  EXPECT_EQ(box.FindMember("Owner")->Type().Kind(), TypeKind::BackRef);
  // The full member list keeps the override where the base declared it.
  const ClassInfo& crate = reg.ClassOf<Crate>();
  EXPECT_EQ(&crate.FindMember("Label")->DeclaringClass(), &crate);
}

TEST(TypeRegistryTest, KnownDerivedClassesAreTransitive) {
  const TypeRegistry& reg = testrec::Registry();
  const ClassInfo& item = reg.ClassOf<Item>();
  // Crate is reached in two steps, as Item includes Box and Box includes Crate. Loose is included
  // by nobody and is refused despite its base, and the search runs only downwards, so Box does not
  // accept Item.
  EXPECT_EQ(item.FindAccepted("Crate"), &reg.ClassOf<Crate>());
  EXPECT_EQ(item.FindAccepted("Box"), &reg.ClassOf<Box>());
  EXPECT_EQ(item.FindAccepted("Loose"), nullptr);
  EXPECT_EQ(reg.ClassOf<Box>().FindAccepted("Item"), nullptr);
  EXPECT_TRUE(reg.ClassOf<Crate>().IsA(item));
}

TEST(TypeRegistryTest, CreatesByStoredNameAndCallsMethodsByName) {
  const TypeRegistry& reg = testrec::Registry();
  // The lookup takes the full name with its namespace. The object comes back through a base
  // pointer, hence the dynamic_cast to see that a real Crate was made.
  auto obj = reg.CreateByName("Test.Records.Crate");
  ASSERT_NE(dynamic_cast<Crate*>(obj.get()), nullptr);
  EXPECT_EQ(reg.DynamicClass(*obj), &reg.ClassOf<Crate>());
  EXPECT_THROW(reg.CreateByName("Nothing"), InvalidOperationException);

  const MethodInfo* set = reg.ClassOf<Crate>().FindMethod("SetSecret");
  ASSERT_NE(set, nullptr);
  int arg = 42;
  // Each argument is passed as an untyped pointer to a variable, and the result is written through
  // the last parameter, which is null for a method that returns nothing. The variables must have
  // the very types the method declares, since a void pointer carries none.
  void* args[] = {&arg};
  set->Invoke(*obj, args, nullptr);
  const MethodInfo* get = reg.ClassOf<Crate>().FindMethod("Secret");
  int result = 0;
  get->Invoke(*obj, nullptr, &result);
  EXPECT_EQ(result, 42);
}

TEST(TypeRegistryTest, MemberAccessIsTypeErased) {
  const TypeRegistry& reg = testrec::Registry();
  Crate c;
  const ClassInfo& ci = reg.ClassOf<Crate>();
  Str id = "x";
  // Set takes the address of a value of the member's type. The same call serves a property with a
  // setter and, further down, the public field Count.
  ci.FindMember("ID")->Set(c, &id);
  EXPECT_EQ(c.ID(), "x");
  EXPECT_EQ(*static_cast<const Str*>(ci.FindMember("ID")->Peek(c)), "x");
  int count = 5;
  ci.FindMember("Count")->Set(c, &count);
  EXPECT_EQ(c.Count, 5);
  // Item registers Label with Backing, so its field can be reached directly. ID was registered
  // without it and gives null, which tells a caller to go through getter and setter.
  EXPECT_NE(reg.ClassOf<Item>().FindMember("Label")->CopyStorage(c), nullptr);
  EXPECT_EQ(ci.FindMember("ID")->CopyStorage(c), nullptr);
}

namespace {

// These types are unknown to the shared registry, so each case below alone decides what is
// registered.
struct Lonely : Reflectable {
  Str A;
};
struct Lonely2 : Reflectable {
  Str A;
};
// Registering this class without Lonely leaves its member pointing to an unknown class, which is
// the first failing case.
struct Holder : Reflectable {
  testrec::Ptr<Lonely> L;
};
enum class Twice { A, B };

}  // namespace

TEST(TypeRegistryTest, ModuleChecksFailAsAWholeAndKeepNothing) {
  struct Case {
    const char* name;
    TypeRegistry::Registrar reg;
    const char* message;
  };
  // Each message is only a part of the full text. The two classes named Same have different
  // namespaces and still clash, because the XML name does not contain the namespace.
  const Case cases[] = {
      {"unregistered member class", [](TypeModule& m) { m.Class<Holder>("Holder").Field("L", &Holder::L); },
       "is not registered"},
      {"duplicate xml name",
       [](TypeModule& m) {
         m.Class<Lonely>("Same");
         m.Class<Lonely2>("Same").Namespace("Other");
       },
       "The XML name Same is registered twice."},
      {"duplicate member", [](TypeModule& m) { m.Class<Lonely>("L").Field("A", &Lonely::A).Field("A", &Lonely::A); },
       "registered twice"},
      {"duplicate enum name", [](TypeModule& m) { m.Enum<Twice>("Twice", {{Twice::A, "A"}, {Twice::B, "A"}}); },
       "names A twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new registry for each case, so that nothing from one module can cause or hide the failure
    // of the next.
    TypeRegistry reg;
    try {
      reg.AddModule("m", c.reg);
      ADD_FAILURE() << "no failure";
    } catch (const InvalidOperationException& e) {
      EXPECT_NE(e.MessageText().find(c.message), std::string::npos) << e.MessageText();
    }
    // In the case of the duplicate XML name, Lonely itself was registered without fault before the
    // clash. It must be gone all the same, since a module is kept as a whole or not at all.
    EXPECT_EQ(reg.FindClass<Lonely>(), nullptr);
    EXPECT_FALSE(reg.HasModule("m"));
  }
  TypeRegistry reg;
  reg.AddModule("m", [](TypeModule& m) { m.Class<Lonely>("L"); });
  // A module name can be used once, even if the second module is empty. Likewise a class belongs
  // to one module, and a new name such as L2 does not allow it a second time.
  EXPECT_THROW(reg.AddModule("m", [](TypeModule&) {}), InvalidOperationException);
  EXPECT_THROW(reg.AddModule("n", [](TypeModule& m) { m.Class<Lonely>("L2"); }), InvalidOperationException);
}

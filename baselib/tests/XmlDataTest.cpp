/*
 * Pins down how the XmlData string tree, the SaveGameData record and its LoadGameData view behave
 * in memory and as XML, and how save-marked members are found in a type registry. Trees and
 * records are built in code, then checked through their getters or by writing them with
 * XmlObjectSerializer, comparing the exact text and reading it back. The tests that go through XML
 * share the global type registry, while the marker test fills a registry of its own. No test
 * leaves nodes behind for another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/BaseLibTypes.h"
#include "baselib/SaveGameData.h"
#include "baselib/SaveMarker.h"
#include "baselib/XmlData.h"
#include "platform/core/Exception.h"
#include "platform/core/XmlObjectSerializer.h"

namespace {

using platform::TypeRegistry;
using platform::XmlObjectSerializer;

// Asks for the registration on every call, so each XML test can run alone or under a filter
// without an earlier test having registered the types.
const TypeRegistry& Registry() {
  baselib::EnsureTypesRegistered();
  return TypeRegistry::Global();
}

// With these options the text begins at the root element and has no white space between elements,
// so it can be compared with a single literal.
std::string Compact(const Ptr<XmlData>& node) {
  return XmlObjectSerializer::Write(Registry(), node, {.indent = false, .encoding = ""});
}

Ptr<XmlData> Read(const std::string& xml) { return XmlObjectSerializer::ReadText<Ptr<XmlData>>(Registry(), xml); }

// Starts with a blank so that it can follow a root name directly. The order of the two
// declarations matters, because the expected texts are compared character by character.
constexpr const char* kNs =
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

// A node with the data a and one child under k with the data b.
Ptr<XmlData> SmallTree() {
  auto node = std::make_shared<XmlData>(Str("a"));
  node->Add("k", "b");
  return node;
}

// Follows the iteration order of Sub, so comparing the result checks the order of the children as
// well as their names.
std::vector<std::string> Keys(const XmlData& node) {
  std::vector<std::string> keys;
  for (const auto& [key, child] : node.Sub) keys.push_back(key);
  return keys;
}

// An array is a run of children named prefix plus number, counted from 0. With Items0 and Items2
// present, the new child becomes Items1 and the walk then reaches Items2 too; with only Items1
// present the walk visits nothing, because Items0 is missing.
TEST(XmlDataTest, ArraysFillTheFirstGapAndStopAtTheFirstMissingNumber) {
  struct Case {
    std::vector<std::string> present;
    std::string added;  // key the next AddToArray takes; empty: add nothing
    std::vector<std::string> visited;
  };
  const Case cases[] = {
      {{"Items0", "Items2"}, "Items1", {"Items0", "Items1", "Items2"}},
      {{"Items1"}, "", {}},
      {{}, "Items0", {"Items0"}},
      {{"Items0", "Items1", "Other0"}, "Items2", {"Items0", "Items1", "Items2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.present));
    XmlData node;
    // Each child carries its own key as data, so the visited list tells which children the walk
    // reached.
    for (const std::string& key : c.present) node.Add(key, Str(key));
    if (!c.added.empty()) {
      node.AddToArray("Items", std::make_shared<XmlData>(Str(c.added)));
      EXPECT_EQ(node.GetStr(c.added), c.added);
    }
    std::vector<std::string> visited;
    node.ForEachInArray("Items", [&](const Ptr<XmlData>& child) { visited.push_back(*child->Data); });
    EXPECT_EQ(visited, c.visited);
  }
}

TEST(XmlDataTest, TypedGettersSkipAbsentDataAndParseTheRest) {
  struct Case {
    const char* name;
    bool present;  // a child under "v" exists
    Str data;
    int intValue;
    // Stands for the float callback as well: both number getters must call back on the same rows.
    bool intCalled;
    float floatValue;
    bool boolValue;
    bool boolCalled;
  };
  const Case cases[] = {
      {"absent key", false, std::nullopt, 0, false, 0.0f, false, false},
      {"child without data", true, std::nullopt, 0, false, 0.0f, false, false},
      {"42", true, "42", 42, true, 42.0f, false, false},
      {"blanks around", true, " -7 ", -7, true, -7.0f, false, false},
      {"true lower case", true, "true", 0, false, 0.0f, true, true},
      {"FALSE with blanks", true, " FALSE\n", 0, false, 0.0f, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlData node;
    if (c.present) node.Add("v", c.data);
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<bool> bools;
    auto intOf = [&] { return node.GetInt("v", [&](int v) { ints.push_back(v); }); };
    auto floatOf = [&] { return node.GetFloat("v", [&](float v) { floats.push_back(v); }); };
    auto boolOf = [&] { return node.GetBool("v", [&](bool v) { bools.push_back(v); }); };
    // The number getters are asked only where the text is a number or there is no data at all. On
    // a row such as "true" they would throw instead of returning a value.
    if (c.intCalled || !c.data) {
      EXPECT_EQ(intOf(), c.intValue);
      EXPECT_EQ(ints.size(), c.intCalled ? 1u : 0u);
      EXPECT_EQ(floatOf(), c.floatValue);
      EXPECT_EQ(floats.size(), c.intCalled ? 1u : 0u);
    }
    if (c.boolCalled || !c.data) {
      EXPECT_EQ(boolOf(), c.boolValue);
      // Compares the recorded values, not just the result: " FALSE\n" must give a list holding one
      // false, while an absent child gives an empty list, though GetBool returns false for both.
      EXPECT_EQ(bools, c.boolCalled ? std::vector<bool>{c.boolValue} : std::vector<bool>{});
    }
  }
}

// Text that is present but empty is an error here, unlike a child without data, which quietly
// yields 0 or false.
TEST(XmlDataTest, TextThatIsNoNumberOrFlagEndsTheLoad) {
  for (const char* text : {"", "   ", "4x", "1,5", "yes", "1"}) {
    SCOPED_TRACE(std::string("'") + text + "'");
    XmlData node;
    node.Add("v", text);
    bool called = false;
    EXPECT_THROW(node.GetBool("v", [&](bool) { called = true; }), platform::FormatException);
    // "1" is a valid number but not a flag, so only the GetBool check applies to it.
    if (std::string(text) != "1") {
      EXPECT_THROW(node.GetInt("v"), platform::FormatException);
      EXPECT_THROW(node.GetFloat("v"), platform::FormatException);
    }
    // The exception has to come before the callback, so a caller that assigns in its callback
    // keeps its old value.
    EXPECT_FALSE(called);
  }
  XmlData node;
  // One more than 2147483647, the largest 32-bit int: the digits are well formed, so the failure
  // is an overflow and not a format error.
  node.Add("big", "2147483648");
  EXPECT_THROW(node.GetInt("big"), platform::OverflowException);
}

TEST(XmlDataTest, NumbersAndNodesReadBackAsStored) {
  XmlData node;
  // The smallest int is written as a subtraction because 2147483648 alone does not fit an int
  // literal.
  node.Add("i", -2147483647 - 1);
  node.Add("f", 0.1f);
  node.Add("inf", -std::numeric_limits<float>::infinity());
  auto child = node.Add("child");
  EXPECT_EQ(node.GetInt("i"), -2147483647 - 1);
  // The float is stored as the short text 0.1, without the extra digits of its widened value, and
  // still reads back as the same float.
  EXPECT_EQ(node.GetStr("f"), "0.1");
  EXPECT_EQ(node.GetFloat("f"), 0.1f);
  EXPECT_EQ(node.GetFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(node.GetXmlData("child"), child);
  EXPECT_EQ(node.GetXmlData("none", [](const Ptr<XmlData>&) { FAIL(); }), nullptr);
  EXPECT_EQ(node.GetStr("none", [](const Str&) { FAIL(); }), std::nullopt);
}

TEST(XmlDataTest, AddingUnderAKeyAgainReplacesTheChildInItsPlace) {
  XmlData node;
  node.Add("a", "1");
  node.Add("b", "2");
  node.Add("a", "3");
  // A null child still takes up its key. Contains tells it from an absent key; GetXmlData and
  // GetInt answer null and 0 in both cases.
  node.Add("c", Ptr<XmlData>());
  EXPECT_EQ(Keys(node), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(node.GetStr("a"), "3");
  EXPECT_TRUE(node.Contains("c"));
  EXPECT_EQ(node.GetXmlData("c"), nullptr);
  EXPECT_EQ(node.GetInt("c"), 0);

  int calls = 0;
  // The constructor runs the function once on the new node, so children added through self are
  // there as soon as construction ends.
  XmlData filled([&](XmlData& self) {
    ++calls;
    self.Add("x", 1);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(filled.GetInt("x"), 1);
}

// Emptiness looks into the base record and the tree: an empty base or an empty Data text counts as
// nothing, while a parent, a required object or real data makes the record count as filled.
TEST(XmlDataTest, EmptyRecordsIgnoreNameAndTag) {
  struct Case {
    const char* name;
    std::function<void(SaveGameData&)> fill;
    bool empty;
  };
  const Case cases[] = {
      {"fresh", [](SaveGameData&) {}, true},
      {"only Name and Tag",
       [](SaveGameData& r) {
         r.Name = "Bett 3";
         r.Tag = "MoveTargetBlocker";
       },
       true},
      {"empty base record", [](SaveGameData& r) { r.BaseData = std::make_shared<SaveGameData>(); }, true},
      {"empty Data text", [](SaveGameData& r) { r.XmlData->Data = ""; }, true},
      {"base with one child",
       [](SaveGameData& r) {
         r.BaseData = std::make_shared<SaveGameData>();
         // The child has no data, yet its mere presence in the base record's tree makes the outer
         // record non-empty.
         r.BaseData->XmlData->Add("k");
       },
       false},
      {"Parent", [](SaveGameData& r) { r.Parent = "Station/Bett 3"; }, false},
      {"required object", [](SaveGameData& r) { r.RequiredObjects.push_back("Triage"); }, false},
      {"Data text", [](SaveGameData& r) { r.XmlData->Data = "x"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveGameData record;
    c.fill(record);
    EXPECT_EQ(record.Empty(), c.empty);
  }
}

TEST(XmlDataTest, LoadViewSharesTheNodesOfTheRecordChain) {
  auto record = std::make_shared<SaveGameData>();
  record->BaseData = std::make_shared<SaveGameData>();
  record->BaseData->BaseData = std::make_shared<SaveGameData>();
  // The view takes a raw pointer; the shared pointer above keeps the record alive while it is
  // used. Three chained records give three views, the last with a null BaseData.
  LoadGameData view(record.get());
  EXPECT_EQ(view.XmlData, record->XmlData);
  ASSERT_NE(view.BaseData, nullptr);
  EXPECT_EQ(view.BaseData->XmlData, record->BaseData->XmlData);
  ASSERT_NE(view.BaseData->BaseData, nullptr);
  EXPECT_EQ(view.BaseData->BaseData->BaseData, nullptr);
  LoadGameData empty;
  EXPECT_NE(empty.XmlData, nullptr);
  EXPECT_EQ(empty.BaseData, nullptr);
}

TEST(XmlDataTest, DebugTextOfASmallTreeHasSevenLines) {
  // The child's block is indented by one blank, but its Key line stays at the level of the parent.
  EXPECT_EQ(SmallTree()->ToString(), "Data: a\n{\nKey: k\n Data: b\n {\n }\n}\n");
}

TEST(XmlDataTest, XmlFormWritesItemsAndReadsBack) {
  const std::string expected = std::string("<XmlData") + kNs +
                               "><Data>a</Data><Sub><item><key><string>k</string></key><value><XmlData><Data>b</Data>"
                               "<Sub /></XmlData></value></item></Sub></XmlData>";
  EXPECT_EQ(Compact(SmallTree()), expected);
  Ptr<XmlData> back = Read(expected);
  EXPECT_EQ(back->Data, "a");
  EXPECT_EQ(Keys(*back), std::vector<std::string>{"k"});
  EXPECT_EQ(back->GetStr("k"), "b");
  EXPECT_EQ(back->GetXmlData("k")->Sub.Count(), 0u);
  // Writing the tree again catches anything lost in reading that the getters above do not show.
  EXPECT_EQ(Compact(back), expected);
}

// A null child, an empty text and a text of blanks look much alike in XML, yet each must come back
// as what it was.
TEST(XmlDataTest, AbsentChildrenAndDataSurviveTheXmlForm) {
  auto node = std::make_shared<XmlData>();
  node->Add("gone", Ptr<XmlData>());
  node->Add("empty", "");
  node->Add("blank", "  ");
  Ptr<XmlData> back = Read(Compact(node));
  EXPECT_EQ(back->Data, std::nullopt);
  EXPECT_EQ(Keys(*back), (std::vector<std::string>{"gone", "empty", "blank"}));
  EXPECT_TRUE(back->Contains("gone"));
  EXPECT_EQ(back->GetXmlData("gone"), nullptr);
  EXPECT_EQ(back->GetStr("empty"), "");
  EXPECT_EQ(back->GetStr("blank"), "  ");
}

TEST(XmlDataTest, DictionaryReadsAreStrict) {
  // Valid by itself, so doubling it fails only because of the repeated key. Add replaces a child
  // under a known key, whereas reading refuses the second one.
  const std::string item = "<item><key><string>k</string></key><value><XmlData><Sub /></XmlData></value></item>";
  struct Case {
    const char* name;
    std::string sub;
  };
  const Case cases[] = {
      {"repeated key", item + item},
      {"missing key", "<item><value><XmlData><Sub /></XmlData></value></item>"},
      {"missing value", "<item><key><string>k</string></key></item>"},
      {"not an item", "<entry><key><string>k</string></key></entry>"},
      {"value before key", "<item><value><XmlData /></value><key><string>k</string></key></item>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string xml = std::string("<XmlData") + kNs + "><Sub>" + c.sub + "</Sub></XmlData>";
    EXPECT_THROW(Read(xml), platform::XmlDocumentException);
  }
}

TEST(XmlDataTest, SaveGameDataWritesItsMembersInOrder) {
  auto record = std::make_shared<SaveGameData>();
  record->RequiredObjects = {"Triage"};
  // An absent Tag is left out of the text altogether, while the untouched Tag of the base record
  // is written as an empty element.
  record->Tag = std::nullopt;
  record->XmlData->Add("n", 1);
  record->BaseData = std::make_shared<SaveGameData>();
  const std::string xml = XmlObjectSerializer::Write(Registry(), record, {.indent = false, .encoding = ""});
  const std::string sub = "<Sub><item><key><string>n</string></key><value><XmlData><Data>1</Data><Sub /></XmlData>"
                          "</value></item></Sub>";
  EXPECT_EQ(xml, std::string("<SaveGameData") + kNs +
                     "><RequiredObjects><string>Triage</string></RequiredObjects><Parent /><Name /><XmlData>" + sub +
                     "</XmlData><BaseData><RequiredObjects /><Parent /><Name /><Tag /><XmlData><Sub /></XmlData>"
                     "</BaseData></SaveGameData>");
  auto back = XmlObjectSerializer::ReadText<Ptr<SaveGameData>>(Registry(), xml);
  EXPECT_EQ(back->RequiredObjects, std::vector<std::string>{"Triage"});
  EXPECT_EQ(back->XmlData->GetInt("n"), 1);
  ASSERT_NE(back->BaseData, nullptr);
  // The empty elements written for the base record must not make it count as filled after reading.
  EXPECT_TRUE(back->BaseData->Empty());
}

TEST(XmlDataTest, ADictionaryAsRootIsNamedDictionary) {
  XmlData::Children sub;
  // A null value keeps its item and is written as an XmlData element marked nil, which reads back
  // as null.
  sub.Set("k", nullptr);
  const std::string xml = XmlObjectSerializer::Write(Registry(), sub, {.indent = false, .encoding = ""});
  EXPECT_EQ(xml, std::string("<Dictionary") + kNs +
                     "><item><key><string>k</string></key><value><XmlData xsi:nil=\"true\" /></value></item>"
                     "</Dictionary>");
  auto back = XmlObjectSerializer::ReadText<XmlData::Children>(Registry(), xml);
  ASSERT_EQ(back.Count(), 1u);
  EXPECT_EQ(back.At("k"), nullptr);
  EXPECT_EQ(XmlData::Children::GetSchema(), nullptr);
}

// Classes with members marked for the reflection saver.
class Person : public platform::Reflectable {
public:
  int mood = 0;
  std::string name;
};
// Adds one marked and one unmarked member, so both class levels have something to find and
// something to skip.
class Nurse : public Person {
public:
  int shift = 0;
  float cache = 0.0f;
};

TEST(XmlDataTest, SaveMarkersAreReadFromTheRegistryOverAllLevels) {
  // A local registry keeps these two test classes out of the global one.
  platform::TypeRegistry registry;
  registry.AddModule("test", [](platform::TypeModule& m) {
    // Save applies to the field named just before it, so mood is marked and name is not. Being
    // private does not keep mood out of the result.
    m.Class<Person>("Person").Field("mood", &Person::mood).Private().Save().Field("name", &Person::name);
    m.Class<Nurse>("Nurse").Base<Person>().Field("shift", &Nurse::shift).Save().Field("cache", &Nurse::cache);
  });
  std::vector<std::string> names;
  for (const platform::MemberInfo* m : baselib::SaveMarkedMembers(registry.ClassOf<Nurse>())) names.push_back(m->Name());
  // Members of the base class come before those of the derived class.
  EXPECT_EQ(names, (std::vector<std::string>{"mood", "shift"}));
  EXPECT_TRUE(baselib::SaveMarkedMembers(registry.ClassOf<Person>()).size() == 1);
}

}  // namespace

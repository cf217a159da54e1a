/*
 * Saves objects into XmlData trees, loads the trees into other objects and compares the two, down
 * to the node layout. RegisterTypes describes the test classes to the type registry, and the
 * fixture makes sure this has happened before it fetches the UniqueIDManager. Tests of shared
 * objects go through that manager's objects_to_save table: saving fills it, the test drops the
 * live references held there, and loading must then rebuild the objects from the saved forms.
 * Other tests edit a saved tree by hand before loading it, to pin down what missing, mistyped or
 * unknown data does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/AutoSaver.h"
#include "baselib/BaseLibTypes.h"
#include "baselib/ISavable.h"
#include "baselib/ObjectSave.h"
#include "baselib/TessalComponentSerializer.h"
#include "baselib/UniqueIDManager.h"
#include "baselib/XmlDataExtensions.h"
#include "baselib/tests/BaseLibTestSupport.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace savetest {

// The numbers are part of the saved form: a Yellow category is stored as the text "2", so
// renumbering changes what the round-trip test finds.
enum class Triage { Red = 0, Orange = 1, Yellow = 2 };

// A chart with one marked counter.
class Chart : public platform::Reflectable {
public:
  std::int32_t Count = 0;
};

// A shared note, saved by reference: its own record plus its marked members.
class Note : public platform::Reflectable, public ISavable {
public:
  // Text and Next are restored through their marks, while extra travels only through Load and Save
  // below. A test that checks both Text and extra therefore covers both paths.
  Str Text;
  Ptr<Note> Next;
  std::string extra;
  // Counts calls of Load, so a test can tell an object restored once and shared from one restored
  // for each reference.
  int loads = 0;
  // Null data or a missing "extra" child both leave an empty string, so old content never survives
  // a load.
  void Load(const Ptr<XmlData>& data) override {
    ++loads;
    extra = data ? data->GetStr("extra").value_or("") : "";
  }
  Ptr<XmlData> Save() override {
    auto node = std::make_shared<XmlData>();
    node->Add("extra", Str(extra));
    return node;
  }
};

// A plain record stored as its own XML text.
class Vitals : public platform::Reflectable {
public:
  // Registered without a save mark, yet it must come back with the patient file, where the whole
  // record is stored as a SerializedObject.
  std::int32_t Pulse = 0;
};

// Everything a patient file marks.
class PatientFile : public platform::Reflectable {
public:
  // Stays null when the file is saved, to cover the null case of a shared pointer.
  Ptr<Note> Absent;
  std::vector<Str> Names;
  // A plain pointer to a component that the file does not own. It is saved as the component's ID
  // and looked up again on load.
  basetest::Bed* Bed = nullptr;
  Triage Category = Triage::Red;
  bool Conscious = false;
  float Temperature = 0.0f;
  std::string Ward;
  std::optional<std::int32_t> Room;
  Serialization::SerializableDictionary<std::string, std::int32_t> Doses;
  Ptr<XmlData> Extra;
  Ptr<Vitals> Last;
  platform::engine::Vector3 Place;
  std::deque<std::int32_t> Waiting;
  // Registered but not marked: it must be missing from the saved node, and a load must leave its
  // value alone.
  std::int32_t NotMarked = 0;
};

// A base with a private and a public marked member, and its derived class.
class Person : public platform::Reflectable {
public:
  std::int32_t m_mood = 0;  // registered private
  std::int32_t Age = 0;
};
class Nurse : public Person {
public:
  std::int32_t Shift = 0;
};

// A class that declares the name of a private marked base member again.
class Charge : public Person {
public:
  // Registered under the name "m_mood", not its own, and this is what makes it clash with the
  // private member of Person.
  std::int32_t m_mood2 = 0;
};

// Has a registered field but no marked one, so there is nothing to save.
class Plain : public platform::Reflectable {
public:
  std::int32_t Value = 0;
};

// Save() marks the field registered just before it. The order of the Field calls is also the order
// of the keys in the saved node, which the tests compare exactly, so moving a line here breaks
// them.
void RegisterTypes(platform::TypeModule& m) {
  m.Enum<Triage>("Triage", {{Triage::Red, "Red"}, {Triage::Orange, "Orange"}, {Triage::Yellow, "Yellow"}})
      .Namespace("Test");
  m.Class<Chart>("Chart").Namespace("Test").Field("Count", &Chart::Count).Save();
  m.Class<Note>("Note").Namespace("Test").Field("Text", &Note::Text).Save().Field("Next", &Note::Next).Save();
  m.Class<Vitals>("Vitals").Namespace("Test").Field("Pulse", &Vitals::Pulse);
  // Without a factory the registry cannot create a Bed; the tests make theirs with AddComponent.
  m.Class<basetest::Bed>("Bed").Namespace("Test").NoFactory();
  m.Class<PatientFile>("PatientFile")
      .Namespace("Test")
      .Field("Absent", &PatientFile::Absent).Save()
      .Field("Names", &PatientFile::Names).Save()
      .Field("Bed", &PatientFile::Bed).Save()
      .Field("Category", &PatientFile::Category).Save()
      .Field("Conscious", &PatientFile::Conscious).Save()
      .Field("Temperature", &PatientFile::Temperature).Save()
      .Field("Ward", &PatientFile::Ward).Save()
      .Field("Room", &PatientFile::Room).Save()
      .Field("Doses", &PatientFile::Doses).Save()
      .Field("Extra", &PatientFile::Extra).Save()
      .Field("Last", &PatientFile::Last).Save()
      .Field("Place", &PatientFile::Place).Save()
      .Field("Waiting", &PatientFile::Waiting).Save()
      .Field("NotMarked", &PatientFile::NotMarked);
  m.Class<Person>("Person").Namespace("Test").Field("m_mood", &Person::m_mood).Private().Save()
      .Field("Age", &Person::Age).Save();
  m.Class<Nurse>("Nurse").Namespace("Test").Base<Person>().Field("Shift", &Nurse::Shift).Save();
  m.Class<Charge>("Charge").Namespace("Test").Base<Person>().Field("m_mood", &Charge::m_mood2).Private().Save();
  m.Class<Plain>("Plain").Namespace("Test").Field("Value", &Plain::Value);
}

// The type registry is global to the process while SetUp runs before each test, so the flag keeps
// the module from being added twice.
void EnsureRegistered() {
  static std::once_flag once;
  std::call_once(once, [] {
    baselib::EnsureTypesRegistered();
    platform::TypeRegistry::Global().AddModule("baselib_autosaver_test", &RegisterTypes);
    // Lets marked members of type Bed* be saved as references, which PatientFile::Bed relies on.
    AutoSaver::AllowComponentReference<basetest::Bed>();
  });
}

}  // namespace savetest

namespace {

using namespace savetest;
using platform::LogCapture;
using platform::LogLevel;
using platform::engine::GameObject;

// Lists the child keys in stored order. A null node gives an empty list, so comparing it with
// expected keys fails the test instead of crashing it.
std::vector<std::string> Keys(const Ptr<XmlData>& node) {
  std::vector<std::string> keys;
  if (node)
    for (const auto& [key, child] : node->Sub) keys.push_back(key);
  return keys;
}

class AutoSaverTest : public basetest::BaseLibTest {
protected:
  void SetUp() override {
    EnsureRegistered();
    registry = UniqueIDManager::Instance();
  }
  UniqueIDManager* registry = nullptr;
};

// Pins the layout of one marked member: the member's key, then a "Value" child, then the typed
// node with its own "Value". The number 3 thus sits at Count/Value/Value, as text.
TEST_F(AutoSaverTest, AnIntegerMemberHasItsTypedNodeAndLoadsBack) {
  Chart chart;
  chart.Count = 3;
  Ptr<XmlData> node = AutoSaver::Save(chart);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Keys(node), std::vector<std::string>{"Count"});
  Ptr<XmlData> typed = node->GetXmlData("Count")->GetXmlData("Value");
  EXPECT_EQ(Keys(typed), (std::vector<std::string>{"AssemblyType", "Value", "Type"}));
  EXPECT_EQ(typed->GetStr("Value"), "3");
  EXPECT_EQ(typed->GetStr("Type"), "Int32");
  // Only checked for being present, because its exact text is not part of what this test fixes.
  EXPECT_FALSE(platform::IsNullOrEmpty(typed->GetStr("AssemblyType")));
  Chart fresh;
  AutoSaver::Load(fresh, node);
  EXPECT_EQ(fresh.Count, 3);
}

// Fills each marked member but Absent with a value that differs from its default, so a member the
// load skips shows up in the comparison.
TEST_F(AutoSaverTest, EveryKindOfMarkedMemberRoundTrips) {
  auto* bed = GameObject::Create("Bett 3")->AddComponent<basetest::Bed>();
  PatientFile file;
  // The absent middle name checks that a null element keeps its place in the list.
  file.Names = {"Anna", std::nullopt, "Jörg"};
  file.Bed = bed;
  file.Category = Triage::Yellow;
  file.Conscious = true;
  // 38.5 has an exact binary form, as have 1.5 and -2.25 below, so the loaded floats can be
  // compared for equality.
  file.Temperature = 38.5f;
  file.Ward = "Notaufnahme";
  file.Room = 4;
  // The two keys are deliberately not in alphabetical order: the check after loading would notice
  // a dictionary that sorts its entries.
  file.Doses.Set("Paracetamol", 500);
  file.Doses.Set("Amoxicillin", 1000);
  file.Extra = std::make_shared<XmlData>(Str("frei"));
  file.Last = std::make_shared<Vitals>();
  file.Last->Pulse = 112;
  file.Place = {1.5f, 0.0f, -2.25f};
  file.Waiting = {3, 1, 2};
  file.NotMarked = 9;
  Ptr<XmlData> node = AutoSaver::Save(file);
  // The keys follow the registration order, and NotMarked is not among them.
  EXPECT_EQ(Keys(node), (std::vector<std::string>{"Absent", "Names", "Bed", "Category", "Conscious", "Temperature",
                                                  "Ward", "Room", "Doses", "Extra", "Last", "Place", "Waiting"}));
  struct Case {
    const char* member;
    const char* type;
  };
  // The type names stand for kinds, not for C++ types: a vector is an IList, a deque a Queue, and
  // the optional Room is stored under its inner type, Int32.
  const Case kinds[] = {{"Names", "IList"},     {"Bed", "UniqueID"},      {"Category", "Enum"},
                        {"Conscious", "Boolean"}, {"Temperature", "Single"}, {"Ward", "String"},
                        {"Room", "Int32"},      {"Doses", "IDictionary"}, {"Extra", "XmlData"},
                        {"Last", "SerializedObject"}, {"Place", "Vector3"}, {"Waiting", "Queue"}};
  for (const Case& c : kinds) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(node->GetXmlData(c.member)->GetXmlData("Value")->GetStr("Type"), c.type);
  }
  // A null member keeps its "Value" key with a null child. The key has to be tested separately,
  // since GetXmlData alone would not tell a null child from a missing one.
  EXPECT_TRUE(node->GetXmlData("Absent")->Contains("Value"));
  EXPECT_EQ(node->GetXmlData("Absent")->GetXmlData("Value"), nullptr);
  Ptr<XmlData> names = node->GetXmlData("Names")->GetXmlData("Value")->GetXmlData("Value");
  EXPECT_EQ(Keys(names), (std::vector<std::string>{"Items0", "Items1", "Items2"}));
  EXPECT_EQ(names->GetXmlData("Items1"), nullptr);
  EXPECT_EQ(node->GetXmlData("Category")->GetXmlData("Value")->GetStr("Value"), "2");

  for (auto& e : registry->objects_to_save) e.Reference.reset();  // as in a new session
  PatientFile back;
  // Set beforehand so that the check for null proves that the load cleared the member, not merely
  // that it skipped it.
  back.Absent = std::make_shared<Note>();
  // Differs both from the default 0 and from the 9 in the saved file, so the final check tells an
  // untouched member from a reset or a loaded one.
  back.NotMarked = 1;
  AutoSaver::Load(back, node);
  EXPECT_EQ(back.Absent, nullptr);
  EXPECT_EQ(back.Names, file.Names);
  EXPECT_EQ(back.Bed, bed);
  EXPECT_EQ(back.Category, Triage::Yellow);
  EXPECT_TRUE(back.Conscious);
  EXPECT_EQ(back.Temperature, 38.5f);
  EXPECT_EQ(back.Ward, "Notaufnahme");
  EXPECT_EQ(back.Room, 4);
  std::vector<std::string> doses;
  for (const auto& [k, v] : back.Doses) doses.push_back(k + "=" + std::to_string(v));
  EXPECT_EQ(doses, (std::vector<std::string>{"Paracetamol=500", "Amoxicillin=1000"}));
  // Compares pointers: the loaded file shares the very node that was saved. Last, checked next,
  // must be a new object with equal content.
  EXPECT_EQ(back.Extra, file.Extra);
  ASSERT_NE(back.Last, nullptr);
  EXPECT_NE(back.Last, file.Last);
  EXPECT_EQ(back.Last->Pulse, 112);
  EXPECT_EQ(back.Place, file.Place);
  EXPECT_EQ(back.Waiting, (std::deque<std::int32_t>{3, 1, 2}));
  EXPECT_EQ(back.NotMarked, 1);
}

// Follows one saved id through three states: known to the registry, ignored by it, and replaced by
// the id of a component of another class.
TEST_F(AutoSaverTest, ComponentReferencesFollowTheRegistry) {
  auto* bed = GameObject::Create("Bett 3")->AddComponent<basetest::Bed>();
  PatientFile file;
  file.Bed = bed;
  Ptr<XmlData> node = AutoSaver::Save(file);
  // The id of a Bed on the object "Bett 3" contains both the object's name and the class name.
  EXPECT_EQ(node->GetXmlData("Bed")->GetXmlData("Value")->GetStr("Value"), "Runtime_Bett 3_Bed");
  // After this the saved id no longer resolves. The load then sets the member to null, although
  // back.Bed points at the bed beforehand.
  registry->IgnoreUniqueID(bed->ID);
  PatientFile back;
  back.Bed = bed;
  AutoSaver::Load(back, node);
  EXPECT_EQ(back.Bed, nullptr);

  // An id of a component of another class fails the load.
  auto* frame = GameObject::Create("Rahmen")->AddComponent<basetest::Frame>();
  // This id is known to the registry but belongs to a Frame, which cannot go into a Bed pointer.
  // That is an error, unlike an id that is not found.
  node->GetXmlData("Bed")->GetXmlData("Value")->Add("Value", Str(frame->ID));
  EXPECT_THROW(AutoSaver::Load(back, node), platform::InvalidOperationException);
}

// Saving a derived object puts private marked members of its base under "PrivateBaseMember", while
// public ones such as Age stay at the top level beside the derived class's own.
TEST_F(AutoSaverTest, PrivateBaseMembersGoUnderTheirOwnNode) {
  Nurse nurse;
  nurse.m_mood = 7;
  nurse.Age = 41;
  nurse.Shift = 2;
  Ptr<XmlData> node = AutoSaver::Save(nurse);
  EXPECT_EQ(Keys(node), (std::vector<std::string>{"Age", "Shift", "PrivateBaseMember"}));
  Ptr<XmlData> hidden = node->GetXmlData("PrivateBaseMember");
  EXPECT_EQ(Keys(hidden), std::vector<std::string>{"m_mood"});
  // The typed node hangs directly under the member's key here, without the extra "Value" level
  // that top-level members have.
  EXPECT_EQ(hidden->GetXmlData("m_mood")->GetStr("Type"), "Int32");

  struct Case {
    const char* name;
    std::function<void(Ptr<XmlData>&)> edit;
    int mood;
  };
  // The saved mood is 7 and the target starts with 5, so the result shows what happened: 7 was
  // loaded, 5 was left untouched, 0 was overwritten with an empty value.
  const Case cases[] = {
      {"as saved", [](Ptr<XmlData>&) {}, 7},
      {"no PrivateBaseMember node: untouched", [](Ptr<XmlData>& n) { n->Sub.Remove("PrivateBaseMember"); }, 5},
      {"node without the key: empty value",
       [](Ptr<XmlData>& n) { n->GetXmlData("PrivateBaseMember")->Sub.Remove("m_mood"); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Saved anew for each case, so that one case's edit does not reach the next.
    Ptr<XmlData> copy = AutoSaver::Save(nurse);
    c.edit(copy);
    Nurse back;
    back.m_mood = 5;
    AutoSaver::Load(back, copy);
    EXPECT_EQ(back.m_mood, c.mood);
    EXPECT_EQ(back.Age, 41);
    EXPECT_EQ(back.Shift, 2);
  }
  // The base class itself sees its private member at the top level.
  Person person;
  person.m_mood = 3;
  EXPECT_EQ(Keys(AutoSaver::Save(person)), (std::vector<std::string>{"m_mood", "Age"}));
}

// Charge has two private marked members called "m_mood", its own and the one from Person. Load
// fails even on an empty node, so the clash is found from the types and not from the data.
TEST_F(AutoSaverTest, APrivateBaseMemberNamedAgainIsRefused) {
  Charge charge;
  EXPECT_THROW(AutoSaver::Save(charge), platform::InvalidOperationException);
  EXPECT_THROW(AutoSaver::Load(charge, std::make_shared<XmlData>()), platform::InvalidOperationException);
}

// The answer is null, not an empty node, so callers must be ready for it.
TEST_F(AutoSaverTest, NoMarkedMembersGiveNoNode) {
  Plain plain;
  EXPECT_EQ(AutoSaver::Save(plain), nullptr);
}

// Damages the same node in three ways, one after the other. A missing type and an unknown type are
// logged and the load goes on; a known type that does not fit the member throws.
TEST_F(AutoSaverTest, BrokenTypedNodesAreLoggedAndGiveEmptyValues) {
  Chart chart;
  chart.Count = 4;
  auto node = std::make_shared<XmlData>();
  // Add answers the new child, so this builds Count/Value/Value with the text "9" but no "Type"
  // beside it. Without a type the 9 cannot be used, and Count drops from 4 to 0.
  node->Add("Count")->Add("Value")->Add("Value", "9");
  LogCapture log;
  AutoSaver::Load(chart, node);
  EXPECT_EQ(chart.Count, 0);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Could not find the type field. Data: "));
  node->GetXmlData("Count")->GetXmlData("Value")->Add("Type", "Decimal");
  AutoSaver::Load(chart, node);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Unknown type: Decimal"));
  // "String" is a type the loader knows, so it yields text, which an integer member cannot take.
  node->GetXmlData("Count")->GetXmlData("Value")->Add("Type", "String");
  EXPECT_THROW(AutoSaver::Load(chart, node), platform::InvalidOperationException);
}

// Saves one note under two keys and expects one table entry, then loads both keys and expects one
// new object.
TEST_F(AutoSaverTest, SharedObjectsAreStoredOnceAndCreatedOnce) {
  auto note = std::make_shared<Note>();
  note->Text = "Allergie: Penicillin";
  note->extra = "rot markiert";
  auto node = std::make_shared<XmlData>();
  XmlDataExtensions::SaveReference(*node, "a", note);
  XmlDataExtensions::SaveReference(*node, "b", note);
  XmlDataExtensions::SaveReference(*node, "none", nullptr);
  ASSERT_EQ(registry->objects_to_save.size(), 1u);
  // Saving raises the counter once for each stored reference, here to 2. The two loads below bring
  // it back to 0.
  EXPECT_EQ(registry->objects_to_save[0].counter, 2);
  EXPECT_EQ(node->GetStr("a"), registry->objects_to_save[0].ID);
  EXPECT_EQ(node->GetStr("none"), "null");
  const Ptr<XmlData> saved = registry->objects_to_save[0].data;
  // The note is both an ISavable and a class with marked members, so its entry holds a part for
  // each.
  EXPECT_EQ(Keys(saved), (std::vector<std::string>{"Data", "AutoSave"}));

  // A load: the table's live objects are gone, only the saved forms remain.
  for (auto& e : registry->objects_to_save) e.Reference.reset();
  // The first load creates the note from its saved form, and the second must find that same live
  // object.
  auto a = std::dynamic_pointer_cast<Note>(XmlDataExtensions::LoadReference(*node, "a"));
  auto b = std::dynamic_pointer_cast<Note>(XmlDataExtensions::LoadReference(*node, "b"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // The original is still alive in this test but no longer known to the table, so the loaded note
  // must be another object.
  EXPECT_NE(a, note);
  EXPECT_EQ(a->Text, "Allergie: Penicillin");
  EXPECT_EQ(a->extra, "rot markiert");
  EXPECT_EQ(a->loads, 1);
  EXPECT_EQ(registry->objects_to_save[0].counter, 0);
  // Null has two sources: the stored text "null", and a key that is not there at all.
  EXPECT_EQ(XmlDataExtensions::LoadReference(*node, "none"), nullptr);
  EXPECT_EQ(XmlDataExtensions::LoadReference(*node, "absent"), nullptr);
}

// Two notes that point at each other must be saved and loaded without endless recursion, each
// being created once.
TEST_F(AutoSaverTest, CyclesCreateEachObjectOnce) {
  auto a = std::make_shared<Note>();
  auto b = std::make_shared<Note>();
  a->Text = "A";
  b->Text = "B";
  a->Next = b;
  b->Next = a;
  auto node = std::make_shared<XmlData>();
  XmlDataExtensions::SaveReference(*node, "a", a);
  // b stands before a: objects a saved form refers to come first.
  ASSERT_EQ(registry->objects_to_save.size(), 2u);
  EXPECT_EQ(registry->objects_to_save[1].ID, node->GetStr("a"));
  a->Next.reset();  // the test's own cycle would outlive it
  // Forces the load to build both notes from their saved forms.
  for (auto& e : registry->objects_to_save) e.Reference.reset();

  auto loaded = std::dynamic_pointer_cast<Note>(XmlDataExtensions::LoadReference(*node, "a"));
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->Next, nullptr);
  EXPECT_EQ(loaded->Text, "A");
  EXPECT_EQ(loaded->Next->Text, "B");
  // The reference back to the first note must resolve to the object whose loading is still under
  // way, not to a second copy.
  EXPECT_EQ(loaded->Next->Next, loaded);
  // Each stored reference has been used once: the first note had two, from the node and from its
  // partner, and the second note had one.
  for (const auto& e : registry->objects_to_save) EXPECT_EQ(e.counter, 0) << e.ID;
  // Breaks the loaded cycle as well; otherwise the two shared pointers would keep each other
  // alive.
  loaded->Next->Next.reset();
}

// The node's own text names the class to create, with its namespace. The callback receives the
// same object that Load returns.
TEST_F(AutoSaverTest, ObjectSaveCreatesByStoredNameOrFails) {
  std::vector<std::shared_ptr<platform::Reflectable>> seen;
  auto node = std::make_shared<XmlData>(Str("Test.Note"));
  auto object = ObjectSave::Load(node, [&](const std::shared_ptr<platform::Reflectable>& o) { seen.push_back(o); });
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(seen, std::vector<std::shared_ptr<platform::Reflectable>>{object});
  // The node carries no saved data, so the note is created but its Load is not called.
  EXPECT_EQ(std::dynamic_pointer_cast<Note>(object)->loads, 0);
  EXPECT_EQ(ObjectSave::Load(nullptr), nullptr);
  EXPECT_THROW(ObjectSave::Load(std::make_shared<XmlData>(Str("Test.Unbekannt"))), platform::InvalidOperationException);
  // Vitals is registered but, unlike Note, is not an ISavable; a registered name alone is not
  // enough.
  EXPECT_THROW(ObjectSave::Load(std::make_shared<XmlData>(Str("Test.Vitals"))), platform::InvalidOperationException);
}

TEST_F(AutoSaverTest, ComponentSerializerRestoresTransformsAndAnimatorLayers) {
  GameObject* go = GameObject::Create("Krankenwagen");
  go->GetTransform()->SetLocalPosition({1.0f, 2.0f, 3.0f});
  // A quarter turn about the y axis: the sine and cosine of 45 degrees are both about 0.7071.
  go->GetTransform()->SetLocalRotation({0.0f, 0.70710677f, 0.0f, 0.70710677f});
  auto* animator = go->AddComponent<platform::engine::Animator>();
  animator->AddLayer("Upper");
  animator->Play("Idle", 0, 0.25f);
  animator->Play("Wave", 1, 0.5f);
  // Leaves layer 1 in a transition from Wave to Point. The hash checked below is that of Point, so
  // the saved form records the state being entered and not the one being left.
  animator->CrossFade("Point", 0.2f, 1);
  Ptr<XmlData> t = TessalComponentSerializer::Serialize(go->GetTransform());
  Ptr<XmlData> a = TessalComponentSerializer::Serialize(animator);
  EXPECT_EQ(Keys(a), (std::vector<std::string>{"0", "1", "Layer"}));
  EXPECT_EQ(a->GetXmlData("1")->GetInt("nameHash"), platform::engine::Animator::StringToHash("Upper.Point"));

  GameObject* other = GameObject::Create("Krankenwagen 2");
  // Has only its base layer, so the two saved layers do not fit. The mismatch is logged, and layer
  // 0 is restored all the same.
  auto* single = other->AddComponent<platform::engine::Animator>();
  TessalComponentSerializer::Deserialize(t, other->GetTransform());
  EXPECT_EQ(other->GetTransform()->LocalPosition(), go->GetTransform()->LocalPosition());
  EXPECT_EQ(other->GetTransform()->LocalRotation().y, go->GetTransform()->LocalRotation().y);
  LogCapture log;
  TessalComponentSerializer::Deserialize(a, single);
  EXPECT_TRUE(log.ContainsPart(LogLevel::Error, "Saved layer count: 2 differ from the current layer count: 1"));
  EXPECT_EQ(single->GetCurrentAnimatorStateInfo(0).fullPathHash,
            platform::engine::Animator::StringToHash("Base Layer.Idle"));
  EXPECT_EQ(single->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);

  // The cast chooses the overload for transforms; a bare nullptr would fit the one for animators
  // just as well.
  EXPECT_EQ(TessalComponentSerializer::Serialize(static_cast<const platform::engine::Transform*>(nullptr)), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Transform is null. Skipping serialization"));
  // A missing coordinate is refused with an exception instead of being read as 0.
  t->GetXmlData("Position")->Sub.Remove("y");
  EXPECT_THROW(TessalComponentSerializer::Deserialize(t, other->GetTransform()), platform::FormatException);
}

}  // namespace

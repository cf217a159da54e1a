/*
 * Checks that records written as XML and read back keep their values, and that failures carry a
 * position, a fixed outer message and the cause as inner error. Most records come from
 * TestRecords.h; two small classes here add lists filled by a constructor and lists that can be
 * null. SampleCrate supplies a full record, Doc wraps a body in a root element, and ReadFailure
 * and WriteFailure return the error for comparison. Documents are compared literally, so names,
 * order and blanks all count. Later parts cover writing in pieces, cycles, nesting depth and the
 * places errors name.
 */
#include "platform/core/XmlObjectSerializer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/DeepCopy.h"
#include "platform/core/NullableList.h"
#include "platform/core/TypeModule.h"
#include "platform/core/tests/TestRecords.h"
#include "platform/testing/FileText.h"

using namespace platform;
using namespace testrec;

namespace {

const TypeRegistry& Reg() { return Registry(); }

// A Crate that uses every kind of member: nulls, empty strings, null list
// items, derived classes as member, list item and dictionary value, nested
// dictionaries, an enumeration key, an optional without value.
Ptr<Crate> SampleCrate() {
  auto c = std::make_shared<Crate>();
  c->SetID("c1");
  c->Count = 3;
  c->SetTags({Str("a"), std::nullopt, Str("")});
  c->SetShade(Color::Blue);
  c->SetLabel("lab");
  // Neither this nor the secret below may appear in the document. The golden test checks that both
  // are at their defaults after reading.
  c->SetNote("not stored");
  c->SetSecret(9);
  c->Ratio = 0.1;
  c->SetName("");
  auto b = std::make_shared<Box>();
  b->SetID("inner");
  c->SetChild(b);
  // The list has no setter, so items are added through the reference the getter returns. The three
  // are of the declared class, null and a derived class.
  c->Items().push_back(std::make_shared<Item>());
  c->Items().push_back(nullptr);
  c->Items().push_back(std::make_shared<Crate>());
  c->Grid = {{1, 2}, {}};
  c->SetFlag(true);
  c->SetWeight(1.5f);
  c->SetBig(-5);
  OrderedMap<Str, Ptr<Item>> map;
  map.entries.push_back({Str("k"), std::make_shared<Box>()});
  map.entries.push_back({Str("n"), nullptr});
  c->SetMap(map);
  OrderedMap<Str, OrderedMap<Str, Str>> nested;
  OrderedMap<Str, Str> in;
  in.entries.push_back({Str("x"), Str("y")});
  nested.entries.push_back({Str("de"), in});
  c->SetNested(nested);
  OrderedMap<Color, std::optional<bool>> flags;
  flags.entries.push_back({Color::Green, true});
  flags.entries.push_back({Color::Red, std::nullopt});
  c->SetFlags(flags);
  c->SetData({1, 2, 3, 250});
  // The last number counts ten-millionths of a second: 1234000 is 0.1234 s, and the written text
  // ends in 09.1234Z.
  c->SetWhen(*DateTime::FromParts(2024, 5, 6, 7, 8, 9, 1234000, DateTimeKind::Utc));
  return c;
}

// Returns the stored text to compare with. The path is relative, so the tests must run from the
// root of the source tree. With NA_UPDATE_GOLDEN set, the file is first replaced by the actual
// text, so the comparison then proves nothing and the changed file has to be read by a person.
std::string Golden(const std::string& name, const std::string& actual) {
  std::string path = "platform/core/tests/golden/" + name;
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before it is read back below.
  if (std::getenv("NA_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
  return platform::testing::FileText(path);
}

// Reads a document of declared type V and returns the failure.
template <class V>
XmlDocumentException ReadFailure(std::string_view text) {
  // Only the serializer's own document error is caught. An exception of another type passes
  // through and fails the test, which is wanted, since callers rely on getting a position.
  try {
    XmlObjectSerializer::ReadText<V>(Reg(), text);
  } catch (const XmlDocumentException& e) {
    return e;
  }
  ADD_FAILURE() << "read did not fail: " << text;
  // The test has already been marked as failed. This placeholder without an inner error lets the
  // caller's comparisons run on.
  return XmlDocumentException(0, 0, nullptr);
}

// An error without a cause gives an empty text, so a lost cause shows up as a mismatch and not as
// a null access.
std::string InnerText(const Exception& e) { return e.InnerException() ? e.InnerException()->MessageText() : ""; }

template <class V>
std::string WriteFailure(const V& value) {
  // The outer message is the same for every failed write and is checked here once, so callers
  // compare only the inner text that tells the cause.
  try {
    XmlObjectSerializer::Write(Reg(), value);
  } catch (const InvalidOperationException& e) {
    EXPECT_EQ(e.MessageText(), "There was an error generating the XML document.");
    return InnerText(e);
  }
  ADD_FAILURE() << "write did not fail";
  return {};
}

// The writer puts xsi before xsd, and the tests compare the start tag as text, so this order
// matters.
const char* kNs = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

// Extra attributes go after the namespaces and must bring their own leading blank, as in "
// xsi:type=\"Item\"". An empty body still gives a start and an end tag, not the short form the
// writer uses.
std::string Doc(const std::string& root, const std::string& body, const std::string& attrs = "") {
  return "<" + root + " " + kNs + attrs + ">" + body + "</" + root + ">";
}

}  // namespace

// ---- Golden documents ------------------------------------------------------

TEST(XmlObjectSerializerTest, GoldenDocumentOfTheThreeLevelHierarchy) {
  // Declared as Item on purpose: the root element is then named Item and needs xsi:type to say
  // that it holds a Crate.
  Ptr<Item> root = SampleCrate();
  std::string indented = XmlObjectSerializer::Write(Reg(), root);
  EXPECT_EQ(indented, Golden("crate_indented.xml", indented));
  std::string compact = XmlObjectSerializer::Write(Reg(), root, {false, "utf-16"});
  EXPECT_EQ(compact, Golden("crate_compact.xml", compact));

  // Reading the golden document gives a record that writes the same text.
  auto back = XmlObjectSerializer::ReadText<Ptr<Item>>(Reg(), indented);
  auto* crate = dynamic_cast<Crate*>(back.get());
  ASSERT_NE(crate, nullptr);
  // Comparing the second text with the first covers every stored member at once. The checks after
  // it look at the object itself, since a value lost in the same way twice would not show here.
  EXPECT_EQ(XmlObjectSerializer::Write(Reg(), back), indented);
  EXPECT_EQ(XmlObjectSerializer::ReadText<Ptr<Item>>(Reg(), compact) != nullptr, true);
  EXPECT_EQ(crate->Tags(), (std::vector<Str>{Str("a"), std::nullopt, Str("")}));
  EXPECT_EQ(crate->Name(), Str(""));
  EXPECT_FALSE(crate->Note().has_value());  // XmlIgnore
  EXPECT_EQ(crate->Secret(), 0);            // private
  EXPECT_FALSE(crate->Maybe().has_value());
  ASSERT_NE(dynamic_cast<Box*>(crate->Child().get()), nullptr);
  EXPECT_EQ(crate->Items().size(), 3u);
  // The null item keeps its place between the two others, so positions in the list survive.
  EXPECT_EQ(crate->Items()[1], nullptr);
  EXPECT_NE(dynamic_cast<Crate*>(crate->Items()[2].get()), nullptr);
  ASSERT_EQ(crate->Map().entries.size(), 2u);
  EXPECT_NE(dynamic_cast<Box*>(crate->Map().entries[0].second.get()), nullptr);
  EXPECT_EQ(crate->Map().entries[1].second, nullptr);
  EXPECT_EQ(crate->Nested().entries[0].second.entries[0].second, Str("y"));
  EXPECT_EQ(crate->Flags().entries[1].second, std::nullopt);
  EXPECT_EQ(crate->Data(), (ByteArray{1, 2, 3, 250}));
  EXPECT_EQ(crate->When().ToXml(), "2024-05-06T07:08:09.1234Z");
  EXPECT_EQ(crate->Grid, (std::vector<std::vector<int>>{{1, 2}, {}}));
}

// The root element takes its name from the declared type: ArrayOf and the item's name for a list,
// and the combined name for a generic record.
TEST(XmlObjectSerializerTest, RootNamesOfListsAndGenericRecords) {
  std::vector<Ptr<Item>> list{std::make_shared<Item>(), std::make_shared<Box>(), nullptr};
  std::string doc = XmlObjectSerializer::Write(Reg(), list, {false, ""});
  // Shows the three ways of absence. Null strings and null records such as Name and Child are left
  // out, the optional number Maybe is written with xsi:nil, and an empty list appears as an empty
  // element. A null item in a list must be written as nil, or the list would shrink on reading.
  EXPECT_EQ(doc, Doc("ArrayOfItem", "<Item><Count>0</Count><Tags /><Shade>Red</Shade><Maybe xsi:nil=\"true\" /></Item>"
                                    "<Item xsi:type=\"Box\"><Count>0</Count><Tags /><Shade>Red</Shade><Maybe "
                                    "xsi:nil=\"true\" /><Ratio>0</Ratio><Items /></Item><Item xsi:nil=\"true\" />"));
  auto back = XmlObjectSerializer::ReadText<std::vector<Ptr<Item>>>(Reg(), doc);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_NE(dynamic_cast<Box*>(back[1].get()), nullptr);

  EXPECT_EQ(XmlObjectSerializer::Write(Reg(), std::vector<Str>{Str("x")}, {false, ""}),
            Doc("ArrayOfString", "<string>x</string>"));

  auto pack = std::make_shared<Pack<Ptr<Item>>>();
  pack->SetID("g");
  pack->Entries().push_back(std::make_shared<Crate>());
  std::string p = XmlObjectSerializer::Write(Reg(), pack, {false, ""});
  EXPECT_EQ(p.substr(0, 11), "<PackOfItem");
  auto pb = XmlObjectSerializer::ReadText<Ptr<Pack<Ptr<Item>>>>(Reg(), p);
  ASSERT_EQ(pb->Entries().size(), 1u);
  EXPECT_NE(dynamic_cast<Crate*>(pb->Entries()[0].get()), nullptr);

  // A null root is an element with xsi:nil and reads back as null.
  std::string nil = XmlObjectSerializer::Write(Reg(), Ptr<Item>(), {false, ""});
  EXPECT_EQ(nil, "<Item " + std::string(kNs) + " xsi:nil=\"true\" />");
  EXPECT_EQ(XmlObjectSerializer::ReadText<Ptr<Item>>(Reg(), nil), nullptr);
}

// ---- Reading rules -----------------------------------------------------------

TEST(XmlObjectSerializerTest, ReadsThroughSettersInDocumentOrderAndSkipsUnknownElements) {
  // Only direct children count as members, so the ID inside Unknown is skipped along with its
  // parent. Both direct ID elements pass through SetID, which leaves the second value and a count
  // of 2. Note is ignored and Secret private, so their elements are treated like unknown ones, as
  // is the attribute foo.
  auto item = XmlObjectSerializer::ReadText<Ptr<Item>>(
      Reg(), Doc("Item", "<Unknown><ID>x</ID></Unknown><ID>first</ID><Count>4</Count><Note>n</Note>"
                         "<Secret>5</Secret><ID>second</ID><!-- c --><?pi x?>",
                 " foo=\"bar\""));
  EXPECT_EQ(item->ID(), Str("second"));
  EXPECT_EQ(item->idSets, 2);
  EXPECT_EQ(item->Count, 4);
  EXPECT_FALSE(item->Note().has_value());
  EXPECT_EQ(item->Secret(), 0);
}

TEST(XmlObjectSerializerTest, MembersAreFoundByTheirExactNameInAnyOrder) {
  struct Case {
    const char* name;
    std::string body;
    Str id;
    int count;
    Str label;
    bool flag;
    // Separates a value that was set several times from one that was set once; the final ID alone
    // could not show it.
    int idSets;
  };
  // A reader that looks for members in their registered order first must still find them in any
  // other order. The near misses, such as Coun, Counts and count, guard against matching by
  // prefix, by length or without regard to letter case.
  const Case cases[] = {
      {"member order", "<ID>a</ID><Count>1</Count><Flag>true</Flag><Label>l</Label>", Str("a"), 1, Str("l"), true, 1},
      {"reverse order", "<Label>l</Label><Flag>true</Flag><Count>1</Count><ID>a</ID>", Str("a"), 1, Str("l"), true, 1},
      {"repeated members, the last one counts", "<ID>a</ID><Count>1</Count><ID>b</ID><Count>2</Count><ID>c</ID>",
       Str("c"), 2, std::nullopt, false, 3},
      {"a member repeated right after itself", "<ID>a</ID><ID>b</ID><Count>1</Count><Count>2</Count>", Str("b"), 2,
       std::nullopt, false, 2},
      {"names that differ in case, length or by a prefix are unknown",
       "<id>x</id><IDs>x</IDs><I>x</I><Coun>9</Coun><Counts>9</Counts><count>9</count><CountID>9</CountID>"
       "<Labe>x</Labe><Labels>x</Labels><FLAG>true</FLAG><Fla>true</Fla>",
       std::nullopt, 0, std::nullopt, false, 0},
      {"unknown elements between and in place of members",
       "<Zzz>1</Zzz><ID>a</ID><Name2/><Count>1</Count><Tags2><string>x</string></Tags2><Flag>true</Flag><Q/>",
       Str("a"), 1, std::nullopt, true, 1},
      {"an unknown element that holds member names", "<Other2><ID>x</ID><Count>5</Count></Other2><Count>1</Count>",
       std::nullopt, 1, std::nullopt, false, 0},
      {"a base class's member after the derived class's", "<Flag>true</Flag><ID>a</ID><Weight>2</Weight><Count>3</Count>",
       Str("a"), 3, std::nullopt, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto crate = XmlObjectSerializer::ReadText<Ptr<Crate>>(Reg(), Doc("Crate", c.body));
    EXPECT_EQ(crate->ID(), c.id);
    EXPECT_EQ(crate->Count, c.count);
    EXPECT_EQ(crate->Label(), c.label);
    EXPECT_EQ(crate->Flag(), c.flag);
    EXPECT_EQ(crate->idSets, c.idSets);
    // Tags occurs in none of the bodies. Tags2 with a string inside must not be taken for it.
    EXPECT_TRUE(crate->Tags().empty());
  }
}

TEST(XmlObjectSerializerTest, NullEmptyAndMissingMembers) {
  struct Case {
    const char* name;
    std::string body;
    Str id;
    std::vector<Str> tags;
  };
  // A null string comes from a missing element or from nil, while an element without content gives
  // an empty string. The last case shows both inside a list, and there the unknown element other
  // is dropped, so four lines of content become two items.
  const Case cases[] = {
      {"missing keeps the constructor's values", "", std::nullopt, {}},
      {"empty string element", "<ID />", Str(""), {}},
      {"empty string element with end tag", "<ID></ID>", Str(""), {}},
      {"nil string", "<ID xsi:nil=\"true\" />", std::nullopt, {}},
      {"blanks are kept", "<ID>  </ID>", Str("  "), {}},
      {"line ends become line feeds", "<ID>a\r\nb\rc</ID>", Str("a\nb\nc"), {}},
      {"text, CDATA and references", "<ID>a<![CDATA[<b>]]>&amp;&#x41;<!--x--></ID>", Str("a<b>&A"), {}},
      {"empty list element gives an empty list", "<Tags />", std::nullopt, {}},
      {"list with nil and empty items", "<Tags>\n  <string xsi:nil=\"true\"/>\n  <string/>\n  <other/>\n</Tags>",
       std::nullopt,
       {std::nullopt, Str("")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = XmlObjectSerializer::ReadText<Ptr<Item>>(Reg(), Doc("Item", c.body));
    EXPECT_EQ(item->ID(), c.id);
    EXPECT_EQ(item->Tags(), c.tags);
  }
  // An optional value: nil gives no value, text gives the value.
  EXPECT_FALSE(XmlObjectSerializer::ReadText<Ptr<Item>>(Reg(), Doc("Item", "<Maybe xsi:nil=\"true\"/>"))->Maybe());
  // Blanks around a number are dropped, unlike those around a string, which belong to the value.
  EXPECT_EQ(XmlObjectSerializer::ReadText<Ptr<Item>>(Reg(), Doc("Item", "<Maybe> 7 </Maybe>"))->Maybe(), 7);
  // A whitespace-only and a line-break string survive the round trip.
  auto item = std::make_shared<Item>();
  item->SetID(" \n ");
  // A string made up only of blanks looks like indentation, so the reader has to keep it when it
  // is the content of a string element.
  EXPECT_EQ(XmlObjectSerializer::ReadText<Ptr<Item>>(Reg(), XmlObjectSerializer::Write(Reg(), item))->ID(), " \n ");
}

namespace {

// A record whose constructor fills its in-place list.
class Prefilled : public Reflectable {
public:
  // An item that exists before reading starts shows whether a list was added to or replaced.
  Prefilled() { m_items.push_back("ctor"); }
  std::vector<Str>& Items() { return m_items; }
  const std::vector<Str>& Assigned() const { return m_assigned; }
  void SetAssigned(std::vector<Str> v) {
    m_assigned = std::move(v);
    // Counts the assignments, because the content alone would not show that the list was set in
    // one go and not once for each item.
    ++assigns;
  }
  int assigns = 0;

private:
  std::vector<Str> m_items;
  std::vector<Str> m_assigned{Str("ctor")};
};

}  // namespace

TEST(XmlObjectSerializerTest, ListsAreAssignedOrFilledInPlace) {
  // Prefilled is not in the shared registry and needs its own. It is static and filled once, so
  // that repeating the test in one process does not add the module twice, which would throw.
  static TypeRegistry reg;
  static std::once_flag once;
  std::call_once(once, [] {
    reg.AddModule("prefilled", [](TypeModule& m) {
      m.Class<Prefilled>("Prefilled")
          .Property("Items", &Prefilled::Items)
          .Property("Assigned", &Prefilled::Assigned, &Prefilled::SetAssigned);
    });
  });
  auto read = [](const std::string& body) {
    return XmlObjectSerializer::ReadText<Ptr<Prefilled>>(reg, Doc("Prefilled", body));
  };
  auto p = read("<Items><string>x</string></Items><Assigned><string>y</string></Assigned>");
  // Items has no setter, so x is added behind the item from the constructor. Assigned has one, so
  // a new list is built and set with a single call, and the constructor's item is gone.
  EXPECT_EQ(p->Items(), (std::vector<Str>{Str("ctor"), Str("x")}));
  EXPECT_EQ(p->Assigned(), (std::vector<Str>{Str("y")}));
  EXPECT_EQ(p->assigns, 1);
  p = read("<Assigned />");
  EXPECT_TRUE(p->Assigned().empty());
  p = read("");
  // Without an element the setter is not called and the constructor's value stays. The empty
  // element just before did call it, with an empty list.
  EXPECT_EQ(p->Assigned(), (std::vector<Str>{Str("ctor")}));
  EXPECT_EQ(p->assigns, 0);
}

namespace {

// A record whose lists are null until set (one property, one public field),
// beside an optional number.
class MaybeList : public Reflectable {
public:
  const NullableList<std::vector<Str>>& Ids() const { return m_ids; }
  void SetIds(NullableList<std::vector<Str>> v) { m_ids = std::move(v); }
  std::optional<int> Level() const { return m_level; }
  void SetLevel(std::optional<int> v) { m_level = v; }
  // A public field with the same type as the property below, so each case checks both ways of
  // access under the same rule.
  NullableList<std::vector<Str>> Tags;

private:
  NullableList<std::vector<Str>> m_ids;
  std::optional<int> m_level;
};

const TypeRegistry& MaybeListRegistry() {
  static TypeRegistry reg;
  static std::once_flag once;
  std::call_once(once, [] {
    reg.AddModule("maybelist", [](TypeModule& m) {
      m.Class<MaybeList>("MaybeList")
          .Field("Tags", &MaybeList::Tags)
          .Property("Ids", &MaybeList::Ids, &MaybeList::SetIds)
          .Property("Level", &MaybeList::Level, &MaybeList::SetLevel);
    });
  });
  return reg;
}

// The ids of a nullable list as text: "null", "[]", "[a,b]".
std::string Shown(const NullableList<std::vector<Str>>& list) {
  // Null and empty must look different here, since keeping those two apart is what the test is
  // about.
  if (!list) return "null";
  std::string out = "[";
  for (const Str& s : *list) out += (out.size() > 1 ? "," : "") + TextOf(s);
  return out + "]";
}

}  // namespace

TEST(XmlObjectSerializerTest, NullableListsReadWriteAndCopy) {
  const TypeRegistry& reg = MaybeListRegistry();
  const std::string open = "<MaybeList " + std::string(kNs) + ">";
  struct Case {
    const char* name;
    const char* members;   // the elements inside the record
    const char* read;      // both lists as read
    // Null here means that neither list may appear in the written document. A null list is left
    // out and not written as nil, so a list read from nil is simply missing after the next write.
    const char* written;   // how the written document shows the property
  };
  const Case cases[] = {
      {"missing element", "", "null", nullptr},
      {"empty element", "<Tags /><Ids />", "[]", "<Ids />"},
      {"nil", "<Tags xsi:nil=\"true\" /><Ids xsi:nil=\"true\" />", "null", nullptr},
      {"one item", "<Tags><string>a</string></Tags><Ids><string>a</string></Ids>", "[a]",
       "<Ids><string>a</string></Ids>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rec = XmlObjectSerializer::ReadText<Ptr<MaybeList>>(reg, open + c.members + "</MaybeList>");
    EXPECT_EQ(Shown(rec->Ids()), c.read);
    EXPECT_EQ(Shown(rec->Tags), c.read);

    // The record is written, read again and also copied, and each result has to match the first
    // reading. An empty list that came back as null, or the reverse, would show at one of these
    // steps.
    const std::string text = XmlObjectSerializer::Write(reg, rec, {false, ""});
    if (c.written) {
      EXPECT_NE(text.find(c.written), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("<Ids"), std::string::npos) << text;
      EXPECT_EQ(text.find("<Tags"), std::string::npos) << text;
    }
    // The absent number beside them is written as nil.
    EXPECT_NE(text.find("<Level xsi:nil=\"true\" />"), std::string::npos) << text;

    const auto viaXml = XmlObjectSerializer::ReadText<Ptr<MaybeList>>(reg, text);
    EXPECT_EQ(Shown(viaXml->Ids()), c.read);
    EXPECT_EQ(Shown(viaXml->Tags), c.read);
    const auto full = DeepCopy(reg, rec);
    EXPECT_EQ(Shown(full->Ids()), c.read);
    EXPECT_EQ(Shown(full->Tags), c.read);
  }
  // An absent list reads as absent through its own accessor too.
  EXPECT_THROW((void)MaybeList().Ids().Value(), NullReferenceException);
}

// ---- Polymorphism -------------------------------------------------------------

TEST(XmlObjectSerializerTest, DerivedClassesAtEveryPlace) {
  // Root declared as Item holding a Crate (Crate is known through Box).
  Ptr<Item> root = std::make_shared<Crate>();
  std::string doc = XmlObjectSerializer::Write(Reg(), root, {false, ""});
  // The element is named after the declared class, and xsi:type follows the two namespace
  // declarations with the name of the object's own class.
  EXPECT_NE(doc.find("<Item " + std::string(kNs) + " xsi:type=\"Crate\">"), std::string::npos);
  EXPECT_NE(dynamic_cast<Crate*>(XmlObjectSerializer::ReadText<Ptr<Item>>(Reg(), doc).get()), nullptr);
  // Declared as Box: the same object carries xsi:type too.
  Ptr<Box> asBox = std::make_shared<Crate>();
  EXPECT_EQ(XmlObjectSerializer::Write(Reg(), asBox, {false, ""}).substr(0, 4), "<Box");

  // A class that is derived but not listed fails the write at every place.
  auto stray = std::make_shared<Loose>();
  // Names the object's own class with its namespace, not the class declared at that place, so the
  // text is the same for all four places tried below.
  const std::string notExpected =
      "The type Test.Records.Loose was not expected. Use the XmlInclude or SoapInclude attribute to specify types "
      "that are not known statically.";
  EXPECT_EQ(WriteFailure(Ptr<Item>(stray)), notExpected);
  auto box = std::make_shared<Box>();
  box->SetChild(stray);
  EXPECT_EQ(WriteFailure(box), notExpected);
  // Child has to be cleared first. Otherwise the write would fail there again and the list would
  // not be tested at all.
  box->SetChild(nullptr);
  box->Items().push_back(stray);
  EXPECT_EQ(WriteFailure(box), notExpected);
  auto crate = std::make_shared<Crate>();
  OrderedMap<Str, Ptr<Item>> m;
  m.entries.push_back({Str("k"), stray});
  crate->SetMap(m);
  EXPECT_EQ(WriteFailure(crate), notExpected);

  // On reading, only the declared class and its accepted classes are made.
  struct Case {
    const char* name;
    std::string doc;
    const char* cause;
  };
  // A class in xsi:type must be the declared class or one it includes, directly or through others.
  // An Item at a place declared as Box is therefore refused, although Item is a known class. The
  // cause names the element that carries the attribute, for instance Child for a member.
  const Case cases[] = {
      {"unknown class at the root", Doc("Item", "", " xsi:type=\"Loose\""),
       "The specified type was not recognized: name='Loose', namespace='', at <Item xmlns=''>."},
      {"base class at a derived place", Doc("Box", "", " xsi:type=\"Item\""),
       "The specified type was not recognized: name='Item', namespace='', at <Box xmlns=''>."},
      {"unknown class as member", Doc("Box", "<Child xsi:type=\"Nope\" />"),
       "The specified type was not recognized: name='Nope', namespace='', at <Child xmlns=''>."},
      {"unknown class as list item", Doc("Box", "<Items><Item xsi:type=\"Loose\" /></Items>"),
       "The specified type was not recognized: name='Loose', namespace='', at <Item xmlns=''>."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The declared type is a template argument and cannot vary with the loop, so the root name in
    // the document decides which of the two readers is used.
    if (std::string(c.doc).rfind("<Box", 0) == 0) EXPECT_EQ(InnerText(ReadFailure<Ptr<Box>>(c.doc)), c.cause);
    else EXPECT_EQ(InnerText(ReadFailure<Ptr<Item>>(c.doc)), c.cause);
  }
  // Another prefix bound to the schema instance namespace works as well.
  auto other = XmlObjectSerializer::ReadText<Ptr<Item>>(
      Reg(), "<Item xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:type=\"Box\"><ID i:nil=\"true\"/></Item>");
  EXPECT_NE(dynamic_cast<Box*>(other.get()), nullptr);
}

// ---- Dictionaries ----------------------------------------------------------------

TEST(XmlObjectSerializerTest, DictionaryFormIsStrict) {
  auto read = [](const std::string& map) { return XmlObjectSerializer::ReadText<Ptr<Crate>>(Reg(), Doc("Crate", map)); };
  EXPECT_TRUE(read("<Map />")->Map().entries.empty());
  EXPECT_TRUE(read("<Map>  </Map>")->Map().entries.empty());
  // Comments and blanks between the parts are passed over. A nil value gives an entry with a null
  // value, whereas a nil key is an error, as the cases below show.
  auto ok = read("<Map><!--c--><item> <key><string>a</string></key><value><Item xsi:type=\"Crate\"/></value></item>"
                 "<item><key><string>b</string></key><value><Item xsi:nil=\"true\"/></value></item></Map>");
  ASSERT_EQ(ok->Map().entries.size(), 2u);
  EXPECT_EQ(ok->Map().entries[1].first, Str("b"));
  EXPECT_EQ(ok->Map().entries[1].second, nullptr);

  struct Case {
    const char* name;
    std::string map;
    const char* cause;
  };
  // Unlike members of a record, the parts of an entry have a fixed order and none may be unknown,
  // missing or repeated as a key. An entry element is therefore an error here, where a record
  // would skip it.
  const Case cases[] = {
      {"duplicate key",
       "<Map><item><key><string>a</string></key><value><Item/></value></item>"
       "<item><key><string>a</string></key><value><Item/></value></item></Map>",
       "An item with the same key has already been added."},
      {"null key", "<Map><item><key><string xsi:nil=\"true\"/></key><value><Item/></value></item></Map>",
       "Value cannot be null."},
      {"other element instead of item", "<Map><entry/></Map>", "Element 'item' was not found."},
      {"value before key", "<Map><item><value><Item/></value><key><string>a</string></key></item></Map>",
       "Element 'key' was not found."},
      {"missing value", "<Map><item><key><string>a</string></key></item></Map>", "Element 'value' was not found."},
      {"wrong key type", "<Map><item><key><int>1</int></key><value><Item/></value></item></Map>",
       "<int xmlns=''> was not expected."},
      {"text inside", "<Map>text</Map>", "Element 'item' was not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InnerText(ReadFailure<Ptr<Crate>>(Doc("Crate", c.map))), c.cause);
  }
}

// The text of an element may reach the reader in several pieces, split by comments, processing
// instructions and CDATA sections. All pieces must be joined, and blanks in them must be kept.
TEST(XmlObjectSerializerTest, TextBeforeBetweenAndAfterOtherNodes) {
  struct Case {
    const char* name;
    std::string body;
    Str id;
  };
  const Case cases[] = {
      {"text around a comment", "<ID>a<!--c-->b</ID>", Str("ab")},
      {"text around a processing instruction", "<ID>a<?pi x?>b</ID>", Str("ab")},
      {"CDATA before text", "<ID><![CDATA[x]]>y</ID>", Str("xy")},
      {"CDATA alone", "<ID><![CDATA[ x ]]></ID>", Str(" x ")},
      {"empty CDATA after text", "<ID>a<![CDATA[]]></ID>", Str("a")},
      {"blanks after a comment", "<ID><!--c-->  </ID>", Str("  ")},
      {"a character reference only", "<ID>&#32;</ID>", Str(" ")},
      {"text, CDATA, text", "<ID>a<![CDATA[b]]>c</ID>", Str("abc")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XmlObjectSerializer::ReadText<Ptr<Item>>(Reg(), Doc("Item", c.body))->ID(), c.id);
  }

  // Text where elements are expected fails at the element that holds it.
  struct Failure {
    const char* name;
    std::string doc;
    int line, column;
    const char* cause;
  };
  // Positions count from 1 and point to the name after the opening bracket: in <Crate><Map><item>
  // the item tag starts at column 13, so 14 is reported. Stray text is reported at the element
  // that contains it. An element that stands in text is reported at its own place, as <b> at
  // column 24 after the comment and the letter a.
  const Failure failures[] = {
      {"text before a key", "<Crate><Map><item>x<key><string>a</string></key><value><Item/></value></item></Map></Crate>",
       1, 14, "Element 'key' was not found."},
      {"text inside a key", "<Crate><Map><item><key>x<string>a</string></key><value><Item/></value></item></Map></Crate>",
       1, 20, "Element 'string' was not found."},
      {"text inside a value", "<Crate><Map><item><key><string>a</string></key><value>\n v <Item/></value></item></Map></Crate>",
       1, 49, "Element 'Item' was not found."},
      {"text after a comment in a map", "<Crate>\n<Map><!--c-->t<item/></Map></Crate>", 2, 2, "Element 'item' was not found."},
      {"an element after a comment and text", "<Crate><Name><!--c-->a<b/></Name></Crate>", 1, 24,
       "The element <b> stands where text is expected."},
      {"an element after CDATA", "<Crate><Name><![CDATA[a]]><b/></Name></Crate>", 1, 28,
       "The element <b> stands where text is expected."},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    const XmlDocumentException e = ReadFailure<Ptr<Crate>>(f.doc);
    // Both numbers are compared as one pair, so a failure prints the whole position.
    EXPECT_EQ(std::make_pair(e.Line(), e.Column()), std::make_pair(f.line, f.column));
    EXPECT_EQ(InnerText(e), f.cause);
  }
}

// ---- Values, errors and positions --------------------------------------------------

TEST(XmlObjectSerializerTest, ScalarTextsBothWays) {
  struct Case {
    const char* element;
    const char* text;
    // Differs from the input where a value has several spellings: +3 is written as 3, the flag 1
    // as true, 1E3 as 1000 and 1e-7 as 1E-07. Reading accepts them all, writing uses one.
    const char* written;  // after reading and writing again
  };
  // The extremes are included because rounding or overflow would show there: the smallest 64-bit
  // integer, the largest float, both infinities and NaN.
  const Case cases[] = {
      {"Count", " 42 ", "42"},       {"Count", "-7", "-7"},
      {"Count", "+3", "3"},          {"Big", "-9223372036854775808", "-9223372036854775808"},
      {"Flag", "1", "true"},         {"Flag", " false ", "false"},
      {"Flag", "0", "false"},        {"Weight", "1E3", "1000"},
      {"Weight", "INF", "INF"},      {"Weight", "-INF", "-INF"},
      {"Weight", "NaN", "NaN"},      {"Weight", ".5", "0.5"},
      {"Weight", "3.4028235E+38", "3.4028235E+38"},
      {"Ratio", "0.1", "0.1"},       {"Ratio", "1e-7", "1E-07"},
      {"When", "2020-01-02T03:04:05+01:00", "2020-01-02T03:04:05+01:00"},
      {"Shade", "Green", "Green"},   {"Data", "AQID", "AQID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.text);
    std::string e(c.element);
    auto crate = XmlObjectSerializer::ReadText<Ptr<Crate>>(Reg(), Doc("Crate", "<" + e + ">" + c.text + "</" + e + ">"));
    std::string doc = XmlObjectSerializer::Write(Reg(), crate, {false, ""});
    // The search includes both tags, so that 42 could not be found inside a longer number.
    EXPECT_NE(doc.find("<" + e + ">" + c.written + "</" + e + ">"), std::string::npos) << doc;
  }
}

// Each failure must report where it happened, in the numbers and in the message alike, and keep
// the reason as inner error. Bad values are reported at the start tag of the element that holds
// them.
TEST(XmlObjectSerializerTest, FailedReadsNameThePositionAndTheCause) {
  struct Case {
    const char* name;
    std::string doc;
    int line, column;
    const char* cause;
  };
  const Case cases[] = {
      {"not a number", "<Crate>\n  <Count>x1</Count>\n</Crate>", 2, 4, "Input string was not in a correct format."},
      {"int overflow", "<Crate>\n<Count>2147483648</Count></Crate>", 2, 2,
       "Value was either too large or too small for an Int32."},
      {"bad flag", "<Crate><Flag>yes</Flag></Crate>", 1, 9, "The string 'yes' is not a valid Boolean value."},
      {"bad float", "<Crate><Weight>1,5</Weight></Crate>", 1, 9, "The string '1,5' is not a valid Single value."},
      {"bad date", "<Crate><When>today</When></Crate>", 1, 9, "The string 'today' is not a valid AllXsd value."},
      {"enumeration in another letter case", "<Crate>\n\n   <Shade>green</Shade></Crate>", 3, 5,
       "Instance validation error: 'green' is not a valid value for Color."},
      {"wrong root", "<Box />", 1, 2, "<Box xmlns=''> was not expected."},
      {"root in a namespace", "<Crate xmlns=\"urn:x\"/>", 1, 2, "<Crate xmlns='urn:x'> was not expected."},
      {"not well-formed", "<Crate>\n<Count>1</Cnt></Crate>", 2, 11,
       "The end tag </Cnt> does not match the start tag <Count>."},
      {"no root", "  ", 1, 3, "The document has no root element."},
      {"element inside text", "<Crate><Name>a<b/>c</Name></Crate>", 1, 16,
       "The element <b> stands where text is expected."},
      {"non-ASCII columns count characters", "<Crate><Name>äöü</Name><Count>z</Count></Crate>", 1, 25,
       "Input string was not in a correct format."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmlDocumentException e = ReadFailure<Ptr<Crate>>(c.doc);
    EXPECT_EQ(e.Line(), c.line);
    EXPECT_EQ(e.Column(), c.column);
    EXPECT_EQ(e.MessageText(), "There is an error in XML document (" + std::to_string(c.line) + ", " +
                                   std::to_string(c.column) + ").");
    EXPECT_EQ(InnerText(e), c.cause);
  }
}

// Only 0, 1 and 2 have names in Color. Writing the bare number would make a document the reader
// refuses, so the write itself fails.
TEST(XmlObjectSerializerTest, EnumerationValueWithoutNameFailsTheWrite) {
  auto item = std::make_shared<Item>();
  item->SetShade(static_cast<Color>(7));
  EXPECT_EQ(WriteFailure(item), "Instance validation error: '7' is not a valid value for Color.");
}

// ---- Writing in pieces ---------------------------------------------------------------

namespace {

// The pieces WriteTo hands on, in order.
std::vector<std::string> Pieces(const Ptr<Crate>& crate, const XmlWriteOptions& options) {
  // Each piece is copied into a string, since a string_view owns no text and need not stay valid
  // after the call.
  std::vector<std::string> pieces;
  // This form is untyped: the value goes in as the address of the pointer, and the type
  // information must be that of Ptr<Crate> to match it.
  XmlObjectSerializer::WriteTo(Reg(), Reg().TypeOf<Ptr<Crate>>(), &crate, options,
                               [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
  return pieces;
}

// A crate of n items, each with a label.
Ptr<Crate> CrateOf(int n) {
  // The n items come after the three of the sample, so n = 0 gives the small document. The labels
  // contain < and &, which makes the writer escape text all along the document.
  auto c = SampleCrate();
  for (int i = 0; i < n; ++i) {
    auto item = std::make_shared<Item>();
    item->SetLabel("Etikett <" + std::to_string(i) + "> & mehr");
    c->Items().push_back(item);
  }
  return c;
}

}  // namespace

TEST(XmlObjectSerializerTest, WritingInPiecesGivesTheDocumentOfWrite) {
  struct Case {
    const char* name;
    // With 20000 items the document is large enough to be handed on in several pieces, while the
    // sample alone fits in one.
    int items;
    XmlWriteOptions options;
  };
  const Case cases[] = {
      {"small, indented", 0, {}},
      {"small, one line, no declaration", 0, {.indent = false, .encoding = ""}},
      {"large, indented", 20000, {}},
      {"large, one line", 20000, {.indent = false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ptr<Crate> crate = CrateOf(c.items);
    const std::string whole = XmlObjectSerializer::Write(Reg(), crate, c.options);
    const std::vector<std::string> pieces = Pieces(crate, c.options);
    std::string joined;
    for (const std::string& p : pieces) {
      // An empty piece would carry nothing, and a receiver might take it for the end.
      EXPECT_FALSE(p.empty());
      joined += p;
    }
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both texts on a failure,
    // and they are very long here.
    EXPECT_TRUE(joined == whole) << "the pieces differ from the document";
    // A large document never stands whole in one piece.
    if (c.items > 0) {
      EXPECT_GT(pieces.size(), 2u);
      // Bounding each piece by half the document shows that the text is really passed on along the
      // way and not gathered first and cut up at the end.
      for (const std::string& p : pieces) EXPECT_LT(p.size(), whole.size() / 2);
    } else {
      EXPECT_EQ(pieces.size(), 1u);
    }
  }
}

TEST(XmlObjectSerializerTest, WritingInPiecesFailsAsWriteDoes) {
  // The cycle stands after enough items that pieces were already handed on.
  const Ptr<Crate> crate = CrateOf(20000);
  auto a = std::make_shared<Box>();
  auto b = std::make_shared<Box>();
  a->SetChild(b);
  b->SetChild(a);
  // Added last, so that the writer meets the cycle only after the 20000 items before it.
  crate->Items().push_back(a);
  std::size_t handed = 0;
  try {
    XmlObjectSerializer::WriteTo(Reg(), Reg().TypeOf<Ptr<Crate>>(), &crate, {},
                                 [&handed](std::string_view piece) { handed += piece.size(); });
    ADD_FAILURE() << "write did not fail";
  } catch (const InvalidOperationException& e) {
    EXPECT_EQ(e.MessageText(), "There was an error generating the XML document.");
    EXPECT_EQ(InnerText(e), "A circular reference was detected while serializing an object of type Test.Records.Box.");
  }
  // Output had already been handed on when the error came. A receiver must therefore treat what it
  // got as incomplete once WriteTo throws.
  EXPECT_GT(handed, 0u);
  // The two boxes hold each other through shared pointers and would never be freed without this.
  b->SetChild(nullptr);
}

// ---- Limits: cycles and nesting -----------------------------------------------------

TEST(XmlObjectSerializerTest, CycleFailsTheWriteInsteadOfOverflowingTheStack) {
  auto a = std::make_shared<Box>();
  auto b = std::make_shared<Box>();
  a->SetChild(b);
  b->SetChild(a);
  EXPECT_EQ(WriteFailure(a), "A circular reference was detected while serializing an object of type Test.Records.Box.");
  b->SetChild(nullptr);  // break the cycle so the records can be freed
  // The same object along two paths is not a cycle: it is written twice.
  auto shared = std::make_shared<Item>();
  a->SetChild(shared);
  a->SetOther(shared);
  auto back = XmlObjectSerializer::ReadText<Ptr<Box>>(Reg(), XmlObjectSerializer::Write(Reg(), a));
  // The document does not record that both members were the same object, so reading makes two
  // separate ones.
  EXPECT_NE(back->Child(), back->Other());
}

// Depth is bounded in both directions, so that a very deep record or document ends in an error
// with a message and does not exhaust the stack.
TEST(XmlObjectSerializerTest, NestingBeyondTheLimitFailsCleanly) {
  // Writing: a chain deeper than the limit.
  auto top = std::make_shared<Box>();
  auto cur = top;
  // Each box holds the next as its child. Ten more than the limit makes sure that it is passed,
  // whichever way the outermost box is counted.
  for (int i = 0; i < XmlObjectSerializer::kMaxDepth + 10; ++i) {
    auto next = std::make_shared<Box>();
    cur->SetChild(next);
    cur = next;
  }
  EXPECT_NE(WriteFailure(top).find("nest deeper"), std::string::npos);
  // Reading: deeply nested elements (unknown ones are never descended into).
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<Child>";
  auto e = ReadFailure<Ptr<Box>>("<Box>" + deep);
  EXPECT_EQ(e.Line(), 1);
  std::string chain;
  for (int i = 0; i < XmlObjectSerializer::kMaxDepth + 5; ++i) chain += "<Child xsi:type=\"Box\">";
  for (int i = 0; i < XmlObjectSerializer::kMaxDepth + 5; ++i) chain += "</Child>";
  // The reader says nests deeper and the writer nest deeper, so the two searches look for
  // different words.
  EXPECT_NE(InnerText(ReadFailure<Ptr<Box>>("<Box>" + chain + "</Box>")).find("nests deeper"), std::string::npos);
}

// Count is valid and is read before Ratio fails, so the failure comes when a new record is already
// partly filled. That record must be dropped and the caller's pointer left alone, which the
// comparison with the old address shows.
TEST(XmlObjectSerializerTest, FailedReadLeavesTheTargetUnchanged) {
  const TypeInfo& t = Reg().TypeOf<Ptr<Box>>();
  Ptr<Box> target = std::make_shared<Box>();
  Box* before = target.get();
  EXPECT_THROW(XmlObjectSerializer::ReadText(Reg(), t, Doc("Box", "<Count>1</Count><Ratio>x</Ratio>"), &target),
               XmlDocumentException);
  EXPECT_EQ(target.get(), before);
}

namespace {

// Every error of a chain, outermost first.
std::vector<const Exception*> Chain(const Exception& e) {
  // The pointers refer to errors that e keeps alive through its chain, so the list may be used
  // only while e exists.
  std::vector<const Exception*> out{&e};
  while (out.back()->InnerException()) out.push_back(out.back()->InnerException().get());
  return out;
}

}  // namespace

// Each error remembers the source place that raised it. A place taken inside a standard library
// template would name a library header, which tells a maintainer nothing, so every link of the
// chain must name a source under platform/core.
TEST(XmlObjectSerializerTest, ErrorsNameTheirRaisePlaceInOurOwnSources) {
  const TypeRegistry& reg = Reg();
  struct Case {
    const char* name;
    std::function<void()> fail;
  };
  const Case cases[] = {
      {"not well-formed", [&] { (void)XmlObjectSerializer::ReadText<std::int32_t>(reg, "<int>1</in>"); }},
      {"not a number", [&] { (void)XmlObjectSerializer::ReadText<std::int32_t>(reg, "<int>eins</int>"); }},
      {"unknown encoding",
       [&] { (void)XmlObjectSerializer::ReadBytes<std::int32_t>(reg, "<?xml version=\"1.0\" encoding=\"klingon\"?><int>1</int>"); }},
      {"a standard error made an inner one",
       [] {
         try {
           throw std::runtime_error("plain");
         } catch (...) {
           // CurrentAsInner is called within the catch block, while the standard error is still
           // the one being handled.
           throw InvalidOperationException("outer", CurrentAsInner());
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.fail();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      const std::string text = e.ToString();
      // The printed text may show neither a library header nor an absolute path, since either
      // would point away from the project's own sources.
      EXPECT_EQ(text.find("stl_"), std::string::npos) << text;
      EXPECT_EQ(text.find("/usr/"), std::string::npos) << text;
      EXPECT_EQ(text.find(" in /"), std::string::npos) << text;
      for (const Exception* link : Chain(e)) {
        // Checked for each link separately, because the printed text could look right while an
        // inner error still names a foreign file. The path must begin with platform/core/, so the
        // sources have to be compiled under relative paths.
        const std::string file = link->RaisedAt().file_name();
        EXPECT_TRUE(file.rfind("platform/core/", 0) == 0) << file;
      }
    }
  }
}

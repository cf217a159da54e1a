/*
 * Takes a record full of lists, groups and dictionaries through the XML serializer in both
 * directions and checks which malformed input the reader refuses. FullSheet() builds the object
 * and kSheetXml holds its exact text, so one test compares the writing and the next reads the text
 * and writes it again. The other tests on sheets build short documents with Doc() and Item() and
 * parse them with Read(). Entries named "preset", added by the Sheet constructor, show whether
 * reading kept a collection or replaced it.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/ChildItemCollection.h"
#include "casedata/base/Group.h"
#include "casedata/base/Identifier.h"
#include "casedata/base/NotifierList.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/SerializableDictionary.h"
#include "casedata/base/VersionData.h"
#include "casedata/base/tests/NotificationTestSupport.h"
#include "platform/core/TypeModule.h"
#include "platform/core/XmlObjectSerializer.h"

namespace {

using platform::XmlObjectSerializer;

// Serves as a dictionary key; in the XML a value appears under the name registered for it, not as
// a number.
enum class TextEntries { Title, Description };

// An entry of a group.
class Dose : public Identifier {};

// Step needs Sheet only as a pointer and a template argument, so this declaration is enough until
// the class itself follows.
class Sheet;

// A child that knows the sheet owning it.
class Step : public NotifyingRecord, public IChildItem<Sheet> {
public:
  Sheet* Parent() const override { return m_parent; }
  void SetParent(Sheet* p) override { m_parent = p; }
  const Str& Text() const { return m_text; }
  void SetText(Str v) { SetAndNotify(m_text, std::move(v), "Text"); }

private:
  Sheet* m_parent = nullptr;
  Str m_text;
};

using Localization = SerializableDictionary<std::string, SerializableDictionary<std::string, Str>>;

// A record holding every collection of the record base.
class Sheet : public NotifyingRecord {
public:
  // The two presets are markers. If an element is missing they survive reading; if it is present,
  // even empty, they are gone. The list's Add also makes a change report for each Sheet that is
  // built, which the reporting test counts.
  Sheet() {
    m_keywords.Add("preset");
    m_flags.Add("preset", true);
  }
  const NotifierList<Str>& Keywords() const { return m_keywords; }
  void SetKeywords(NotifierList<Str> v) { SetAndNotify(m_keywords, std::move(v), "Keywords"); }
  const NotifierList<Ptr<Group<Ptr<Dose>>>>& Required() const { return m_required; }
  void SetRequired(NotifierList<Ptr<Group<Ptr<Dose>>>> v) { SetAndNotify(m_required, std::move(v), "Required"); }
  // No setter, so the reader adds each Step to this collection. A new collection moved in from
  // outside would not come from this sheet's own m_steps{this}.
  ChildItemCollection<Sheet, Step>& Steps() { return m_steps; }
  // Keys are texts that may be null in the data model's own terms (Str), so
  // a nil key element reads as null and fails.
  const SerializableDictionary<Str, Str>& URLs() const { return m_urls; }
  void SetURLs(SerializableDictionary<Str, Str> v) { SetAndNotify(m_urls, std::move(v), "URLs"); }
  const SerializableDictionary<TextEntries, Str>& Texts() const { return m_texts; }
  void SetTexts(SerializableDictionary<TextEntries, Str> v) { SetAndNotify(m_texts, std::move(v), "Texts"); }
  const Localization& GameLocalization() const { return m_localization; }
  void SetGameLocalization(Localization v) { SetAndNotify(m_localization, std::move(v), "GameLocalization"); }
  const SerializableDictionary<std::string, Ptr<VersionData>>& Versions() const { return m_versions; }
  void SetVersions(SerializableDictionary<std::string, Ptr<VersionData>> v) {
    SetAndNotify(m_versions, std::move(v), "Versions");
  }
  const SerializableDictionary<std::string, bool>& Flags() const { return m_flags; }
  void SetFlags(SerializableDictionary<std::string, bool> v) { SetAndNotify(m_flags, std::move(v), "Flags"); }

private:
  NotifierList<Str> m_keywords;
  NotifierList<Ptr<Group<Ptr<Dose>>>> m_required;
  // Built with this sheet's address, which is where an added Step gets its parent from.
  ChildItemCollection<Sheet, Step> m_steps{this};
  SerializableDictionary<Str, Str> m_urls;
  SerializableDictionary<TextEntries, Str> m_texts;
  Localization m_localization;
  SerializableDictionary<std::string, Ptr<VersionData>> m_versions;
  SerializableDictionary<std::string, bool> m_flags;
};

// The order of the properties is the order of the elements in the written text. Moving a line here
// changes the output and breaks the comparison with kSheetXml.
void RegisterTestTypes(platform::TypeModule& m) {
  m.Enum<TextEntries>("TextEntries", {{TextEntries::Title, "Title"}, {TextEntries::Description, "Description"}})
      .Namespace("Test.Sheets");
  m.Class<Dose>("Dose").Namespace("Test.Sheets").Base<Identifier>();
  // Parent is not registered, so the XML of a step holds only its text and no way back to the
  // sheet that contains it.
  m.Class<Step>("Step").Namespace("Test.Sheets").Property("Text", &Step::Text, &Step::SetText);
  m.Class<Sheet>("Sheet")
      .Namespace("Test.Sheets")
      .Property("Keywords", &Sheet::Keywords, &Sheet::SetKeywords)
      .Property("Required", &Sheet::Required, &Sheet::SetRequired)
      .Property("Steps", &Sheet::Steps)
      .Property("URLs", &Sheet::URLs, &Sheet::SetURLs)
      .Property("Texts", &Sheet::Texts, &Sheet::SetTexts)
      .Property("GameLocalization", &Sheet::GameLocalization, &Sheet::SetGameLocalization)
      .Property("Versions", &Sheet::Versions, &Sheet::SetVersions)
      .Property("Flags", &Sheet::Flags, &Sheet::SetFlags);
  // Makes Group<Ptr<Dose>> known, which appears as "GroupOfDose" both inside Required and as a
  // root element.
  casedata_base::RegisterGroup<Ptr<Dose>>(m);
}

// Safe to call from each helper and test: the global registry gets this module a single time. The
// base types come first because Dose builds on Identifier.
const platform::TypeRegistry& Reg() {
  casedata_base::EnsureTypesRegistered();
  static std::once_flag once;
  std::call_once(once, [] { platform::TypeRegistry::Global().AddModule("casedata_base_xml_tests", &RegisterTestTypes); });
  return platform::TypeRegistry::Global();
}

// The xsi declaration is what lets the short documents use xsi:nil. The order of the two
// declarations matters as well, since the group test compares this text character by character
// with what the writer puts on the root.
const char* const kNs =
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

// Wraps child elements in a Sheet root without an XML declaration. Doc("") therefore gives a sheet
// in which each property is missing.
std::string Doc(const std::string& body) { return std::string("<Sheet ") + kNs + ">" + body + "</Sheet>"; }

Ptr<Sheet> Read(const std::string& text) { return XmlObjectSerializer::ReadText<Ptr<Sheet>>(Reg(), text); }

// Fills the collections with the cases that are easy to lose on the way: a null beside an empty
// string, a null object in a group, null dictionary values and a dictionary without entries. A
// change here needs the matching change in kSheetXml.
Ptr<Sheet> FullSheet() {
  auto s = std::make_shared<Sheet>();
  // The new list takes the place of the constructor's "preset". Its three items are written in
  // three forms: as text, as a nil element for the null and as a bare <string /> for the empty
  // string.
  s->SetKeywords(NotifierList<Str>{"Fieber", std::nullopt, ""});
  auto group = std::make_shared<Group<Ptr<Dose>>>();
  group->SetID("G1");
  group->SetName("Antibiotika");
  auto dose = std::make_shared<Dose>();
  // The dose's name stays null, and a null member is left out of the XML altogether. A null item
  // in a list is different: it keeps its place as a nil element.
  dose->SetID("D1");
  group->Entries().Add(dose);
  // There is no object to ask for a type here, so the element takes its name from the declared
  // item type and becomes a nil Dose.
  group->Entries().Add(nullptr);
  s->SetRequired(NotifierList<Ptr<Group<Ptr<Dose>>>>{group});
  auto step = std::make_shared<Step>();
  step->SetText("erst");
  // Added through the sheet's own collection, since Steps can't be set.
  s->Steps().Add(step);
  SerializableDictionary<Str, Str> urls;
  urls.Add("Leitlinie", "https://example.org/l");
  urls.Add("leer", std::nullopt);
  s->SetURLs(std::move(urls));
  SerializableDictionary<TextEntries, Str> texts;
  texts.Add(TextEntries::Description, "Beschreibung");
  s->SetTexts(std::move(texts));
  Localization loc;
  loc.Add("de", SerializableDictionary<std::string, Str>{{"GUI_OK", "OK"}});
  s->SetGameLocalization(std::move(loc));
  SerializableDictionary<std::string, Ptr<VersionData>> versions;
  // The same three numbers are compared again after reading; they are written as v1, v2 and v3.
  versions.Add("aktuell", std::make_shared<VersionData>(0, 2, 3));
  versions.Add("keine", nullptr);
  s->SetVersions(std::move(versions));
  // Replaces the constructor's "preset" flag with nothing, which gives the bare <Flags /> at the
  // end of the text.
  SerializableDictionary<std::string, bool> flags;
  s->SetFlags(std::move(flags));
  return s;
}

// The whole written form of a sheet: list items named after the declared
// item type, "GroupOf" items, the strict item/key/value form with the key's
// and value's own elements, a nested "Dictionary", null values as nil.
const char* const kSheetXml = R"(<?xml version="1.0" encoding="utf-8"?>
<Sheet xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <Keywords>
    <string>Fieber</string>
    <string xsi:nil="true" />
    <string />
  </Keywords>
  <Required>
    <GroupOfDose>
      <ID>G1</ID>
      <Name>Antibiotika</Name>
      <Entries>
        <Dose>
          <ID>D1</ID>
        </Dose>
        <Dose xsi:nil="true" />
      </Entries>
    </GroupOfDose>
  </Required>
  <Steps>
    <Step>
      <Text>erst</Text>
    </Step>
  </Steps>
  <URLs>
    <item>
      <key>
        <string>Leitlinie</string>
      </key>
      <value>
        <string>https://example.org/l</string>
      </value>
    </item>
    <item>
      <key>
        <string>leer</string>
      </key>
      <value>
        <string xsi:nil="true" />
      </value>
    </item>
  </URLs>
  <Texts>
    <item>
      <key>
        <TextEntries>Description</TextEntries>
      </key>
      <value>
        <string>Beschreibung</string>
      </value>
    </item>
  </Texts>
  <GameLocalization>
    <item>
      <key>
        <string>de</string>
      </key>
      <value>
        <Dictionary>
          <item>
            <key>
              <string>GUI_OK</string>
            </key>
            <value>
              <string>OK</string>
            </value>
          </item>
        </Dictionary>
      </value>
    </item>
  </GameLocalization>
  <Versions>
    <item>
      <key>
        <string>aktuell</string>
      </key>
      <value>
        <VersionData>
          <v1>0</v1>
          <v2>2</v2>
          <v3>3</v3>
        </VersionData>
      </value>
    </item>
    <item>
      <key>
        <string>keine</string>
      </key>
      <value>
        <VersionData xsi:nil="true" />
      </value>
    </item>
  </Versions>
  <Flags />
</Sheet>)";

// Compares the whole text at once, so the XML declaration, the indentation and the form of empty
// elements are all part of what is fixed here.
TEST(CollectionXmlTest, WritesTheWholeForm) {
  const std::string text = XmlObjectSerializer::Write(Reg(), FullSheet());
  EXPECT_EQ(text, kSheetXml);
}

TEST(CollectionXmlTest, ReadsBackWhatItWrote) {
  auto s = Read(kSheetXml);
  ASSERT_NE(s, nullptr);
  // A list with a setter is a new list: the constructor's "preset" is gone.
  EXPECT_EQ(s->Keywords().GetList(), (std::vector<Str>{"Fieber", std::nullopt, ""}));
  // The counts are asserted before the indexing, so a short list ends the test instead of reading
  // past its end.
  ASSERT_EQ(s->Required().Count(), 1);
  const auto& group = s->Required()[0];
  EXPECT_EQ(group->ID(), "G1");
  ASSERT_EQ(group->Entries().Count(), 2);
  EXPECT_EQ(group->Entries()[0]->ID(), "D1");
  EXPECT_EQ(group->Entries()[1], nullptr);
  // The child collection is filled in place and parents its children.
  ASSERT_EQ(s->Steps().Count(), 1);
  EXPECT_EQ(s->Steps()[0]->Parent(), s.get());
  EXPECT_EQ(s->Steps()[0]->Text(), "erst");
  EXPECT_EQ(s->URLs().Keys(), (std::vector<Str>{"Leitlinie", "leer"}));
  // The key is there and its value is null, which is not the same as an entry that was dropped;
  // the Keys() check above shows that "leer" exists.
  EXPECT_EQ(s->URLs()["leer"], std::nullopt);
  EXPECT_EQ(s->Texts()[TextEntries::Description], "Beschreibung");
  EXPECT_EQ(s->GameLocalization()["de"]["GUI_OK"], "OK");
  // Compares by value: the two pointers refer to different objects, so comparing the pointers
  // themselves would fail.
  EXPECT_TRUE(VersionData::Equal(s->Versions()["aktuell"], std::make_shared<VersionData>(0, 2, 3)));
  EXPECT_EQ(s->Versions()["keine"], nullptr);
  EXPECT_EQ(s->Flags().Count(), 0);  // present but empty: an empty dictionary
  // Writing the result again catches a loss that the single checks would miss, such as a null
  // turned into an empty string.
  EXPECT_EQ(XmlObjectSerializer::Write(Reg(), s), kSheetXml);
}

// Separates a missing element from an empty one. Doc("") names no property, so both presets stay.
// <Keywords /> and <Flags></Flags> are present without content, and each replaces its preset with
// an empty collection.
TEST(CollectionXmlTest, MissingElementsKeepTheConstructorsCollections) {
  auto s = Read(Doc(""));
  EXPECT_EQ(s->Keywords().GetList(), std::vector<Str>{"preset"});
  EXPECT_EQ(s->Flags().Keys(), std::vector<std::string>{"preset"});
  auto empty = Read(Doc("<Keywords /><Flags></Flags>"));
  EXPECT_EQ(empty->Keywords().Count(), 0);
  EXPECT_EQ(empty->Flags().Count(), 0);
}

TEST(CollectionXmlTest, GroupAsTheRootIsNamedAfterItsArgument) {
  auto group = std::make_shared<Group<Ptr<Dose>>>();
  group->SetName("Analgetika");
  // With these options the text comes without a declaration and without line breaks. The null ID
  // is left out, while the empty entry list still gets its element.
  const std::string text = XmlObjectSerializer::Write(Reg(), group, {false, ""});
  EXPECT_EQ(text, std::string("<GroupOfDose ") + kNs + "><Name>Analgetika</Name><Entries /></GroupOfDose>");
  auto back = XmlObjectSerializer::ReadText<Ptr<Group<Ptr<Dose>>>>(Reg(), text);
  EXPECT_EQ(back->Name(), "Analgetika");
  EXPECT_EQ(back->ToString(), "Analgetika");
}

TEST(CollectionXmlTest, ReadingReportsThroughTheListsAndSetters) {
  PropertyChangedNotificationInterceptor::SetEnabled(true);
  std::vector<std::string> passed;
  // The observer belongs to the interceptor and not to an object, so it also hears the Sheet that
  // Read creates, which the test has no chance to subscribe to.
  PropertyChangedNotificationInterceptor::SetPassObserver(
      [&](INotifyPropertyChanged*, std::string_view name) { passed.emplace_back(name); });
  // Four reports are expected, although the constructor also adds to m_flags: that Add leaves no
  // trace in the list.
  Read(Doc("<Keywords><string>a</string><string>b</string></Keywords>"));
  // The constructor's own Add, the reader's two Adds into the new list, then
  // the setter that stores it.
  EXPECT_EQ(passed, (std::vector<std::string>{"NotifierList (Add)", "NotifierList (Add)", "NotifierList (Add)",
                                              "Keywords"}));
}

// Builds one dictionary entry with a string key and a string value. Both are pasted in unescaped,
// so they must not contain characters such as < or &.
std::string Item(const std::string& key, const std::string& value) {
  return "<item><key><string>" + key + "</string></key><value><string>" + value + "</string></value></item>";
}

TEST(CollectionXmlTest, DictionaryFormIsStrict) {
  // Each row is placed inside <URLs> and departs from the item/key/value form in one way. All of
  // them are well-formed XML, so it is the dictionary reading that refuses them and not the
  // parser. The label names the row when a check fails.
  struct Case {
    const char* what;
    std::string urls;
  } cases[] = {
      {"key twice", Item("a", "1") + Item("a", "2")},
      {"other element for item", "<entry><key><string>a</string></key><value><string>1</string></value></entry>"},
      {"value before key", "<item><value><string>1</string></value><key><string>a</string></key></item>"},
      {"value missing", "<item><key><string>a</string></key></item>"},
      {"key missing", "<item><value><string>1</string></value></item>"},
      {"extra element in item", "<item><key><string>a</string></key><value><string>1</string></value><x /></item>"},
      {"null key", "<item><key><string xsi:nil=\"true\" /></key><value><string>1</string></value></item>"},
      {"key of another type", "<item><key><int>1</int></key><value><string>1</string></value></item>"},
      {"text between items", Item("a", "1") + "stray"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(Read(Doc("<URLs>" + c.urls + "</URLs>")), platform::XmlDocumentException);
  }
  // The dictionary's own refusals are the causes.
  try {
    Read(Doc("<URLs>" + Item("a", "1") + Item("a", "2") + "</URLs>"));
    // Ends the test as failed if Read returns normally. Without it, input that is wrongly accepted
    // would skip the catch block and pass.
    FAIL();
  } catch (const platform::XmlDocumentException& e) {
    // Must come before the message check, which goes through this pointer.
    ASSERT_NE(e.InnerException(), nullptr);
    EXPECT_EQ(e.InnerException()->MessageText(), "An item with the same key has already been added.");
  }
  try {
    Read(Doc("<URLs><item><key><string xsi:nil=\"true\" /></key><value><string /></value></item></URLs>"));
    FAIL();
  } catch (const platform::XmlDocumentException& e) {
    // The cast gives null both for a missing cause and for one of another type, so this single
    // check covers the two.
    EXPECT_NE(dynamic_cast<const platform::ArgumentNullException*>(e.InnerException().get()), nullptr);
  }
  // A nil key is null also where the key type cannot hold null.
  try {
    // Flags has std::string keys, whereas the URLs above use Str. The same cause is expected for
    // both, so the nil key must not turn into an empty string on the way.
    Read(Doc("<Flags><item><key><string xsi:nil=\"true\" /></key><value><boolean>true</boolean></value></item>"
             "</Flags>"));
    FAIL();
  } catch (const platform::XmlDocumentException& e) {
    EXPECT_NE(dynamic_cast<const platform::ArgumentNullException*>(e.InnerException().get()), nullptr);
  }
  // An enumeration key must name a value exactly.
  EXPECT_THROW(Read(Doc("<Texts><item><key><TextEntries>title</TextEntries></key><value><string>x</string></value>"
                        "</item></Texts>")),
               platform::XmlDocumentException);
  // Whitespace and comments between the parts are fine.
  auto s = Read(Doc("<URLs>\n  <!-- eins -->\n  " + Item("a", "1") + "\n  " + Item("b", "2") + "\n</URLs>"));
  EXPECT_EQ(s->URLs().Keys(), (std::vector<Str>{"a", "b"}));
}

}  // namespace

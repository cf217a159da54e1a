/*
 * Drives the untyped, ListObject-based calls of NotifierList and pins how they differ from one
 * another. A value of the wrong type must fail with the exact message of the method called and
 * leave the list as it was, while a value of the item type is handled like a typed one. Null is
 * refused by add and insert but accepted by remove, search and contains. The tests that check type
 * names first call EnsureTestTypes, because the expected names of record classes come from
 * registered types.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/base/Identifier.h"
#include "casedata/base/KovantException.h"
#include "casedata/base/NotifierList.h"
#include "casedata/base/VersionData.h"
#include "casedata/base/tests/NotificationTestSupport.h"
#include "platform/core/TypeModule.h"

// The untyped add is deprecated; these tests exercise it on purpose.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// A record derived from Identifier, registered with the program's registry.
class Finding : public Identifier {};

// The namespace and name given here form the full name "Test.Findings.Finding" that ObjectAt
// reports further down, so changing either breaks that check.
void RegisterTestTypes(platform::TypeModule& m) {
  m.Class<Finding>("Finding").Namespace("Test.Findings").Base<Identifier>();
}

// Registers the shared types first, since Finding names Identifier as its base. The registry is
// global to the process and more than one test calls this, so the once flag keeps the test module
// from being added again.
void EnsureTestTypes() {
  casedata_base::EnsureTypesRegistered();
  static std::once_flag once;
  std::call_once(once, [] { platform::TypeRegistry::Global().AddModule("casedata_base_untyped_tests", &RegisterTestTypes); });
}

// Only a KovantException is turned into its text; another exception type escapes and fails the
// test. An operation that does not throw yields "(no error)", which matches no expected message
// and so shows up as a mismatch.
std::string MessageOf(const std::function<void()>& op) {
  try {
    op();
  } catch (const KovantException& e) {
    return e.MessageText();
  }
  return "(no error)";
}

const char* const kAddMessage =
    "The non generic Add(object) method of NotifierList should not be used!!!!! Please use generics or check if the "
    "object you try to add is of the correct type.";

// The wording depends on the method: add names the required type in short form, contains gives the
// full name after "expected:", and insert, remove and index search name only the offending type.
// Inserting null therefore ends right after "Wrong Type: ", as there is no type to name.
TEST(UntypedListTest, WrongTypesAndNullsFailWithTheirMessages) {
  EnsureTestTypes();
  NotifierList<Str> texts{"a"};
  NotifierList<Ptr<Identifier>> records;
  NotifierList<int> numbers{1};
  const auto one = ListObject::Of(1);
  const auto text = ListObject::Of(std::string("x"));
  const auto version = ListObject::Of(std::make_shared<VersionData>());
  // The operations capture the lists and values by reference and run later in the loop, so those
  // must be declared before the table and outlive it.
  struct Case {
    const char* what;
    std::function<void()> op;
    std::string message;
  } cases[] = {
      {"Add null", [&] { texts.AddObject(nullptr); }, kAddMessage},
      {"Add null to numbers", [&] { numbers.AddObject(ListObject()); }, kAddMessage},
      {"Add int to texts", [&] { texts.AddObject(one); }, "Wrong Type: System.Int32 Required: String"},
      {"Add text to numbers", [&] { numbers.AddObject(text); }, "Wrong Type: System.String Required: Int32"},
      {"Add version to records", [&] { records.AddObject(version); },
       "Wrong Type: Brindlewood.KovantCaseEditor.Data.VersionData Required: Identifier"},
      {"Insert null", [&] { texts.InsertObject(0, nullptr); }, "Wrong Type: "},
      {"Insert int", [&] { texts.InsertObject(0, one); }, "Wrong Type: System.Int32"},
      {"Remove int", [&] { texts.RemoveObject(one); }, "Wrong Type: System.Int32"},
      {"IndexOf int", [&] { (void)texts.IndexOfObject(one); }, "Wrong Type: System.Int32"},
      {"Contains int", [&] { (void)texts.ContainsObject(one); }, "Wrong Type: System.Int32 expected: System.String"},
      {"Contains text in records", [&] { (void)records.ContainsObject(text); },
       "Wrong Type: System.String expected: Brindlewood.KovantCaseEditor.Data.Identifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MessageOf(c.op), c.message);
  }
  // None of the failed calls may have changed a list: the starting items are still there and the
  // record list is still empty.
  EXPECT_EQ(texts.GetList(), std::vector<Str>{"a"});
  EXPECT_EQ(numbers.GetList(), std::vector<int>{1});
  EXPECT_EQ(records.Count(), 0);
}

TEST(UntypedListTest, ValuesOfTheItemTypeTakeTheTypedWay) {
  EnsureTestTypes();
  PropertyChangedNotificationInterceptor::SetEnabled(true);
  NotifierList<Ptr<Identifier>> records;
  std::vector<std::string> reports;
  records.SubscribePropertyChanged(
      [&](INotifyPropertyChanged&, std::string_view name) { reports.emplace_back(name); });
  auto finding = std::make_shared<Finding>();  // a derived class is a T too
  auto plain = std::make_shared<Identifier>("p", "P");
  records.AddObject(ListObject::Of(finding));  // straight into the inner list
  EXPECT_TRUE(reports.empty());
  // Inserting at 0 pushes finding from index 0 to 1, which the index search below relies on.
  records.InsertObject(0, ListObject::Of(plain));
  EXPECT_EQ(records.IndexOfObject(ListObject::Of(finding)), 1);
  EXPECT_TRUE(records.ContainsObject(ListObject::Of(plain)));
  // Same id and name but another object: records are matched by pointer, not by content.
  EXPECT_FALSE(records.ContainsObject(ListObject::Of(std::make_shared<Identifier>("p", "P"))));
  records.RemoveObject(ListObject::Of(plain));
  // Two reports for three changes: the add before them is silent, insert and remove are not.
  EXPECT_EQ(reports, (std::vector<std::string>{"NotifierList (Insert)", "NotifierList (Remove)"}));
  ASSERT_EQ(records.Count(), 1);
  // The item comes back as the very same pointer, yet its type name is that of the derived class
  // and not of the list's item type.
  EXPECT_EQ(records.ObjectAt(0).As<Ptr<Identifier>>(), finding);
  EXPECT_EQ(records.ObjectAt(0).FullTypeName(), "Test.Findings.Finding");
  EXPECT_THROW((void)records.ObjectAt(1), platform::ArgumentOutOfRangeException);
}

TEST(UntypedListTest, NullValuesWorkOnTheInnerList) {
  NotifierList<Str> texts{"a", std::nullopt, "b", std::nullopt};
  std::vector<std::string> reports;
  texts.SubscribePropertyChanged([&](INotifyPropertyChanged&, std::string_view name) { reports.emplace_back(name); });
  EXPECT_TRUE(texts.ContainsObject(nullptr));
  EXPECT_EQ(texts.IndexOfObject(ListObject::Of(Str())), 1);
  texts.RemoveObject(nullptr);  // the first null item, without a report
  // Removing index 1 moves the second null from index 3 to 2; the next call removes that one and
  // the third finds nothing.
  EXPECT_EQ(texts.GetList(), (std::vector<Str>{"a", "b", std::nullopt}));
  texts.RemoveObject(nullptr);
  texts.RemoveObject(nullptr);  // none left: nothing happens
  EXPECT_FALSE(texts.ContainsObject(nullptr));
  EXPECT_EQ(texts.IndexOfObject(nullptr), -1);
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(texts.ObjectAt(0).As<Str>() == Str("a"));

  NotifierList<int> numbers{1};
  EXPECT_FALSE(numbers.ContainsObject(nullptr));  // numbers are never null
  EXPECT_EQ(numbers.IndexOfObject(nullptr), -1);
}

// Both calls throw although index 0 exists and the target has a slot, so the arguments are not the
// cause. The last check shows that the failed write left the 1 in place.
TEST(UntypedListTest, WritingByIndexAndCopyingAreNotImplemented) {
  NotifierList<int> numbers{1};
  EXPECT_THROW(numbers.SetObjectAt(0, ListObject::Of(2)), NotImplementedException);
  std::vector<ListObject> out(1);
  EXPECT_THROW(numbers.CopyToObjects(out, 0), NotImplementedException);
  EXPECT_EQ(numbers[0], 1);
}

}  // namespace

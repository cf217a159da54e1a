/*
 * Runs small lists through changes and compares what the list's own subscribers hear, what passes
 * the shared interceptor, and which items are left. Many of the checks are tables of lambdas, each
 * run on a newly built list so that one case cannot affect the next. The interceptor's switch,
 * flag and pass observer are static and outlive a test, so the reset hook from the support header
 * restores them and a test turns on only what it needs. The other tests cover equality, index
 * bounds, copying and iterators that outlive a change.
 */
#include "casedata/base/NotifierList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "casedata/base/Identifier.h"
#include "casedata/base/VersionData.h"
#include "casedata/base/tests/NotificationTestSupport.h"
#include "platform/core/Exception.h"

namespace {

using Interceptor = PropertyChangedNotificationInterceptor;
using Names = std::vector<std::string>;

// The change names a list's subscribers receive.
struct Watch {
  Names names;
  // The handler keeps the addresses of this Watch and of the list and is never unsubscribed here.
  // The list must therefore not report once the Watch is gone, and neither may move while it is in
  // use.
  explicit Watch(INotifyPropertyChanged& list) {
    list.SubscribePropertyChanged([this, &list](INotifyPropertyChanged& sender, std::string_view name) {
      EXPECT_EQ(&sender, &list);
      names.emplace_back(name);
    });
  }
};

// The change names that pass the interceptor (the forwarding handler).
struct Passes {
  Names names;
  Passes() {
    // The observer is static and holds this object's address, so it stays installed after the
    // object ends. Nothing may report between that moment and the next Passes or the reset hook,
    // which set a new one.
    Interceptor::SetPassObserver([this](INotifyPropertyChanged*, std::string_view n) { names.emplace_back(n); });
  }
};

// FromList fills the list without reporting. With the interceptor on, building the next list
// therefore does not reach the observer that the previous case left behind.
NotifierList<Str> Abc() { return NotifierList<Str>::FromList({"a", "b", "c"}); }

TEST(NotifierListTest, ReportTable) {
  struct Case {
    const char* what;
    std::function<void(NotifierList<Str>&)> change;
    // The names expected, in order. Remove reports even when it finds nothing, and an item write
    // carries its index, as in "NotifierList[2]". AddRange, RemoveAll and writes through GetList
    // report nothing.
    Names reports;
    // The items expected afterwards. They are compared for the silent changes too, so a change
    // without a report still has to take effect.
    std::vector<Str> after;
  } cases[] = {
      {"Add", [](auto& l) { l.Add("d"); }, {"NotifierList (Add)"}, {"a", "b", "c", "d"}},
      {"Add null", [](auto& l) { l.Add(std::nullopt); }, {"NotifierList (Add)"}, {"a", "b", "c", std::nullopt}},
      {"Insert front", [](auto& l) { l.Insert(0, "z"); }, {"NotifierList (Insert)"}, {"z", "a", "b", "c"}},
      {"Insert at end", [](auto& l) { l.Insert(3, "z"); }, {"NotifierList (Insert)"}, {"a", "b", "c", "z"}},
      {"RemoveAt", [](auto& l) { l.RemoveAt(1); }, {"NotifierList (RemoveAt)"}, {"a", "c"}},
      {"Remove present", [](auto& l) { EXPECT_TRUE(l.Remove("b")); }, {"NotifierList (Remove)"}, {"a", "c"}},
      {"Remove absent", [](auto& l) { EXPECT_FALSE(l.Remove("B")); }, {"NotifierList (Remove)"}, {"a", "b", "c"}},
      {"Remove null absent", [](auto& l) { EXPECT_FALSE(l.Remove(std::nullopt)); }, {"NotifierList (Remove)"},
       {"a", "b", "c"}},
      {"Clear", [](auto& l) { l.Clear(); }, {"NotifierList (Clear)"}, {}},
      {"Clear twice", [](auto& l) { l.Clear(); l.Clear(); }, {"NotifierList (Clear)", "NotifierList (Clear)"}, {}},
      {"write item 2", [](auto& l) { l.SetItem(2, "x"); }, {"NotifierList[2]"}, {"a", "b", "x"}},
      {"write item 0", [](auto& l) { l.SetItem(0, std::nullopt); }, {"NotifierList[0]"}, {std::nullopt, "b", "c"}},
      {"AddRange", [](auto& l) { l.AddRange(std::vector<Str>{"d", "e"}); }, {}, {"a", "b", "c", "d", "e"}},
      {"RemoveAll", [](auto& l) { EXPECT_EQ(l.RemoveAll([](const Str& s) { return *s != "b"; }), 2); }, {}, {"b"}},
      {"through GetList", [](auto& l) { l.GetList().push_back("g"); }, {}, {"a", "b", "c", "g"}},
      {"reads", [](auto& l) {
         // Indexing, searching, copying out and enumerating must leave both name lists empty. The
         // target vector has exactly the three slots that CopyTo needs.
         EXPECT_EQ(l[1], "b");
         EXPECT_EQ(l.IndexOf("c"), 2);
         EXPECT_TRUE(l.Contains("a"));
         std::vector<Str> out(3);
         l.CopyTo(out, 0);
         for (const auto& s : l) EXPECT_TRUE(s.has_value());
       }, {}, {"a", "b", "c"}},
  };
  // The whole table runs with the switch off and then on, which shows that the switch gates only
  // the interceptor and alters neither the items nor what subscribers hear.
  for (const bool enabled : {false, true}) {
    Interceptor::SetEnabled(enabled);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (enabled ? " (enabled)" : " (disabled)"));
      auto list = Abc();
      // Both recorders are attached after the list is filled, so they hold only what the change
      // under test reports.
      Watch watch(list);
      Passes passes;
      c.change(list);
      // Subscribers hear every report; the interceptor sees them only when on.
      EXPECT_EQ(watch.names, c.reports);
      EXPECT_EQ(passes.names, enabled ? c.reports : Names{});
      EXPECT_EQ(list.GetList(), c.after);
    }
  }
}

TEST(NotifierListTest, ConstructorsReportOneAddPerItem) {
  Interceptor::SetEnabled(true);
  Passes passes;
  NotifierList<int> fromVector(std::vector<int>{1, 2, 3});
  EXPECT_EQ(passes.names, Names(3, "NotifierList (Add)"));
  // The reset hook set this flag to false before the test, so the three reports above are what
  // turned it on.
  EXPECT_TRUE(Interceptor::ProtertyHasChanged);
  passes.names.clear();
  const int raw[] = {4, 5};
  NotifierList<int> fromSequence(std::begin(raw), std::end(raw));
  NotifierList<int> fromBraces{6};
  // Two items from the iterator range and one from the braces make three reports.
  EXPECT_EQ(passes.names, Names(3, "NotifierList (Add)"));
  passes.names.clear();
  // Default construction, FromList and copying are silent, even though the last two give lists
  // that already hold items.
  NotifierList<int> empty;
  auto converted = NotifierList<int>::FromList({7, 8});  // the plain-list conversion
  NotifierList<int> copy = fromVector;
  EXPECT_TRUE(passes.names.empty());
  EXPECT_EQ(fromSequence.GetList(), (std::vector<int>{4, 5}));
  EXPECT_EQ(converted.GetList(), (std::vector<int>{7, 8}));
  EXPECT_EQ(copy.GetList(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(empty.Count(), 0);
}

TEST(NotifierListTest, SubscribersAreNotCopied) {
  NotifierList<int> list{1};
  Watch watch(list);
  NotifierList<int> copy = list;
  copy.Add(2);
  EXPECT_TRUE(watch.names.empty());
  list = copy;  // assigning keeps the target's subscribers
  // The list holds 1 and 2 after the assignment, then 3. Exactly one name is expected, so the
  // assignment itself reports nothing.
  list.Add(3);
  EXPECT_EQ(watch.names, Names{"NotifierList (Add)"});
}

TEST(NotifierListTest, ItemEqualityIsTheItemTypesOwn) {
  auto a = std::make_shared<Identifier>("a", "A");
  NotifierList<Ptr<Identifier>> records{a};
  EXPECT_FALSE(records.Contains(std::make_shared<Identifier>("a", "A")));  // identity
  EXPECT_EQ(records.IndexOf(a), 0);
  EXPECT_FALSE(records.Remove(std::make_shared<Identifier>("a", "A")));
  EXPECT_EQ(records.Count(), 1);

  // The null entry makes the search compare a record with null. Comparing by value must cope with
  // that on either side, and null must match only null.
  NotifierList<Ptr<VersionData>> versions{std::make_shared<VersionData>(0, 2, 3), nullptr};
  EXPECT_EQ(versions.IndexOf(std::make_shared<VersionData>(0, 2, 3)), 0);  // by value
  EXPECT_EQ(versions.IndexOf(nullptr), 1);
  EXPECT_TRUE(versions.Remove(std::make_shared<VersionData>(0, 2, 3)));
  EXPECT_EQ(versions.Count(), 1);

  // A null text and an empty text are different items: null is found at 1 and the empty one at 2.
  NotifierList<Str> texts{"Blut", std::nullopt, ""};
  EXPECT_EQ(texts.IndexOf("blut"), -1);  // ordinal, case-sensitive
  EXPECT_EQ(texts.IndexOf(std::nullopt), 1);
  EXPECT_EQ(texts.IndexOf(""), 2);
}

TEST(NotifierListTest, PositionsOutsideTheListFailWithoutChangeOrReport) {
  struct Case {
    const char* what;
    // With three items, positions 0 to 2 can be read, written or removed, and 0 to 3 can be
    // inserted at; the cases step just outside. For CopyTo the start plus three must fit the
    // target, so start 2 fails with four slots because 2 + 3 is 5.
    std::function<void(NotifierList<int>&)> op;
  } cases[] = {
      {"read -1", [](auto& l) { (void)l[-1]; }},
      {"read Count", [](auto& l) { (void)l.Item(3); }},
      {"write Count", [](auto& l) { l.SetItem(3, 9); }},
      {"write -1", [](auto& l) { l.SetItem(-1, 9); }},
      {"insert Count+1", [](auto& l) { l.Insert(4, 9); }},
      {"insert -1", [](auto& l) { l.Insert(-1, 9); }},
      {"RemoveAt Count", [](auto& l) { l.RemoveAt(3); }},
      {"RemoveAt -1", [](auto& l) { l.RemoveAt(-1); }},
      {"CopyTo too short", [](auto& l) { std::vector<int> out(2); l.CopyTo(out, 0); }},
      {"CopyTo past the start", [](auto& l) { std::vector<int> out(4); l.CopyTo(out, 2); }},
      {"CopyTo negative", [](auto& l) { std::vector<int> out(4); l.CopyTo(out, -1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NotifierList<int> list{1, 2, 3};
    Watch watch(list);
    EXPECT_THROW(c.op(list), platform::ArgumentOutOfRangeException);
    EXPECT_EQ(list.GetList(), (std::vector<int>{1, 2, 3}));
    // The position has to be checked before anything is reported, or subscribers would hear of a
    // change that never happened.
    EXPECT_TRUE(watch.names.empty());
  }
  NotifierList<int> list{1, 2, 3};
  std::vector<int> out(5, 0);
  // Start 2 plus three items exactly fills the five slots, and the two slots before the start keep
  // their zeros.
  list.CopyTo(out, 2);
  EXPECT_EQ(out, (std::vector<int>{0, 0, 1, 2, 3}));
}

TEST(NotifierListTest, ChangingTheListEndsItsEnumerations) {
  struct Case {
    const char* what;
    std::function<void(NotifierList<int>&)> change;
  } cases[] = {
      {"Add", [](auto& l) { l.Add(9); }},
      {"Insert", [](auto& l) { l.Insert(0, 9); }},
      {"RemoveAt", [](auto& l) { l.RemoveAt(0); }},
      {"Remove", [](auto& l) { l.Remove(3); }},
      {"write item", [](auto& l) { l.SetItem(0, 9); }},
      {"Clear", [](auto& l) { l.Clear(); }},
      {"AddRange", [](auto& l) { l.AddRange(std::vector<int>{9}); }},
      {"RemoveAll", [](auto& l) { l.RemoveAll([](int v) { return v == 3; }); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NotifierList<int> list{1, 2, 3};
    int seen = 0;
    EXPECT_THROW(
        {
          for (int v : list) {
            ++seen;
            // The change comes while the first item is current. The step to the next item must
            // throw, so the body runs once, even where the change only touches a later item.
            if (v == 1) c.change(list);
          }
        },
        platform::InvalidOperationException);
    EXPECT_EQ(seen, 1);
  }
  // A change on the last item is noticed too, as is a read through a kept
  // iterator.
  NotifierList<int> list{1, 2};
  // Taken before the Add below, so this iterator belongs to the list's earlier state and must
  // refuse to be read afterwards.
  auto it = list.begin();
  EXPECT_THROW(
      {
        for (int v : list)
          if (v == 2) list.Add(3);
      },
      platform::InvalidOperationException);
  EXPECT_THROW((void)*it, platform::InvalidOperationException);
  // Unchanged lists enumerate as often as wanted; removing an item that is
  // absent does not count as a change.
  list.Remove(42);
  int sum = 0;
  for (int v : list) sum += v;
  for (int v : list) sum += v;
  // The Add above took effect before the loop threw, so the list is 1, 2, 3 and two passes give 6
  // + 6.
  EXPECT_EQ(sum, 12);
}

TEST(NotifierListTest, ChangesThroughTheInnerListStayInBounds) {
  NotifierList<int> list{1, 2, 3};
  auto it = list.begin() + 2;
  list.GetList().clear();  // bypasses the list's bookkeeping
  // The clear went past the change tracking, so the iterator still counts as current. Only the
  // bounds check on position 2 of an empty list stops the read, which is why this exception
  // differs from the one for a tracked change.
  EXPECT_THROW((void)*it, platform::ArgumentOutOfRangeException);
}

TEST(NotifierListTest, IteratorsAreRandomAccess) {
  NotifierList<int> list{5, 1, 4};
  static_assert(std::random_access_iterator<NotifierList<int>::const_iterator>);
  EXPECT_EQ(list.end() - list.begin(), 3);
  EXPECT_EQ(list.begin()[2], 4);
  EXPECT_EQ(*std::max_element(list.begin(), list.end()), 5);
  EXPECT_EQ(std::find(list.begin(), list.end(), 4) - list.begin(), 2);
}

TEST(NotifierListTest, FixedAnswers) {
  NotifierList<int> list;
  EXPECT_FALSE(list.IsReadOnly());
  EXPECT_FALSE(list.IsFixedSize());
  EXPECT_FALSE(list.IsSynchronized());
  // Two calls give different results, so SyncRoot cannot serve as a lock that callers share.
  EXPECT_NE(list.SyncRoot(), list.SyncRoot());
  // The conversion must give the inner vector itself and not a copy, hence the comparison of
  // addresses.
  auto& inner = static_cast<std::vector<int>&>(list);
  EXPECT_EQ(&inner, &list.GetList());
}

TEST(NotifierListTest, RemoveOfAnItemOfTheListItselfIsSafe) {
  NotifierList<Str> list{"a", "b"};
  list.SubscribePropertyChanged([&list](INotifyPropertyChanged&, std::string_view name) {
    if (name == "NotifierList (Remove)") list.GetList()[0] = "changed";
  });
  // The argument names slot 0, which the subscriber rewrites: the value
  // passed ("a") is what is looked for.
  EXPECT_FALSE(list.Remove(list[0]));
  EXPECT_EQ(list.GetList(), (std::vector<Str>{"changed", "b"}));
}

}  // namespace

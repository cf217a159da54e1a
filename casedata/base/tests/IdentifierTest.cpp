/*
 * Checks an Identifier's text and its change reports. Reports are watched in two ways: an observer
 * on the interceptor hears those made inside a constructor, when nobody can have subscribed yet,
 * and a subscription on the object hears the later setters.
 */
#include "casedata/base/Identifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casedata/base/PropertyChangedNotificationInterceptor.h"
#include "casedata/base/tests/NotificationTestSupport.h"

namespace {

using Interceptor = PropertyChangedNotificationInterceptor;

TEST(IdentifierTest, ConstructorsAndText) {
  Identifier empty;
  EXPECT_EQ(empty.ID(), std::nullopt);
  EXPECT_EQ(empty.Name(), std::nullopt);
  EXPECT_EQ(empty.ToString(), "ToString-> ");

  // Only the name enters the text; the ID has no part in it. A null name and an empty one both
  // leave just the prefix.
  struct Case {
    Str id, name;
    const char* text;
  } cases[] = {
      {"EKG", "Elektrokardiogramm", "ToString-> Elektrokardiogramm"},
      {"x", "", "ToString-> "},
      {std::nullopt, "Röntgen", "ToString-> Röntgen"},
      {"y", std::nullopt, "ToString-> "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Identifier i(c.id, c.name);
    EXPECT_EQ(i.ID(), c.id);
    EXPECT_EQ(i.Name(), c.name);
    EXPECT_EQ(i.ToString(), c.text);
    const IIdentifier& asInterface = i;
    EXPECT_EQ(asInterface.ID(), c.id);
  }
}

TEST(IdentifierTest, ConstructorAssignsIdThenNameThroughTheSetters) {
  Interceptor::SetEnabled(true);
  std::vector<std::string> passed;
  Interceptor::SetPassObserver([&](INotifyPropertyChanged*, std::string_view n) { passed.emplace_back(n); });
  Identifier both("a", "b");
  EXPECT_EQ(passed, (std::vector<std::string>{"ID", "Name"}));
  // Empties the record, so the next check sees only what the second constructor reports.
  passed.clear();
  Identifier onlyName(std::nullopt, "b");  // the null id equals the default: no change
  EXPECT_EQ(passed, std::vector<std::string>{"Name"});
}

TEST(IdentifierTest, SettersReportOnlyChanges) {
  Interceptor::SetEnabled(true);
  Identifier i("a", "b");
  std::vector<std::string> names;
  i.SubscribePropertyChanged([&](INotifyPropertyChanged& sender, std::string_view n) {
    // The object is cast to the interface first, so both sides point to the same part of it.
    EXPECT_EQ(&sender, static_cast<INotifyPropertyChanged*>(&i));
    names.emplace_back(n);
  });
  // The first two calls set the values already stored and stay silent. "B" differs from "b", so it
  // reports Name, and going from "a" to null reports ID.
  i.SetID("a");
  i.SetName("b");
  i.SetName("B");
  i.SetID(std::nullopt);
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "ID"}));
}

}  // namespace

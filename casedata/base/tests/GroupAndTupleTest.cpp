/*
 * Checks that a group starts out empty and takes its values without change reports, and that a
 * tuple gives back the pair it was built with.
 */
#include <gtest/gtest.h>

#include <string>

#include "casedata/base/Group.h"
#include "casedata/base/Tuple.h"
#include "casedata/base/tests/NotificationTestSupport.h"

namespace {

TEST(GroupTest, DefaultsPlainSettersAndText) {
  PropertyChangedNotificationInterceptor::SetEnabled(true);
  Group<Str> g;
  EXPECT_EQ(g.ID(), std::nullopt);
  EXPECT_EQ(g.ToString(), std::nullopt);
  EXPECT_EQ(g.Entries().Count(), 0);
  g.SetID("G1");
  g.SetName("Antibiotika");
  EXPECT_FALSE(PropertyChangedNotificationInterceptor::ProtertyHasChanged);  // plain setters
  EXPECT_EQ(g.ToString(), "Antibiotika");
  const IIdentifier& id = g;
  EXPECT_EQ(id.ID(), "G1");
  // Add works on the list stored in the group and not on a copy, so "y" lands behind the "x" that
  // the setter brought in.
  g.SetEntries(NotifierList<Str>::FromList({"x"}));
  g.Entries().Add("y");
  EXPECT_EQ(g.Entries().GetList(), (std::vector<Str>{"x", "y"}));
}

TEST(TupleTest, PairIsFixedAtConstruction) {
  auto t = Tuple<Str, Str>::New("Befund", "Normal");
  EXPECT_EQ(t->First(), "Befund");
  EXPECT_EQ(t->Second(), "Normal");
  // A null is a valid part of a pair and comes back as null.
  Tuple<int, Str> u(3, std::nullopt);
  EXPECT_EQ(u.First(), 3);
  EXPECT_EQ(u.Second(), std::nullopt);
}

}  // namespace

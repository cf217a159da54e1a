/*
 * Checks that DeepCopy rebuilds a whole object graph: an object reached by several paths is copied
 * once, so shared references, cycles and back pointers in the copy mirror those of the source. The
 * classes come from the registry passed in, and an object whose class is not registered makes the
 * copy fail.
 */
#include "platform/core/DeepCopy.h"

#include <gtest/gtest.h>

#include "platform/core/tests/TestRecords.h"

using namespace platform;
using namespace testrec;

TEST(DeepCopyTest, CopiesEveryMemberAndKeepsSharingAndCycles) {
  auto box = std::make_shared<Box>();
  box->SetID("b");
  box->SetNote("ignored by XML");
  box->SetSecret(7);
  box->SetLabel("label");
  auto shared = std::make_shared<Crate>();
  shared->SetData({9, 8});
  OrderedMap<Str, Ptr<Item>> map;
  map.entries.push_back({Str("s"), shared});
  shared->SetMap(map);
  box->SetChild(shared);
  box->SetOther(shared);
  box->Items().push_back(shared);
  box->Items().push_back(box);  // a cycle through the list
  box->Owner = box.get();       // a back pointer inside the graph

  Ptr<Box> copy = DeepCopy(Registry(), box);
  ASSERT_NE(copy, box);
  EXPECT_EQ(copy->ID(), Str("b"));
  EXPECT_EQ(copy->Note(), Str("ignored by XML"));
  EXPECT_EQ(copy->Secret(), 7);
  EXPECT_EQ(copy->Label(), Str("label"));
  ASSERT_NE(copy->Child(), shared);
  EXPECT_EQ(copy->Child(), copy->Other());
  ASSERT_EQ(copy->Items().size(), 2u);
  EXPECT_EQ(copy->Items()[0], copy->Child());
  EXPECT_EQ(copy->Items()[1], copy);
  EXPECT_EQ(copy->Owner, copy.get());
  auto* crate = dynamic_cast<Crate*>(copy->Child().get());
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->Data(), (ByteArray{9, 8}));
  // The crate's map holds the crate itself, so the copied map must lead to the copied crate and
  // not back into the source.
  EXPECT_EQ(crate->Map().entries[0].second.get(), crate);
  EXPECT_EQ(copy->idSets, 1);  // the setter ran once

  // Break the cycles so that both graphs are freed.
  for (auto* b : {box.get(), copy.get()}) {
    // The box holds itself through Items and the crate holds itself through its map, so the
    // reference counts would not reach zero by themselves.
    b->Items().clear();
    auto* c = dynamic_cast<Crate*>(b->Child().get());
    c->SetMap({});
  }
}

TEST(DeepCopyTest, BackPointerOutsideTheCopyBecomesNull) {
  auto outside = std::make_shared<Item>();
  auto box = std::make_shared<Box>();
  // Owner is a plain pointer, and no other member of the box leads to its target, so the copy has
  // no counterpart to point to.
  box->Owner = outside.get();
  EXPECT_EQ(DeepCopy(Registry(), box)->Owner, nullptr);
  EXPECT_EQ(DeepCopy(Registry(), Ptr<Box>()), nullptr);
}

TEST(DeepCopyTest, UnregisteredClassFails) {
  // Unknown fits SetChild because it derives from Item, but it must fail rather than be copied as
  // a mere Item.
  struct Unknown : Item {};
  auto box = std::make_shared<Box>();
  box->SetChild(std::make_shared<Unknown>());
  try {
    DeepCopy(Registry(), box);
    FAIL();
  } catch (const NotSupportedException& e) {
    EXPECT_NE(e.MessageText().find("is not marked as serializable."), std::string::npos);
  }
}

TEST(DeepCopyTest, ContainersAtTheTop) {
  std::vector<Ptr<Item>> list;
  auto item = std::make_shared<Item>();
  list.push_back(item);
  list.push_back(item);
  auto copy = DeepCopy(Registry(), list);
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_NE(copy[0], item);
  EXPECT_EQ(copy[0], copy[1]);
}

/*
 * Checks that a child's parent pointer follows its place in an owner's list. Adding or writing an
 * item points it at the owner, and taking it out clears the pointer unless the item is still
 * listed elsewhere in the same list. The other tests cover null items, wrapped lists, bad
 * positions and the death of an owner.
 */
#include "casedata/base/ChildItemCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Exception.h"

namespace {

// Declared early because Child and Owner refer to each other.
struct Owner;

struct Child : IChildItem<Owner> {
  // A plain pointer that does not keep the owner alive, so the collection has to clear it when the
  // owner goes.
  Owner* parent = nullptr;
  Owner* Parent() const override { return parent; }
  void SetParent(Owner* p) override { parent = p; }
};

struct Owner {
  // The collection is given the address of its owner, which it writes into the children it takes
  // in.
  ChildItemCollection<Owner, Child> children{this};
};

TEST(ChildItemCollectionTest, ParentTable) {
  // Each case starts from an owner holding a and b, plus an outsider x whose
  // Parent names another owner.
  struct Case {
    const char* what;
    std::function<void(Owner&, Ptr<Child>&, Ptr<Child>&, Ptr<Child>&)> op;
    // When xOwned and xCleared are both false, x must still name the other owner. "Remove absent"
    // expects it cleared although x was never listed. In the twice-listed cases the list goes from
    // a, b, a to b, a, so a keeps its parent and the count is 2.
    bool aOwned, bOwned, xOwned, xCleared;
    int count;
  } cases[] = {
      {"Add", [](Owner& o, auto&, auto&, auto& x) { o.children.Add(x); }, true, true, true, false, 3},
      {"Insert", [](Owner& o, auto&, auto&, auto& x) { o.children.Insert(1, x); }, true, true, true, false, 3},
      {"RemoveAt", [](Owner& o, auto&, auto&, auto&) { o.children.RemoveAt(0); }, false, true, false, false, 1},
      {"Remove present", [](Owner& o, auto& a, auto&, auto&) { EXPECT_TRUE(o.children.Remove(a)); }, false, true,
       false, false, 1},
      {"Remove absent", [](Owner& o, auto&, auto&, auto& x) { EXPECT_FALSE(o.children.Remove(x)); }, true, true,
       false, true, 2},
      {"write item", [](Owner& o, auto&, auto&, auto& x) { o.children.SetItem(1, x); }, true, false, true, false, 2},
      // An item that stays listed keeps its parent.
      {"write item with itself", [](Owner& o, auto&, auto& b, auto&) { o.children.SetItem(1, b); }, true, true,
       false, false, 2},
      {"RemoveAt of a twice-listed item", [](Owner& o, auto& a, auto&, auto&) { o.children.Add(a); o.children.RemoveAt(0); },
       true, true, false, false, 2},
      {"Remove of a twice-listed item", [](Owner& o, auto& a, auto&, auto&) { o.children.Add(a); o.children.Remove(a); },
       true, true, false, false, 2},
      {"Clear", [](Owner& o, auto&, auto&, auto&) { o.children.Clear(); }, false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Owner owner, other;
    auto a = std::make_shared<Child>();
    auto b = std::make_shared<Child>();
    auto x = std::make_shared<Child>();
    x->parent = &other;
    owner.children.Add(a);
    owner.children.Add(b);
    c.op(owner, a, b, x);
    EXPECT_EQ(a->parent == &owner, c.aOwned);
    EXPECT_EQ(b->parent == &owner, c.bOwned);
    EXPECT_EQ(x->parent == &owner, c.xOwned);
    EXPECT_EQ(x->parent == nullptr, c.xCleared);
    EXPECT_EQ(owner.children.Count(), c.count);
  }
}

TEST(ChildItemCollectionTest, NullItemsAndWrappedLists) {
  Owner owner;
  owner.children.Add(nullptr);
  owner.children.Insert(0, nullptr);
  EXPECT_EQ(owner.children.Count(), 2);
  // Null counts as an item that can be searched for, and the first match wins: both entries are
  // null, so the answer is 0.
  EXPECT_EQ(owner.children.IndexOf(nullptr), 0);
  owner.children.SetItem(1, nullptr);
  owner.children.RemoveAt(0);
  // One null is left after the removal above, and Remove finds and takes it like any other item.
  EXPECT_TRUE(owner.children.Remove(nullptr));
  EXPECT_EQ(owner.children.Count(), 0);

  // Wrapping a list leaves the parents of its items as they were.
  Owner elsewhere;
  auto kept = std::make_shared<Child>();
  kept->parent = &elsewhere;
  Owner wrapping;
  ChildItemCollection<Owner, Child> wrapped(&wrapping, {kept, nullptr});
  EXPECT_EQ(kept->parent, &elsewhere);
  EXPECT_EQ(wrapped.Count(), 2);
  EXPECT_EQ(wrapped.Owner(), &wrapping);
  EXPECT_FALSE(wrapped.IsReadOnly());
}

TEST(ChildItemCollectionTest, PositionsAndEnumeration) {
  Owner owner;
  auto a = std::make_shared<Child>();
  owner.children.Add(a);
  EXPECT_THROW(owner.children.Insert(2, a), platform::ArgumentOutOfRangeException);
  EXPECT_THROW(owner.children.RemoveAt(1), platform::ArgumentOutOfRangeException);
  EXPECT_THROW(owner.children.SetItem(-1, a), platform::ArgumentOutOfRangeException);
  EXPECT_THROW((void)owner.children[1], platform::ArgumentOutOfRangeException);
  // The refused calls left the list as it was.
  EXPECT_EQ(owner.children.Count(), 1);
  EXPECT_THROW(
      {
        for (const auto& c : owner.children) owner.children.Add(c);
      },
      platform::InvalidOperationException);
  // Room for two, since the loop above may have added an item before the enumeration failed.
  std::vector<Ptr<Child>> out(2);
  owner.children.CopyTo(out, 0);
  EXPECT_EQ(out[0], owner.children[0]);
}

TEST(ChildItemCollectionTest, AnOwnerThatDiesClearsItsChildren) {
  auto child = std::make_shared<Child>();
  auto moved = std::make_shared<Child>();
  Owner second;
  {
    Owner first;
    first.children.Add(child);
    first.children.Add(moved);
    // Moves the parent pointer to the second owner but leaves the entry in the first list, so the
    // first owner's end must clear only children that still name it.
    second.children.Add(moved);  // now owned by the second owner, still listed by the first
  }
  // The test's own pointers keep both children alive past the first owner, so their parents can
  // still be read here.
  EXPECT_EQ(child->parent, nullptr);
  EXPECT_EQ(moved->parent, &second);
}

}  // namespace

/*
 * Clones sample records in both modes of ObjectCopier and checks what each one keeps. The XML copy
 * passes through the written document, so it loses ignored members and turns a shared record into
 * separate ones; the full copy keeps private state, sharing and cycles. The record types come from
 * the shared copy-test header, and each test calls copytest::Ensure before it clones, directly or
 * through SampleNode.
 */
#include "casedata/base/ObjectCopier.h"

#include <gtest/gtest.h>

#include "casedata/base/tests/CopyTestRecords.h"

using copytest::Child;
using copytest::Node;
using copytest::Owner;
using copytest::Special;

namespace {

Ptr<Node> SampleNode() {
  copytest::Ensure();
  auto n = std::make_shared<Node>();
  n->SetID("n");
  n->SetName("node");
  n->SetVersion(std::make_shared<VersionData>(0, 2, 3));
  // One record is reachable by three paths: Left, Right and the Nodes list. Comparing those paths
  // in the copy shows whether sharing survived.
  auto shared = std::make_shared<Special>();
  shared->Extra = 5;
  n->SetLeft(shared);
  n->SetRight(shared);
  n->Nodes().Add(shared);
  // Data, Cache and Hidden are the three values that only the full copy is expected to carry over.
  n->SetData({1, 2, 3});
  n->SetCache("cache");
  n->SetHidden(4);
  SerializableDictionary<Str, Str> urls;
  urls.Add(Str("a"), Str("b"));
  n->SetUrls(urls);
  return n;
}

}  // namespace

// The copy-mode table: what each mode keeps.
TEST(ObjectCopierTest, ModesDifferInWhatTheyKeep) {
  struct Case {
    bool xml;
    bool ignoredKept;  // XmlIgnore members and private state
    bool shared;       // one sub-record reached along two paths
  };
  // The first row is the XML copy, which keeps neither the ignored members nor the sharing; the
  // second is the full copy, which keeps both.
  for (Case c : {Case{true, false, false}, Case{false, true, true}}) {
    SCOPED_TRACE(c.xml ? "XML copy" : "full copy");
    Ptr<Node> src = SampleNode();
    Ptr<Node> copy = ObjectCopier::Clone<Node>(src, c.xml);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, src);
    EXPECT_EQ(copy->ID(), Str("n"));
    EXPECT_EQ(copy->Name(), Str("node"));
    ASSERT_NE(copy->Version(), nullptr);
    EXPECT_NE(copy->Version(), src->Version());
    EXPECT_EQ(copy->Version()->ToString(), "0.2.3");
    // Derived classes survive both copies.
    auto* left = dynamic_cast<Special*>(copy->Left().get());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Extra, 5);
    EXPECT_NE(copy->Left(), src->Left());
    EXPECT_EQ(copy->Left() == copy->Right(), c.shared);
    ASSERT_EQ(copy->Nodes().Count(), 1);
    // Follows the third path to the shared record, so a list item and a member must agree on
    // identity as well.
    EXPECT_EQ(copy->Nodes()[0] == copy->Left(), c.shared);
    EXPECT_EQ(copy->Urls().Count(), 1);
    if (c.ignoredKept) {
      EXPECT_EQ(copy->Data(), (platform::ByteArray{1, 2, 3}));
      EXPECT_EQ(copy->Cache(), Str("cache"));
      EXPECT_EQ(copy->Hidden(), 4);
    } else {
      EXPECT_TRUE(copy->Data().empty());
      EXPECT_FALSE(copy->Cache().has_value());
      EXPECT_EQ(copy->Hidden(), 0);
    }
  }
}

TEST(ObjectCopierTest, NullGivesNullInBothModes) {
  copytest::Ensure();
  EXPECT_EQ(ObjectCopier::Clone<Node>(nullptr, true), nullptr);
  EXPECT_EQ(ObjectCopier::Clone<Node>(nullptr, false), nullptr);
}

TEST(ObjectCopierTest, FullCopyOfATypeThatIsNotSerializableFails) {
  copytest::Ensure();
  for (bool null : {false, true}) {
    SCOPED_TRACE(null ? "null source" : "object");
    try {
      // The type is checked before the source, so a null of this type fails as an object does. For
      // a serializable type null simply gives null.
      ObjectCopier::Clone<copytest::Unregistered>(null ? nullptr : std::make_shared<copytest::Unregistered>(), false);
      FAIL() << "no failure";
    } catch (const platform::ArgumentException& e) {
      EXPECT_EQ(e.MessageText(), "The type must be serializable.");
      EXPECT_EQ(e.ParamName(), Str("source"));
    }
  }
}

TEST(ObjectCopierTest, FullCopyRemapsChildrenToTheirNewOwnerAndReproducesCycles) {
  copytest::Ensure();
  auto owner = std::make_shared<Owner>();
  auto child = std::make_shared<Child>();
  child->SetText("t");
  owner->Children().Add(child);
  // The owner now holds a shared pointer to itself, which the full copy must reproduce as a copy
  // that points to itself.
  owner->SetLeft(owner);  // a cycle
  Ptr<Node> asNode = owner;
  Ptr<Node> copy = ObjectCopier::Clone<Node>(asNode, false);
  auto* o = dynamic_cast<Owner*>(copy.get());
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->Children().Count(), 1);
  EXPECT_NE(o->Children()[0], child);
  // The parent must be the copied owner. A pointer taken over unchanged would still name the
  // source's owner.
  EXPECT_EQ(o->Children()[0]->Parent(), o);
  EXPECT_EQ(o->Children()[0]->Text(), Str("t"));
  EXPECT_EQ(child->Parent(), owner.get());
  EXPECT_EQ(copy->Left(), copy);
  // The XML copy refuses the cycle as the write does, and reads the children
  // into the new owner's collection.
  EXPECT_THROW(ObjectCopier::Clone<Node>(asNode, true), platform::InvalidOperationException);
  // Breaking the loop lets the XML copy below succeed. It also lets both owners be freed, since a
  // shared pointer to itself would keep each alive.
  owner->SetLeft(nullptr);
  copy->SetLeft(nullptr);
  Ptr<Node> xml = ObjectCopier::Clone<Node>(asNode, true);
  auto* ox = dynamic_cast<Owner*>(xml.get());
  ASSERT_NE(ox, nullptr);
  ASSERT_EQ(ox->Children().Count(), 1);
  EXPECT_EQ(ox->Children()[0]->Parent(), ox);
}

TEST(ObjectCopierTest, ListsAndValuesCopyToo) {
  copytest::Ensure();
  auto n = std::make_shared<Node>();
  // The same record appears twice. The full copy yields one new record in both places, while the
  // XML copy writes it twice and reads back two.
  std::vector<Ptr<Node>> list{n, n};
  auto full = ObjectCopier::Clone<std::vector<Ptr<Node>>>(list, false);
  ASSERT_EQ(full.size(), 2u);
  EXPECT_EQ(full[0], full[1]);
  auto xml = ObjectCopier::Clone<std::vector<Ptr<Node>>>(list, true);
  ASSERT_EQ(xml.size(), 2u);
  EXPECT_NE(xml[0], xml[1]);
}

TEST(ObjectCopierTest, BinderBindsOnlyNamedTypes) {
  copytest::Ensure();
  // An empty assembly name or an empty type name gives null. With both present Node is found, even
  // when the assembly name carries version 9.9.
  EXPECT_EQ(ObjectCopier::VersionDeserializationBinder::BindToType("", "Node"), nullptr);
  EXPECT_EQ(ObjectCopier::VersionDeserializationBinder::BindToType("KovantCaseEditor, Version=1.0", ""), nullptr);
  EXPECT_NE(ObjectCopier::VersionDeserializationBinder::BindToType("KovantCaseEditor, Version=9.9", "Node"), nullptr);
  EXPECT_EQ(ObjectCopier::ResolveAssembly("anything"), "KovantCaseEditor");
}

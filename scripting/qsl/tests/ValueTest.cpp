/*
 * Pins down the script value type: which kind a C++ argument selects, what copies and moves do to
 * the payload, and how strict identity is. Each test builds its own values, so their order does
 * not matter.
 */
#include "scripting/qsl/Value.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qsl {
namespace {

// The static type of the argument picks the kind, so 1 and std::int64_t{1} differ though both are
// integers. The explicit length 3 keeps the characters after the embedded zero.
TEST(ValueTest, KindsAndPayloads) {
  EXPECT_TRUE(Value().IsNull());
  EXPECT_TRUE(Value(nullptr).IsNull());
  EXPECT_EQ(Value(true).Kind(), ValueKind::Boolean);
  EXPECT_EQ(Value(1).Kind(), ValueKind::Int32);
  EXPECT_EQ(Value(std::int64_t{1}).Kind(), ValueKind::Int64);
  EXPECT_EQ(Value(1.0f).Kind(), ValueKind::Single);
  EXPECT_EQ(Value(1.0).Kind(), ValueKind::Double);
  EXPECT_EQ(Value(Decimal::FromInt64(1)).Kind(), ValueKind::Decimal);
  EXPECT_EQ(Value(DateTime(5)).Kind(), ValueKind::DateTime);
  EXPECT_EQ(Value("x").Kind(), ValueKind::Text);
  EXPECT_EQ(Value(std::string("x")).AsText(), "x");
  EXPECT_EQ(Value(std::string_view("a\0b", 3)).AsText().size(), 3u);
  EXPECT_TRUE(Value(1).IsInteger());
  EXPECT_TRUE(Value(std::int64_t{1}).IsInteger());
  EXPECT_TRUE(Value(1.0f).IsReal());
  EXPECT_FALSE(Value(Decimal()).IsReal());
}

// Equal data() pointers show that a copy refers to the same characters. Self-assignment must keep
// the text, and growth from 100 to 1000 elements must keep index 99 and null-fill index 999.
TEST(ValueTest, CopiesShareTextAndMovesLeaveNull) {
  Value a("a longer text than fits in a small buffer");
  Value b = a;
  EXPECT_EQ(a.AsText().data(), b.AsText().data());
  Value c = std::move(a);
  EXPECT_TRUE(a.IsNull());  // NOLINT(bugprone-use-after-move): moved-from values are null by contract
  EXPECT_EQ(c.AsText(), b.AsText());
  c = c;
  EXPECT_EQ(c.AsText(), b.AsText());
  c = Value(3);
  EXPECT_EQ(c.AsInt32(), 3);
  b = std::move(c);
  EXPECT_EQ(b.AsInt32(), 3);
  std::vector<Value> many(100, Value("shared"));
  many.resize(1000);
  EXPECT_EQ(many[99].AsText(), "shared");
  EXPECT_TRUE(many[999].IsNull());
  Value x("x"), y(2.5);
  x.Swap(y);
  EXPECT_EQ(x.AsDouble(), 2.5);
  EXPECT_EQ(y.AsText(), "x");
}

// Numeric equality is not enough: the decimals 1.0 and 1 differ here.
TEST(ValueTest, SameAsComparesKindAndPayload) {
  EXPECT_TRUE(Value(1).SameAs(Value(1)));
  EXPECT_FALSE(Value(1).SameAs(Value(std::int64_t{1})));
  EXPECT_FALSE(Value(1.0f).SameAs(Value(1.0)));
  EXPECT_TRUE(Value("a").SameAs(Value("a")));
  EXPECT_FALSE(Value(*Decimal::Parse("1.0")).SameAs(Value(*Decimal::Parse("1"))));
  EXPECT_TRUE(Value().SameAs(Value()));
}

}  // namespace
}  // namespace qsl

#include "platform/core/Exception.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ExceptionTest, StandardTextNamesKindMessageInnerAndPlace) {
  auto inner = std::make_shared<FormatException>("bad digit");
  InvalidOperationException e("outer", inner);
  const std::string text = e.ToString();
  EXPECT_EQ(text.rfind("InvalidOperationException: outer ---> FormatException: bad digit", 0), 0u) << text;
  EXPECT_NE(text.find("--- End of inner exception stack trace ---"), std::string::npos);
  EXPECT_NE(text.find("ExceptionTest.cpp:line"), std::string::npos);
  EXPECT_STREQ(e.what(), "outer");
}

TEST(ExceptionTest, InnerKeepsItsKind) {
  try {
    throw ArgumentNullException("source");
  } catch (...) {
    auto inner = CurrentAsInner();
    auto* arg = dynamic_cast<const ArgumentNullException*>(inner.get());
    ASSERT_NE(arg, nullptr);
    EXPECT_EQ(arg->ParamName(), "source");
  }
  try {
    throw std::runtime_error("plain");
  } catch (...) {
    EXPECT_EQ(CurrentAsInner()->MessageText(), "plain");
  }
}

}  // namespace

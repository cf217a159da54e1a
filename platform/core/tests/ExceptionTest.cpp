/*
 * Checks how exceptions carry their causes. The inner exception is held as a shared object of its
 * own class, and the texts are built from the outer exception inwards: ToString with kinds and
 * places, MessageWithCauses with the messages alone.
 */
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace platform;

namespace {

TEST(ExceptionTest, StandardTextNamesKindMessageInnerAndPlace) {
  auto inner = std::make_shared<FormatException>("bad digit");
  InvalidOperationException e("outer", inner);
  const std::string text = e.ToString();
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // text further on holds a line number that moves with edits.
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
    // The cast succeeds only if the exception kept its derived class and was not sliced to a base.
    auto* arg = dynamic_cast<const ArgumentNullException*>(inner.get());
    ASSERT_NE(arg, nullptr);
    EXPECT_EQ(arg->ParamName(), "source");
  }
  try {
    throw std::runtime_error("plain");
  } catch (...) {
    // A standard exception has its what() text carried over as the message.
    EXPECT_EQ(CurrentAsInner()->MessageText(), "plain");
  }
}

TEST(ExceptionTest, MessageWithCausesJoinsTheChainOnceEach) {
  struct Row {
    const char* name;
    std::shared_ptr<const Exception> error;
    const char* expected;
  };
  auto position = std::make_shared<FormatException>("(3, 7) unexpected end");
  const Row rows[] = {
      {"outer and inner", std::make_shared<InvalidOperationException>("There is an error.", position),
       "There is an error. (3, 7) unexpected end"},
      {"an inner message already said is not repeated",
       std::make_shared<InvalidOperationException>("Read failed: (3, 7) unexpected end", position),
       "Read failed: (3, 7) unexpected end"},
      {"empty messages are skipped",
       std::make_shared<InvalidOperationException>("", std::make_shared<FormatException>("bad digit")), "bad digit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MessageWithCauses(*row.error), row.expected);
  }
  // A standard exception without causes gives its plain message.
  EXPECT_EQ(MessageWithCauses(std::runtime_error("plain")), "plain");
}

}  // namespace

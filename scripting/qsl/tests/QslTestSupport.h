#pragma once

// Test helpers for expressions: patient values, evaluation and its errors,
// and value comparison.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "casedata/base/KovantException.h"
#include "scripting/qsl/Expression.h"
#include "scripting/qsl/Operators.h"

namespace qsl::testing {

// Patient values for case mode.
class MapCaseValues : public ICaseValues {
public:
  std::map<std::string, Value, std::less<>> values;
  mutable int lookups = 0;
  bool TryGetValue(std::string_view id, Value& out) const override {
    ++lookups;
    auto it = values.find(id);
    if (it == values.end()) return false;
    out = it->second;
    return true;
  }
};

// Evaluates a text in interpreter mode; bare names come from `names`.
inline Value Eval(std::string_view text, const std::map<std::string, Value, std::less<>>& names = {}) {
  Expression e(text);
  return e.Evaluate(
      [&](std::string_view n) -> Value {
        auto it = names.find(n);
        if (it == names.end()) throw QSLException("no such name: " + std::string(n), std::string());
        return it->second;
      },
      nullptr, nullptr);
}

// The message of the error a text raises in interpreter mode ("" when none).
inline std::string EvalError(std::string_view text, const std::map<std::string, Value, std::less<>>& names = {}) {
  try {
    Eval(text, names);
  } catch (const platform::Exception& e) {
    return e.MessageText();
  }
  return "";
}

// A value with its kind and payload for failure messages.
inline std::string Describe(const Value& v) {
  if (v.IsText()) return std::string("string '") + std::string(v.AsText()) + "'";
  return std::string(TypeWord(v.Kind())) + " " + ToText(v);
}

// Asserts kind and payload.
inline ::testing::AssertionResult Same(const Value& expected, const Value& actual) {
  if (expected.SameAs(actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << Describe(expected) << ", got " << Describe(actual);
}

inline Decimal Dec(std::string_view text) { return *Decimal::Parse(text); }

}  // namespace qsl::testing

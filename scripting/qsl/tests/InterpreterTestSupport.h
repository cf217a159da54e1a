#pragma once

// Test helpers for the interpreter: a harness that collects its log, units,
// and the errors runs raise.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "casedata/base/KovantException.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/Operators.h"

namespace qsl::testing {

// An interpreter whose Logging collects the lines.
struct Harness {
  std::vector<std::string> log;
  std::shared_ptr<Interpreter> in;

  explicit Harness(std::string id = "T")
      : in(std::make_shared<Interpreter>(std::move(id), [this](const std::string& s) { log.push_back(s); })) {}

  Value Run(std::string_view text) { return in->Run(text); }
  Value Run(const Ptr<QSLCode>& unit) { return in->Run(unit); }
};

// A unit of the text.
inline Ptr<QSLCode> Unit(std::string text) { return std::make_shared<QSLCode>(std::move(text)); }

// The QSLException a call raises (fails the test when it raises none).
template <class F>
QSLException Raised(F&& f) {
  try {
    f();
  } catch (const QSLException& e) {
    return e;
  }
  ADD_FAILURE() << "no QSLException was raised";
  return QSLException(std::string(), std::nullopt);
}

// The message of the failure of a text's run ("" when it succeeds).
inline std::string RunError(Interpreter& in, std::string_view text) {
  try {
    in.Run(text);
  } catch (const platform::Exception& e) {
    return e.MessageText();
  }
  return "";
}

// The prefix that every level of statement wrapping adds.
inline constexpr std::string_view kCaught = "QSL interpreter caught an exception:\n";

// The message without the wrapping prefixes.
inline std::string Unwrapped(std::string message) {
  while (message.rfind(kCaught, 0) == 0) message.erase(0, kCaught.size());
  return message;
}

inline std::string Text(const Value& v) { return ToText(v); }

}  // namespace qsl::testing

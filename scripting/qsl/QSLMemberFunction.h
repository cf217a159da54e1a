#pragma once

// QSLMemberFunction: one member function of a script object type.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "scripting/qsl/QSLFunction.h"
#include "scripting/qsl/Value.h"

class Interpreter;

// One member of a script object type: called from scripts as
// type + "_" + id, or through an "@" call on a reference of the type.
class QSLMemberFunction {
public:
  // (the object's data text, every argument with the reference first).
  using Callback = std::function<qsl::Value(std::string_view data, std::span<const qsl::Value> args)>;

  QSLMemberFunction(std::string id, int parameter, Callback function)
      : id(std::move(id)), parameter(parameter), function(std::move(function)) {}

  // The member name.
  std::string id;
  // Arguments after the reference; -1 for any number.
  int parameter = -1;
  Callback function;

  // A function named objectName + "_" + id taking parameter + 1 arguments
  // (-1 stays -1): it checks the first argument with
  // QSL_Objects::CheckReference and calls `function` with the reference's
  // data and all arguments.
  QSLFunction Create(Interpreter& interpreter, std::string_view objectName) const;
};

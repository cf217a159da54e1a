// The array family: arrays are object references of type "Array" whose data
// is an encoded dictionary from index text to typed value.

#include "casedata/base/KovantException.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "scripting/qsl/Interpreter.h"
#include "scripting/qsl/QSL_Objects.h"
#include "scripting/qsl/RaisePoint.h"
#include "scripting/qsl/ScriptArgs.h"

using qsl::Value;
using qsl::detail::ExpectBool;
using qsl::detail::ExpectInt32;
using qsl::detail::ExpectText;
using Dictionary = QSL_Objects::Dictionary;

namespace {

// Arrays beyond this many elements are refused, so that a script cannot
// exhaust the memory with one call ("Range(2000000000)").
constexpr std::int64_t kMaxElements = 1 << 20;

using qsl::detail::Fail;

Dictionary ArrayData(const Value& array, std::string_view function) {
  return QSL_Objects::StringToDic(QSL_Objects::GetObjectData(ExpectText(array, function, "array")));
}

Value MakeArray(const Interpreter& owner, const Dictionary& data) {
  return Value(QSL_Objects::CreateObject(owner.Interpreter_ID(), "Array", data));
}

std::string Index(std::int64_t i) { return platform::num::FormatInt(i); }

void CheckSize(std::int64_t count, std::string_view function) {
  if (count > kMaxElements)
    Fail(platform::Concat("The [", function, "] function allows at most ", Index(kMaxElements), " elements"));
}

// Runs the named function on each element's value in order; `visit` gets
// the key and the function's result and answers false to stop.
template <class Visit>
void EachElement(Interpreter& interpreter, const Dictionary& data, std::string_view function, Visit visit) {
  for (const auto& [key, typed] : data) {
    const Value value = QSL_Objects::DeserializeQSLType(typed);
    if (!visit(key, typed, interpreter.RunFunction(function, std::span<const Value>(&value, 1)))) return;
  }
}

}  // namespace

void QSL_Objects::Array(Interpreter& interpreter) {
  using Args = std::span<const Value>;
  // Every array function acts for the interpreter that calls it, so the
  // functions are shared by all interpreters (made once with the builtins).

  interpreter.AddFunction(QSLFunction::FromCaller("Array", -1, [](void* caller, Args a) {
    Interpreter* self = static_cast<Interpreter*>(caller);
    CheckSize(static_cast<std::int64_t>(a.size()), "Array");
    Dictionary data;
    for (std::size_t i = 0; i < a.size(); ++i) data.Add(Index(static_cast<std::int64_t>(i)), SerializeQSLType(a[i]));
    return MakeArray(*self, data);
  }));
  interpreter.AddFunction(QSLFunction::FromCaller("Array_Add", 2, [](void* caller, Args a) {
    Interpreter* self = static_cast<Interpreter*>(caller);
    Dictionary data = ArrayData(a[0], "Array_Add");
    const std::string_view text = ExpectText(a[1], "Array_Add", "value");
    CheckSize(data.Count() + 1, "Array_Add");
    // The element count is the next index of an array numbered from 0;
    // when that key is taken (a range from 1, an array added to before),
    // the next free number is used.
    std::int64_t key = data.Count();
    while (data.Find(Index(key))) ++key;
    data.Add(Index(key), SerializeQSLType(Value(text)));
    return MakeArray(*self, data);
  }));
  interpreter.AddFunction(QSLFunction::FromCaller("Array_Each", 2, [](void* caller, Args a) {
    Interpreter* self = static_cast<Interpreter*>(caller);
    const Dictionary data = ArrayData(a[0], "Array_Each");
    const std::string_view function = ExpectText(a[1], "Array_Each", "function name");
    EachElement(*self, data, function, [](const std::string&, const std::string&, const Value&) { return true; });
    return Value();
  }));
  interpreter.AddFunction(QSLFunction::FromCaller("Array_Where", 2, [](void* caller, Args a) {
    Interpreter* self = static_cast<Interpreter*>(caller);
    const Dictionary data = ArrayData(a[0], "Array_Where");
    const std::string_view function = ExpectText(a[1], "Array_Where", "function name");
    Dictionary kept;
    EachElement(*self, data, function, [&](const std::string&, const std::string& typed, const Value& result) {
      if (ExpectBool(result, "Array_Where", "result of the function")) kept.Add(Index(kept.Count()), typed);
      return true;
    });
    return MakeArray(*self, kept);
  }));
  interpreter.AddFunction(QSLFunction::FromCaller("Array_Any", 2, [](void* caller, Args a) {
    Interpreter* self = static_cast<Interpreter*>(caller);
    const Dictionary data = ArrayData(a[0], "Array_Any");
    const std::string_view function = ExpectText(a[1], "Array_Any", "function name");
    bool any = false;
    EachElement(*self, data, function, [&](const std::string&, const std::string&, const Value& result) {
      if (ExpectBool(result, "Array_Any", "result of the function")) any = true;
      return true;
    });
    return Value(any);
  }));
  interpreter.AddFunction(QSLFunction::FromCaller("Array_First", 2, [](void* caller, Args a) {
    Interpreter* self = static_cast<Interpreter*>(caller);
    const Dictionary data = ArrayData(a[0], "Array_First");
    const std::string_view function = ExpectText(a[1], "Array_First", "function name");
    Value first;
    EachElement(*self, data, function, [&](const std::string& key, const std::string&, const Value& result) {
      if (!ExpectBool(result, "Array_First", "result of the function")) return true;
      first = Value(key);
      return false;
    });
    return first;
  }));
  interpreter.AddFunction(QSLFunction("Array_Length", 1, [](Args a) {
    return Value(static_cast<std::int32_t>(ArrayData(a[0], "Array_Length").Count()));
  }));
  interpreter.AddFunction(QSLFunction::FromCaller("Range", -1, [](void* caller, Args a) {
    Interpreter* self = static_cast<Interpreter*>(caller);
    if (a.size() > 2) Fail("The [Range] function allows 2 parameter max");
    std::int64_t from = 0, to = 0;
    if (a.size() == 1) to = ExpectInt32(a[0], "Range", "count");
    if (a.size() == 2) {
      from = ExpectInt32(a[0], "Range", "start");
      to = ExpectInt32(a[1], "Range", "end");
    }
    CheckSize(to - from, "Range");
    Dictionary data;
    for (std::int64_t i = from; i < to; ++i) {
      // Range(n) numbers its keys from 0; Range(a, b) keys each number by
      // itself. Both are the same key here.
      data.Add(Index(i), SerializeQSLType(Value(static_cast<std::int32_t>(i))));
    }
    return MakeArray(*self, data);
  }));
  interpreter.AddFunction(QSLFunction("Array_Get", 2, [](Args a) {
    const Dictionary data = ArrayData(a[0], "Array_Get");
    const std::int32_t index = ExpectInt32(a[1], "Array_Get", "index");
    const std::string* typed = data.Find(Index(index));
    if (!typed) Fail("Array_Get: the array has no element with the index " + Index(index));
    return DeserializeQSLType(*typed);
  }));
}

// Statement texts come from case files and scripts: any bytes must either
// evaluate or fail with an error of the system's own kinds, without a crash,
// a hang, a leak or a stack overflow (deep nesting fails with an error).

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "casedata/base/KovantException.h"
#include "platform/core/Random.h"
#include "scripting/qsl/Expression.h"
#include "scripting/qsl/Lexer.h"
#include "scripting/qsl/Nesting.h"
#include "scripting/qsl/Operators.h"

namespace {

using qsl::Value;

// A value of some kind for a name, chosen by the name's characters.
Value ValueFor(std::string_view name) {
  std::size_t h = std::hash<std::string_view>()(name);
  switch (h % 9) {
    case 0: return Value();
    case 1: return Value((h >> 8) % 2 == 0);
    case 2: return Value(static_cast<std::int32_t>(h >> 16));
    case 3: return Value(static_cast<std::int64_t>(h));
    case 4: return Value(static_cast<float>(static_cast<std::int32_t>(h >> 20)) / 7.0f);
    case 5: return Value(static_cast<double>(static_cast<std::int64_t>(h)) / 3.0);
    case 6: return Value(*qsl::Decimal::Parse("12.50"));
    case 7: return Value(std::string(name));
    default: return Value("true");
  }
}

class Values : public qsl::ICaseValues {
public:
  bool TryGetValue(std::string_view id, Value& out) const override {
    if (id.size() % 3 == 0) return false;
    out = ValueFor(id);
    return true;
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool seeded = (Expression::ResetRandom(1), true);
  (void)seeded;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The lexer alone.
  try {
    qsl::Lexer lexer(text);
    for (int i = 0; i <= static_cast<int>(size); ++i)
      if (lexer.Next().kind == qsl::TokenKind::End) break;
  } catch (const qsl::SyntaxError& e) {
    Check(e.Position() <= size);
  }

  Expression e(text);
  if (e.Tree()->Ok()) (void)e.Tree()->Dump();

  // Case mode, without and with Logging.
  Values values;
  for (int logging = 0; logging < 2; ++logging) {
    if (logging) e.Logging = [](const std::string&) {};
    try {
      const Value v = e.Evaluate(values);
      (void)qsl::ToText(v);
    } catch (const platform::Exception&) {
    }
  }

  // Interpreter mode: a host function, every name resolvable, calls and
  // object calls that evaluate their arguments.
  e.AddFunction(QSLFunction("Host", -1, [](std::span<const Value> args) {
    return args.empty() ? Value() : args[args.size() - 1];
  }));
  auto parameters = [](std::string_view name) { return ValueFor(name); };
  auto calls = [](std::string_view name, const qsl::CallArguments& args) -> Value {
    if (name.size() % 4 == 0) throw QSLException("no such function", std::string());
    std::string joined;
    for (std::size_t i = 0; i < args.Count(); ++i) qsl::AppendText(joined, args.Evaluate(i));
    return Value(joined.substr(0, 64));
  };
  try {
    const Value v = e.Evaluate(parameters, calls, calls);
    (void)qsl::ToText(v);
  } catch (const platform::Exception&) {
  }
  Check(qsl::Nesting::Current() == 0);
  return 0;
}

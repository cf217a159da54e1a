// The six builtins of Expression and its process-wide random generator.

#include <cmath>
#include <mutex>
#include <vector>

#include "casedata/base/KovantException.h"
#include "platform/core/Numbers.h"
#include "platform/core/Random.h"
#include "scripting/qsl/Builtins.h"
#include "scripting/qsl/Expression.h"
#include "scripting/qsl/Operators.h"
#include "scripting/qsl/RaisePoint.h"

using qsl::CallArguments;
using qsl::Value;

namespace {

// One generator serves the whole process, so NextRandom and ResetRandom both hold the mutex while
// they touch it.
struct SharedRandom {
  std::mutex mutex;
  std::optional<platform::Random> random;  // made on first use
};

SharedRandom& Shared() {
  static SharedRandom s;
  return s;
}

// The text forms of all values joined without separator.
std::string JoinTexts(std::span<const Value> values) {
  std::string out;
  for (const Value& v : values) qsl::AppendText(out, v);
  return out;
}

using qsl::detail::Fail;

// FLOAT converts both bounds before a number is drawn, so a bound that throws uses up no random
// number.
Value RandomBuiltin(std::span<const Value> args) {
  const float first = Expression::FLOAT(args[0]);
  const float second = Expression::FLOAT(args[1]);
  return qsl::RandomBetween(first, second, Expression::NextRandom());
}

// SelectRandom(weight, value, weight, value, ...): a weighted choice among
// the values.
Value SelectRandomBuiltin(std::span<const Value> args) {
  // The texts of this function are kept byte for byte, "paramter" and
  // "Paramter" included: scripts and logs know them so.
  if (args.empty() || args.size() % 2 != 0) Fail("SelectRandom: Wrong paramter count!");
  constexpr std::size_t kInline = 16;
  const std::size_t pairs = args.size() / 2;
  double inlineWeights[kInline];
  std::vector<double> heapWeights;
  double* weights = inlineWeights;
  // Up to 16 pairs, that is 32 arguments, stay in the stack buffer; only longer calls allocate.
  if (pairs > kInline) {
    heapWeights.resize(pairs);
    weights = heapWeights.data();
  }
  for (std::size_t p = 0; p < pairs; ++p) {
    if (!qsl::TryToDouble(args[p * 2], weights[p]))
      Fail("SelectRandom: Paramter with index " + platform::num::FormatUInt(p * 2) +
           " must be of type float/double/int");
  }
  // A result below pairs is a choice; pairs itself and pairs + 1 are the two failure codes, told
  // apart below before args is indexed.
  const std::size_t pick = qsl::SelectRandomPick(std::span<const double>(weights, pairs), Expression::NextRandom());
  if (pick == pairs) Fail("SelectRandom: No value has a weight above 0!");
  if (pick > pairs) Fail("SelectRandom: The weights are too large!");
  return args[pick * 2 + 1];
}

}  // namespace

namespace qsl {

// Keeps second out of the result unless both bounds are equal. A double just below 1 can round to
// 1.0f, and the final sum can round up to second, so each is stepped back by one float.
float RandomBetween(float first, float second, double r) {
  float rs = static_cast<float>(r);
  if (rs >= 1.0f) rs = std::nextafter(1.0f, 0.0f);
  float v = first + (second - first) * rs;
  if (first != second && v == second) v = std::nextafter(second, first);
  return v;
}

double SelectRandomScale(double smallest) {
  double f = 1;
  while (!(smallest * f > 1)) {
    f *= 10;
    if (f > 999998) return 1;
  }
  return f;
}

// Turns weights into whole counts and finds the count that r falls in. Weights 0.5 and 1.5 scale
// by 10 to 5 and 15; r = 0.25 gives index 5 of 20, which is past the first five, so position 1 is
// picked.
std::size_t SelectRandomPick(std::span<const double> weights, double r) {
  double smallest = weights.empty() ? 0 : weights[0];
  for (double w : weights)
    if (w < smallest) smallest = w;
  const double f = SelectRandomScale(smallest);
  auto countOf = [&](double w) { return w > 0 ? std::ceil(w * f) : 0.0; };
  double total = 0;
  for (double w : weights) total += countOf(w);
  if (!(total > 0)) return weights.size();
  // Up to this total, 2 to the power 53, a double holds every whole number exactly; an infinite
  // total is refused here too.
  if (!(total <= 9007199254740992.0)) return weights.size() + 1;
  double index = std::floor(r * total);
  // The product can round up to total, which would lie past the last count.
  if (index >= total) index = total - 1;
  double reached = 0;
  for (std::size_t p = 0; p < weights.size(); ++p) {
    reached += countOf(weights[p]);
    if (index < reached) return p;
  }
  return weights.size() - 1;
}

}  // namespace qsl

void Expression::RegisterBuiltins() {
  AppendFunction(QSLFunction::FromInvoker("Print", -1, [](const CallArguments& args) {
    return args.WithValues([&](std::span<const Value> values) -> Value {
      Expression* owner = args.Owner();
      // Without an owner or a log receiver the texts are not joined, and the result is empty text.
      if (!owner || !owner->Logging) return Value("");
      std::string text = JoinTexts(values);
      owner->Logging(text);
      return Value(text);
    });
  }));
  AppendFunction(QSLFunction("String", -1, [](std::span<const Value> values) { return Value(JoinTexts(values)); }));
  AppendFunction(QSLFunction("rnd", 2, RandomBuiltin));
  AppendFunction(QSLFunction("Rnd", 2, RandomBuiltin));
  AppendFunction(QSLFunction("Random", 2, RandomBuiltin));
  AddFunction(QSLFunction("SelectRandom", -1, SelectRandomBuiltin));
}

double Expression::NextRandom() {
  auto& s = Shared();
  std::lock_guard lock(s.mutex);
  if (!s.random) s.random.emplace();
  return s.random->NextDouble();
}

// A seed makes the following draws repeatable; without one the generator is dropped and NextRandom
// makes a new one.
void Expression::ResetRandom(std::optional<std::uint64_t> seed) {
  auto& s = Shared();
  std::lock_guard lock(s.mutex);
  if (seed)
    s.random.emplace(*seed);
  else
    s.random.reset();
}

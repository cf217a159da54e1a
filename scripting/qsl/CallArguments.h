#pragma once

// CallArguments: a call's argument expressions as written, not yet evaluated.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "scripting/qsl/Value.h"

class Expression;

namespace qsl {

namespace detail {
class Evaluator;
}

// The argument expressions of one call as the statement wrote them, not yet
// evaluated. Valid only during the call it is handed to.
class CallArguments {
public:
  // No arguments (a bare name handed to a call hook).
  CallArguments() = default;

  // The number of argument expressions.
  std::size_t Count() const { return m_count; }
  // Evaluates the argument at `index` with the resolution hooks of the
  // calling statement. Every call evaluates it again, so a caller that needs
  // a value twice keeps it.
  Value Evaluate(std::size_t index) const;
  // Evaluates every argument once, from left to right.
  std::vector<Value> EvaluateAll() const;
  // Evaluates every argument once, from left to right, and hands the values
  // to f; up to eight values stay on the stack.
  template <class F>
  decltype(auto) WithValues(F&& f) const {
    // Literals only: handed on as the tree stores them.
    if (m_literals) return std::forward<F>(f)(std::span<const Value>(m_literals, m_count));
    if (m_count <= Values::kInline) [[likely]] {
      Values values;
      for (std::size_t i = 0; i < m_count; ++i) {
        if (const Value* literal = Literal(i)) values.Borrow(i, *literal);
        else values.Emplace(i, [&] { return EvaluateAt(i); });
      }
      return std::forward<F>(f)(values.First(m_count));
    }
    const std::vector<Value> values = EvaluateAll();
    return std::forward<F>(f)(std::span<const Value>(values));
  }
  // Up to kInline argument values on the stack, made only where in use. A
  // literal argument is read in place from the tree (which outlives the
  // call), without counting a text, and is not destroyed; the evaluated
  // ones are dropped again, also when a later argument fails.
  class Values {
  public:
    static constexpr std::size_t kInline = 8;
    Values() = default;
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    ~Values() {
      for (unsigned left = m_evaluated; left != 0; left &= left - 1)
        At(static_cast<std::size_t>(std::countr_zero(left)))->~Value();
    }
    void Borrow(std::size_t i, const Value& literal) { new (At(i)) Value(Value::Borrow{}, literal); }
    // Value i, evaluated: made by `make` in its place (no temporary to move
    // from).
    template <class Make>
    void Emplace(std::size_t i, Make&& make) {
      new (At(i)) Value(make());
      m_evaluated |= 1u << i;
    }
    std::span<const Value> First(std::size_t count) { return {At(0), count}; }

  private:
    Value* At(std::size_t i) { return std::launder(reinterpret_cast<Value*>(m_storage)) + i; }
    alignas(Value) unsigned char m_storage[kInline * sizeof(Value)];
    unsigned m_evaluated = 0;  // bit i: value i was evaluated
  };
  // The Expression that evaluates the call; null for CallArguments().
  Expression* Owner() const;

private:
  friend class detail::Evaluator;
  // The argument at `index` when it is a literal of the tree, else null.
  const Value* Literal(std::size_t index) const;
  // Evaluate of an index below Count().
  Value EvaluateAt(std::size_t index) const;
  CallArguments(const detail::Evaluator* evaluator, const std::uint32_t* args, std::uint32_t count, int level,
                const Value* literals = nullptr)
      : m_evaluator(evaluator), m_args(args), m_literals(literals), m_count(count), m_level(level) {}

  const detail::Evaluator* m_evaluator = nullptr;
  const std::uint32_t* m_args = nullptr;
  // The arguments' values when they are consecutive literals of the tree.
  const Value* m_literals = nullptr;
  std::uint32_t m_count = 0;
  int m_level = 0;  // nesting level of the call node
};

}  // namespace qsl

#pragma once

// Nesting: the bound on how deeply evaluations nest on one thread.

namespace qsl {

namespace detail {
// The levels in use on this thread (Nesting::Current); defined here so that
// the scopes of every evaluation are inlined.
inline thread_local int t_nestingLevel = 0;
}  // namespace detail

// Bounds how deeply evaluations nest on one thread, so that a deep or
// recursive script fails with an error instead of overflowing the stack.
// Every tree level being evaluated counts one; code that starts a nested
// evaluation (a host function that runs a script) may add levels of its own
// with a scope.
class Nesting {
public:
  static constexpr int kLimit = 2048;

  // The levels in use on this thread.
  static int Current() { return detail::t_nestingLevel; }

  // Raises the level to `level` (when higher) for the scope's life, failing
  // with QSLException "The evaluation is nested too deeply ..." beyond the
  // limit.
  class Scope {
  public:
    explicit Scope(int level) : m_saved(detail::t_nestingLevel) {
      if (level > kLimit) ThrowTooDeep();
      if (level > detail::t_nestingLevel) detail::t_nestingLevel = level;
    }
    ~Scope() { detail::t_nestingLevel = m_saved; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    int m_saved;
  };

  // Adds `levels` to the current level for the scope's life.
  class Add {
  public:
    explicit Add(int levels) : m_scope(Current() + levels) {}

  private:
    Scope m_scope;
  };

  [[noreturn]] static void ThrowTooDeep();
};

}  // namespace qsl

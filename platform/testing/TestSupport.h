#pragma once

// The reset hooks that put process-wide state back to its start before each
// test, and the test seed.

#include <functional>

namespace platform::testing {

// Registers a function that puts some process-wide state back to its start
// (a hook, a cache, an override). Every registered function runs before each
// test, in registration order. Test files register theirs from a static
// initialiser: `static bool reg = (AddResetHook([]{ ... }), true);`
void AddResetHook(std::function<void()> hook);

// Runs every reset hook now (the test main does it before each test).
void RunResetHooks();

// The seed that the test main gives the random seed source before each test.
inline constexpr unsigned long long kTestSeed = 20261227ull;

}  // namespace platform::testing

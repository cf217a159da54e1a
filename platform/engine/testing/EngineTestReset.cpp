// Linked into every test program that uses the engine (as an object library,
// so this registration is never dropped by the linker): each test starts
// with a fresh engine.
#include "platform/engine/Engine.h"
#include "platform/testing/TestSupport.h"

namespace {

const bool kRegistered = (platform::testing::AddResetHook([] { platform::engine::Engine::Reset(); }), true);

}  // namespace

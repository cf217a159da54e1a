// Linked into every test program that uses the base library (as an object
// library, so this registration is never dropped by the linker): each test
// starts as a fresh process would.
#include "baselib/EventManager.h"
#include "baselib/Manager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "platform/testing/TestSupport.h"

namespace {
const bool kRegistered = (platform::testing::AddResetHook([] {
                            UniqueIDManager::ResetStatics();
                            Manager::ResetOnLoad();
                            TimeManager::ResetStatics();
                            EventManager::ResetOnLoad();
                          }),
                          true);
}  // namespace

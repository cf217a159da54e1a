// Linked into every test program that uses the content loader: each test
// starts without a loader, with its counters at 0 and an empty image
// registry.
#include "content/loader/DataFiles.h"
#include "content/loader/DataLoader.h"
#include "platform/testing/TestSupport.h"

namespace {

const bool kRegistered = (platform::testing::AddResetHook([] {
                            DataFiles::ResetStatics();
                            DataLoader::Init();
                          }),
                          true);

}  // namespace

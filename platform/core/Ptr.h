#pragma once

// Ptr<T>: the shared pointer that holds records; a null Ptr means absent.

#include <memory>

namespace platform {

// Records are reference types: held by Ptr<T>, a null Ptr means "absent".
// Every library names the alias through `using platform::Ptr;`, so headers of
// several libraries can be included together.
template <class T>
using Ptr = std::shared_ptr<T>;

}  // namespace platform

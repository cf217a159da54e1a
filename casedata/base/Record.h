#pragma once

#include <memory>

#include "platform/core/Text.h"

// The shapes every case record shares: records are reference types held by
// Ptr<T>, texts that may be null are Str.
template <class T>
using Ptr = std::shared_ptr<T>;

using platform::Str;

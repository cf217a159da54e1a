#pragma once

// The shapes every case record shares: records are reference types held by
// Ptr<T>, texts that may be null are Str.

#include <memory>

#include "platform/core/Ptr.h"
#include "platform/core/Text.h"

using platform::Ptr;

using platform::Str;

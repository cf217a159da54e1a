#pragma once

// Shared pieces of the base library's tests: a fixture that resets the
// engine (and with it every object) after each test, and small persistent
// components.

#include <gtest/gtest.h>

#include <string>

#include "baselib/Manager.h"
#include "baselib/UniqueID.h"
#include "platform/engine/Engine.h"

namespace basetest {

class BaseLibTest : public ::testing::Test {
protected:
  void TearDown() override { platform::engine::Engine::Reset(); }
};

// Persistent components of a hospital-like scene.
class Bed : public UniqueID {};
class Frame : public UniqueID {};

}  // namespace basetest

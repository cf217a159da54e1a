#pragma once

// ClickableState: whether a tappable object answers taps normally or shows
// itself broken.

#include <string>

// The state of a tappable object. The number doubles as the icon index its
// icon set shows, so the values are fixed.
enum class ClickableState { Enabled = 0, Disabled = 3 };

// Registers the name table of ClickableState once per process.
void EnsureClickableStateRegistered();

// The registered name of a state ("Enabled", "Disabled"); another value
// reads as its number.
std::string ClickableStateName(ClickableState state);

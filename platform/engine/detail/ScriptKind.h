#pragma once

#include "platform/engine/ScriptBehaviour.h"

namespace platform::engine::detail {

// The component as a script behaviour, or null: the kind its attachment
// noted, which answers as dynamic_cast<ScriptBehaviour*> does for every
// attached component (a component not attached yet reads as no script).
inline ScriptBehaviour* AsScript(Component& component) {
  return component.IsScriptBehaviour() ? static_cast<ScriptBehaviour*>(&component) : nullptr;
}

}  // namespace platform::engine::detail

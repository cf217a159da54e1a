/*
 * Calls each process-wide service's own reset, one after another, and keeps no state itself; a
 * service whose state must not outlive a run needs its call here.
 */
#include "platform/engine/detail/Services.h"

#include "platform/engine/ContentAssets.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Signals.h"
#include "platform/engine/detail/TweenPhase.h"

namespace platform::engine::detail {

void ResetServices() {
  Platform::ResetOverrides();
  Screen::Reset();
  QualitySettings::Reset();
  ContentAssets::Reset();
  Resources::Reset();
  detail::ResetTweens();
  Signals::Reset();
}

}  // namespace platform::engine::detail

#pragma once

// The reset of the engine's process-wide services to their start.

namespace platform::engine::detail {

// Puts the engine's process-wide services (platform answers, screen and
// quality settings, downloadable content, asset housekeeping) back to their
// start. Engine::Reset calls it.
void ResetServices();

}  // namespace platform::engine::detail

#pragma once

// SocialSdk: the social network's SDK, its initialisation, app activation and
// event-logging switches.

#include <functional>

namespace platform::sdk {

// The social network's SDK. The stand-in appends each call as one JSON line
// to "social.jsonl" in the persistent data folder ({"call":"ActivateApp"},
// {"call":"SetAutoLogAppEventsEnabled","value":false}, ...). Initialising
// completes at the next frame boundary, as the real SDK answers later.
class SocialSdk {
public:
  static bool IsInitialized();
  // Starts the initialisation; at the next frame it is initialised ("Init"
  // is written) and the callback runs. Calls while one runs join it.
  static void Init(std::function<void()> onInitComplete);
  // Reports an app activation.
  static void ActivateApp();
  static void SetAutoLogAppEventsEnabled(bool on);
  static void SetAdvertiserIDCollectionEnabled(bool on);
  static bool AutoLogAppEventsEnabled();
  static bool AdvertiserIDCollectionEnabled();
  // Back to uninitialised with both switches on (tests).
  static void Reset();
};

}  // namespace platform::sdk

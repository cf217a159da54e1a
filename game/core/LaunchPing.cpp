/*
 * Reports the launch and build facts to the SDKs when the two components start.
 * Parlo_LogAppLaunches runs a coroutine that waits for an event system and then reaches Setup, at
 * once or through the SDK's init callback; NimbrelSetup does its work directly in Start.
 */
#include "game/core/LaunchPing.h"

#include "platform/core/Log.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Platform.h"
#include "platform/engine/YieldInstruction.h"
#include "platform/sdk/CrashReporting.h"
#include "platform/sdk/SocialSdk.h"

using platform::sdk::SocialSdk;

void Parlo_LogAppLaunches::Start() { StartCoroutine(Run()); }

platform::engine::Routine Parlo_LogAppLaunches::Run() {
  while (platform::engine::EventSystem::Current() == nullptr) co_yield platform::engine::WaitForSeconds(1.0);
  if (SocialSdk::IsInitialized()) {
    Setup();
  } else {
    // The callback may run later, so it holds a handle instead of this and calls Setup only when
    // the handle still gives an object.
    const platform::engine::Handle<Parlo_LogAppLaunches> self(this);
    SocialSdk::Init([self] {
      if (Parlo_LogAppLaunches* ping = self.Get()) ping->Setup();
    });
  }
}

void Parlo_LogAppLaunches::Setup() {
  platform::Log::Info("Social SDK: reporting the app launch");
  SocialSdk::ActivateApp();
  SocialSdk::SetAutoLogAppEventsEnabled(false);
  SocialSdk::SetAdvertiserIDCollectionEnabled(false);
}

void NimbrelSetup::Start() {
  using platform::engine::Platform;
  platform::sdk::CrashReporting::SetUserMetadata("DebugBuild", Platform::IsDebugBuild() ? "True" : "False");
  platform::sdk::CrashReporting::SetUserMetadata("Editor", Platform::IsEditor() ? "True" : "False");
  // The build facts are set before this exit, so they are attached with or without the test
  // report.
  if (!generateTestReport) return;
  platform::Log::Info("Log Before TextException");
  platform::Log::Error("Error Log before Test Exception");
  platform::sdk::CrashReporting::LogException("Testing Nimbrel reports");
}

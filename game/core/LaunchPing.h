#pragma once

// The start-up reports to the SDKs: the app launch to the social network,
// build facts to crash reports.

#include "platform/engine/Routine.h"
#include "platform/engine/ScriptBehaviour.h"

// Reports each app launch to the social network's SDK as an app activation,
// with its automatic app-event logging and advertiser-id collection off.
// It waits (one second of engine time at a time) until the scene has a
// user-interface event system.
class Parlo_LogAppLaunches : public platform::engine::ScriptBehaviour {
public:
  // Logs a line, reports the activation, then switches both off.
  void Setup();

protected:
  void Start() override;

private:
  platform::engine::Routine Run();
};

// Attaches two facts about the build to crash reports ("DebugBuild",
// "Editor": "True" or "False") and, when asked, produces a test report.
class NimbrelSetup : public platform::engine::ScriptBehaviour {
public:
  bool generateTestReport = false;

protected:
  void Start() override;
};

#pragma once

// Test support of the care library: a reset to a fresh start, a scene with
// the identity registry, patients and bus events of action state changes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <optional>
#include <string>

#include "baselib/EventManager.h"
#include "baselib/UniqueIDManager.h"
#include "casedata/records/ActionData.h"
#include "characters/NPCAction.h"
#include "game/core/BudgetService.h"
#include "game/core/DoctorService.h"
#include "game/core/GameEvents.h"
#include "hospital/KOVANT_NPC.h"
#include "hospital/PatientController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Platform.h"
#include "platform/testing/TestSupport.h"

namespace caretest {

// One announced budget change: (reason, amount, new budget).
struct BudgetChange {
  std::string reason;
  std::int32_t amount;
  std::int32_t budget;
  bool operator==(const BudgetChange&) const = default;
  friend void PrintTo(const BudgetChange& c, std::ostream* os) {
    *os << "(" << c.reason << ", " << c.amount << ", " << c.budget << ")";
  }
};


// Every test starts as a fresh process would: no registered budget or
// doctor service (the engine's reset runs no destruction hooks, so a
// manager of the previous test would stay registered) and the build's own
// answer to the debug question.
inline const bool kCareResetRegistered = (platform::testing::AddResetHook([] {
                                            BudgetService::Reset();
                                            DoctorService::Reset();
                                            platform::engine::Platform::SetDebugBuildOverride(std::nullopt);
                                          }),
                                          true);

// A job that runs until cancelled; it counts the cancels and ignores them.
class LongJob : public NPCAction {
public:
  int cancels = 0;
  std::string ToString() const override { return "LongJob"; }
  void OnCancel() override { ++cancels; }
};

// A game character that asks for no work: a colleague doctor as the
// registry sees it.
class Colleague : public KOVANT_NPC {
public:
  void DoSomething() override {}
};

class CareScene : public ::testing::Test {
protected:
  void SetUp() override { UniqueIDManager::Instance(); }
  void TearDown() override { platform::engine::Engine::Reset(); }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) platform::engine::Engine::Step(1.0 / 60.0);
  }

  // A component of class T on a new root object name.
  template <class T>
  static T* Make(const std::string& name) {
    return platform::engine::GameObject::Create(name)->AddComponent<T>();
  }

  // Destroys the object of component c and runs the frame that ends it.
  static void DestroyObjectOf(platform::engine::Component* c) {
    platform::engine::Object::Destroy(c->GetGameObject());
    Frames(1);
  }

  // An action of catalogue id, with a run-time id, in state.
  static Ptr<ActionData> Action(const std::string& id, const std::string& runtimeID, ActionStates state) {
    auto action = std::make_shared<ActionData>();
    action->SetID(id);
    action->SetRuntimeID(runtimeID);
    action->SetState(state);
    return action;
  }

  // Raises PatientActionStateChanged for the patient and the action as it
  // now stands.
  static void Raise(PatientController* patient, const Ptr<ActionData>& action) {
    auto e = std::make_shared<Brindlewood::KOVANT::Events::KovantEvents::PatientActionStateChanged>();
    e->Patient = patient;
    e->Action = action;
    EventManager::Raise(e);
  }
  // Sets the action's state and raises the change.
  static void Change(PatientController* patient, const Ptr<ActionData>& action, ActionStates state) {
    action->SetState(state);
    Raise(patient, action);
  }
};

}  // namespace caretest

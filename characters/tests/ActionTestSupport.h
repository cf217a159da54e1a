#pragma once

// Actions that record what happens to them, a job handing out a list, and
// an NPC that takes its work from a queue.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "baselib/UniqueIDManager.h"
#include "characters/JSM.h"
#include "characters/MoveTarget.h"
#include "characters/NPC.h"
#include "characters/NPCAction.h"
#include "characters/testing/MoveContent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

namespace chartest {

// Shared record of hook calls, in order ("start a", "update a" ...).
using Calls = std::shared_ptr<std::vector<std::string>>;

// An action that ends where it is told to.
class Probe : public NPCAction {
public:
  enum class Ends { Never, OnStart, OnUpdate, AbortOnStart, AbortOnUpdate, OnCancel };
  Probe() = default;
  Probe(std::string name, Ends ends, Calls calls) : name(std::move(name)), ends(ends), calls(std::move(calls)) {}

  std::string name;
  Ends ends = Ends::Never;
  Calls calls;

  void OnStart() override {
    Note("start");
    if (ends == Ends::OnStart) Finish();
    if (ends == Ends::AbortOnStart) Abort();
  }
  void OnUpdate() override {
    Note("update");
    if (ends == Ends::OnUpdate) Finish();
    if (ends == Ends::AbortOnUpdate) Abort();
  }
  void OnCancel() override {
    Note("cancel");
    if (ends == Ends::OnCancel) Finish();
  }
  void OnAbort() override { Note("abort"); }
  void OnFinish() override { Note("finish"); }

private:
  void Note(const std::string& what) {
    if (calls) calls->push_back(what + " " + name);
  }
};

// A job that hands out its list in order, then ends.
class ListJob : public Job {
public:
  std::deque<Ptr<NPCAction>> queue;
  // Calls of OnGetNext.
  int asked = 0;
  Ptr<NPCAction> OnGetNext() override {
    ++asked;
    if (queue.empty()) return FINISH;
    Ptr<NPCAction> next = queue.front();
    queue.pop_front();
    return next;
  }
};

// A job over a machine, which the test fills.
class MachineJob : public Job {
public:
  JSM machine;
  Ptr<NPCAction> OnGetNext() override { return machine.GetNext(*this); }
  void OnCancel() override {
    Job::OnCancel();
    machine.Cancel();
  }
};

// An NPC that takes the next queued action whenever it has none.
class QueueNPC : public NPC {
public:
  std::deque<Ptr<NPCAction>> work;
  int doSomething = 0;
  void DoSomething() override {
    ++doSomething;
    if (work.empty()) return;
    SetCurrentAction(work.front());
    work.pop_front();
  }
};

// A walking NPC made through the identity registry, so each has its own ids.
inline WalkerNPC* MakeWalker(const platform::engine::Vector3& at) {
  return UniqueIDManager::Instance()
      ->Instantiate(kWalkerKey, at, platform::engine::Quaternion::Identity(), nullptr)
      ->GetComponent<WalkerNPC>();
}

// A move target with the id name at a point.
inline MoveTarget* MakePlace(const std::string& name, const platform::engine::Vector3& at) {
  platform::engine::GameObject* go = platform::engine::GameObject::Create(name);
  go->GetTransform()->SetPosition(at);
  auto* target = go->AddComponent<MoveTarget>();
  target->ID = name;
  return target;
}

}  // namespace chartest

/*
 * Plays a fixed scene on a small level and prints a time-stamped line whenever something changes.
 * The level's JSON names an OBJ file, from which the navigation mesh is built, and lists the
 * targets; walkers are then instantiated and given their jobs before the frame loop starts. Output
 * comes from two sources that share one frame counter: callbacks, which print during an engine
 * step, and comparisons with the previous frame's texts, which print after it. A level that cannot
 * be used ends the run with 1 before any walker is created.
 */
#include "characters/WalkCourse.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "baselib/EventManager.h"
#include "baselib/TimeManager.h"
#include "baselib/UniqueIDManager.h"
#include "characters/CharacterRandom.h"
#include "characters/Move.h"
#include "characters/StockJobs.h"
#include "characters/testing/MoveContent.h"
#include "platform/core/Exception.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshData.h"

namespace characters {

namespace {

using chartest::kWalkerKey;
using chartest::WalkerNPC;

using platform::engine::GameObject;
using platform::engine::Quaternion;
using platform::engine::Vector3;

constexpr double kFrame = 1.0 / 60.0;
// 60 frames for each of 60 seconds, so 3600 steps of kFrame.
constexpr int kFrames = 60 * 60;

std::string ReadFile(const std::string& path) {
  std::string text;
  // ReadWholeFile answers true on failure. The exception leaves out the path because the callers
  // put the file name in front of the message.
  if (platform::ReadWholeFile(path, text)) throw platform::Exception(std::string("cannot be read"));
  return text;
}

// Frame 90 gives 90 / 60 = 1.50, padded to six characters: "[  1.50 s] ".
std::string Seconds(int frame) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%6.2f", frame * kFrame);
  return std::string("[") + buffer + " s] ";
}

std::string NameOf(const GameObject* go) { return go != nullptr ? go->Name() : std::string("nobody"); }

// The order of the tests decides the text: a blocked target reads as blocked even if it also has
// an occupant, and an occupant hides a lock.
std::string PlaceState(const MoveTarget& t) {
  if (t.Blocked()) return "blocked";
  if (MoveTargetLocker* l = t.Occupant_ ? t.Occupant_->Get() : nullptr) return "occupied by " + l->Name();
  if (MoveTargetLocker* l = t.LockedBy()) return "locked by " + l->Name();
  return "free";
}

// "ChainJob > WaitAction": the running action and its running sub-actions.
std::string Doing(const Ptr<NPCAction>& action) {
  if (!action) return "nothing";
  std::string text = action->TypeName();
  // A finished action is shown with its final state instead of its sub-actions.
  if (action->Finished()) return text + " " + NPCActionStatesName(action->State());
  const auto* job = dynamic_cast<const Job*>(action.get());
  // The walk down ends at an action that is not a job, where the cast gives null, or at a job
  // without a current sub-action.
  while (job != nullptr && job->SubAction) {
    text += " > " + job->SubAction->TypeName();
    job = dynamic_cast<const Job*>(job->SubAction.get());
  }
  return text;
}

// The aborted sub-actions of a job tree, innermost last.
void AbortedIn(const Ptr<NPCAction>& action, std::vector<Ptr<NPCAction>>& out) {
  // The cast gives null for a null action as well as for a plain one, which ends the recursion.
  // Only each job's latest previous action is looked at, so the caller has to ask every frame.
  const auto* job = dynamic_cast<const Job*>(action.get());
  if (job == nullptr) return;
  if (job->PreviousAction && job->PreviousAction->State() == NPCActionStates::Aborted)
    out.push_back(job->PreviousAction);
  AbortedIn(job->SubAction, out);
}

// Everybody may walk to the exit at once: no lock, no occupation.
Ptr<NPCAction> ToExit(MoveTarget* exit) {
  auto options = std::make_shared<MoveOptions>();
  options->lock_target = false;
  options->occupy_target = false;
  return std::make_shared<MoveAction>(exit, options);
}
// Each walker needs a chain of its own, since ChainJob moves the actions out of its queue as it
// runs.
Ptr<NPCAction> Leave(MoveTarget* exit) { return std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{ToExit(exit)}); }

}  // namespace

int RunWalkCourse(const std::string& contentFolder, std::ostream& out, std::ostream& err) {
  const std::string targetsFile = "Walk/WalkTargets.json";
  nlohmann::json level;
  platform::nav::NavGeometry geometry;
  std::string levelFile;
  try {
    level = nlohmann::json::parse(ReadFile(contentFolder + "/" + targetsFile));
    levelFile = level.at("level").get<std::string>();
  } catch (const std::exception& e) {
    err << targetsFile << ": " << e.what() << "\n";
    return 1;
  }
  try {
    geometry = platform::nav::NavGeometry::ReadObj(ReadFile(contentFolder + "/" + levelFile), levelFile);
  } catch (const platform::Exception& e) {
    err << levelFile << ": " << e.MessageText() << "\n";
    return 1;
  }
  platform::nav::NavMesh::SetActive(platform::nav::NavMeshData::Build(geometry, {}));

  // The engine log is kept apart: the course prints what happens.
  platform::LogCapture quiet;
  // Seeded before the first job or walker exists, so draws from this generator begin at the same
  // point in every run.
  characters::Random().Seed(20261227ull);
  UniqueIDManager::Instance();
  chartest::RegisterMoveContent();
  GameObject::Create("Clock")->AddComponent<TimeManager>();

  std::map<std::string, MoveTarget*> places;
  std::vector<MoveTarget*> order;
  std::vector<MoveTarget*> blocked;
  int frame = 0;
  // Reads the loop's counter by reference, so callbacks fired inside an engine step get the time
  // of that step.
  auto print = [&](const std::string& text) { out << Seconds(frame) << text << "\n"; };
  try {
    for (const auto& t : level.at("targets")) {
      const std::string name = t.at("name").get<std::string>();
      // Absent means free; anything but true or false is a fault of the file.
      const auto mark = t.find("blocked");
      // A null, a number or a string is refused here; "blocked": 1 is an error and does not count
      // as true.
      if (mark != t.end() && !mark->is_boolean()) {
        err << targetsFile << ": target \"" << name << "\": \"blocked\" is not true or false\n";
        return 1;
      }
      const bool isBlocked = mark != t.end() && mark->get<bool>();
      GameObject* go = GameObject::Create(name);
      go->GetTransform()->SetPosition({t.at("x").get<float>(), 0.0f, t.at("z").get<float>()});
      // The pair holds x and z of the direction to look in. With y fixed at 0 the target only
      // turns about the vertical axis.
      const auto& facing = t.at("facing");
      go->GetTransform()->SetRotation(
          Quaternion::LookRotation({facing.at(0).get<float>(), 0.0f, facing.at(1).get<float>()}));
      auto* target = go->AddComponent<MoveTarget>();
      target->ID = name;
      target->Target = go->GetTransform();
      // Setting Begin is what makes IdleJob take its begin, wait, end path; without it the job
      // turns, animates and waits. IdleJob looks at this when it starts, so the functions must be
      // in place by then. Both only print and hand back an action that does nothing.
      if (t.value("use", false)) {
        target->Begin = [target, &print] {
          print(NameOf(target->Occupant()) + " begins at " + target->ID);
          return std::make_shared<NopAction>();
        };
        target->End = [target, &print] {
          print(NameOf(target->Occupant()) + " ends at " + target->ID);
          return std::make_shared<NopAction>();
        };
      }
      if (isBlocked) blocked.push_back(target);
      places[name] = target;
      // Keeps the file's order for printing, which the map, sorted by name, would lose.
      order.push_back(target);
    }
  } catch (const std::exception& e) {
    err << targetsFile << ": " << e.what() << "\n";
    return 1;
  }
  // Checked up front because the lookups below use operator[], which would quietly insert a null
  // target for a missing name.
  for (const char* needed : {"Seat 1", "Seat 2", "Seat 3", "Treatment 1", "Treatment 2", "Exit"}) {
    if (!places.contains(needed)) {
      err << targetsFile << ": no target \"" << needed << "\"\n";
      return 1;
    }
  }
  // Gives the new targets one engine step before Block is called on them. The counter is still 0,
  // so this step is not part of the printed minute.
  platform::engine::Engine::Step(kFrame);
  for (MoveTarget* target : blocked) target->Block();

  struct Person {
    const char* name;
    Vector3 at;
  };
  // The order matters: the jobs below are handed out by index, 0 for the first entry to 4 for the
  // last.
  const Person people[] = {{"Anna", {1.0f, 0.0f, 1.0f}},
                           {"Ben", {3.0f, 0.0f, 1.0f}},
                           {"Clara", {5.0f, 0.0f, 1.0f}},
                           {"David", {7.0f, 0.0f, 1.0f}},
                           {"Emma", {9.0f, 0.0f, 1.0f}}};
  std::vector<WalkerNPC*> npcs;
  for (const Person& p : people) {
    GameObject* go = UniqueIDManager::Instance()->Instantiate(kWalkerKey, p.at, Quaternion::Identity(), nullptr);
    go->SetName(p.name);
    npcs.push_back(go->GetComponent<WalkerNPC>());
  }
  MoveTarget* exit = places["Exit"];
  auto anna = std::make_shared<IdleJob>(places["Seat 1"], "", 6);
  // Makes the walk lock the seat on the way; the other idle jobs keep the default and walk without
  // a lock. IdleJob reads the flag when it starts, so setting it after construction is early
  // enough.
  anna->BlockMoveTarget = true;
  npcs[0]->work = {anna, Leave(exit)};
  auto sit = std::make_shared<MoveAction>(places["Seat 2"], true);
  // A chain does not tidy up after itself as IdleJob does, so giving up the seat is a step of its
  // own before the walk to the exit.
  npcs[1]->work = {std::make_shared<ChainJob>(std::vector<Ptr<NPCAction>>{
      sit, std::make_shared<WaitAction>(4), std::make_shared<ReleaseMTAction>(),
      ToExit(exit)})};
  npcs[2]->work = {std::make_shared<IdleJob>(places["Treatment 1"], "Treat", 5), Leave(exit)};
  npcs[3]->work = {std::make_shared<IdleJob>(places["Treatment 2"], "Treat", 5), Leave(exit)};
  // No exit walk is queued here; it is handed over with the cancel in the loop.
  npcs[4]->work = {std::make_shared<IdleJob>(places["Seat 3"], "", 30)};
  for (WalkerNPC* npc : npcs) npc->StateMaschineRunning = true;

  BWKDelegate arrivals([&](BWKEventArgs& e) {
    const auto& r = dynamic_cast<const MoveTargetReached&>(e);
    const Move* m = r.Move.Get();
    const MoveTarget* t = r.MoveTarget.Get();
    std::string text = (m != nullptr ? m->Name() : std::string("?")) + " arrives at " + (t != nullptr ? t->ID : "?");
    const GameObject* occupant = t != nullptr ? t->Occupant() : nullptr;
    // Arriving at a free target or one's own adds nothing. The ending is worked out from the
    // occupant alone; the aborted action itself is reported by the loop below.
    if (m != nullptr && occupant != nullptr && occupant != m->GetGameObject()) {
      text += ", which is " + std::string(t->Blocked() ? "blocked" : "taken by " + occupant->Name()) + ": the walk aborts";
    }
    print(text);
  });
  EventManager::AddListener<MoveTargetReached>(arrivals);

  // A key not seen before reads as empty text, which PlaceState never returns, so the first frame
  // prints every target's state once.
  std::map<const MoveTarget*, std::string> placeWas;
  std::map<const WalkerNPC*, std::string> doingWas;
  // The aborted actions already printed. The map holds each of them, so its
  // address cannot be reused by a new action that would then pass for seen.
  std::map<const NPCAction*, Ptr<NPCAction>> abortSeen;
  for (frame = 1; frame <= kFrames; ++frame) {
    // Frame 900, stamped 15.00 s. How the idle job winds down depends on its state: after a begin
    // it goes on with the target's end, while on the walk it goes straight to the release.
    if (frame == 15 * 60) {
      print("Emma is called away: her idle job is cancelled");
      npcs[4]->SetJobAndCancelCurrent(Leave(exit));
    }
    platform::engine::Engine::Step(kFrame);
    // Sampled after the step, so a state that comes and goes within one step leaves no line.
    for (const MoveTarget* t : order) {
      const std::string now = PlaceState(*t);
      if (placeWas[t] != now) print(t->ID + ": " + now);
      placeWas[t] = now;
    }
    for (const WalkerNPC* npc : npcs) {
      const std::string now = Doing(npc->CurrentAction());
      if (doingWas[npc] != now) print(npc->Name() + ": " + now);
      doingWas[npc] = now;
      std::vector<Ptr<NPCAction>> aborted;
      AbortedIn(npc->CurrentAction(), aborted);
      for (const Ptr<NPCAction>& a : aborted) {
        // An aborted action can stay its job's previous action for many frames; emplace succeeds
        // only the first time it is met.
        if (!abortSeen.emplace(a.get(), a).second) continue;
        print(npc->Name() + ": " + a->TypeName() + " aborted (" + a->ToString() + ")");
      }
    }
  }
  frame = kFrames;
  // The listener refers to locals of this function, so it is removed before they go.
  EventManager::RemoveListener<MoveTargetReached>(arrivals);
  for (const WalkerNPC* npc : npcs) {
    const Vector3 p = npc->GetTransform()->Position();
    char buffer[64];
    // Adding 0.0f turns a negative zero into a plain one: -0.04 becomes -0.4, rounds to -0, and
    // prints as 0.0 rather than -0.0.
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f)", std::round(p.x * 10.0f) / 10.0f + 0.0f,
                  std::round(p.z * 10.0f) / 10.0f + 0.0f);
    print(npc->Name() + " stands at " + buffer + ", " + Doing(npc->CurrentAction()));
  }
  return 0;
}

}  // namespace characters

#pragma once

// CrowdManager: fills the hospital with visitors, a first batch when the
// level runs and then one more at a fixed interval.

#include <string>
#include <vector>

#include "baselib/Manager.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

class CrowdMember;
class ModelDefintion;

// The visitor crowd. When it starts, it starts the periodic spawns (one
// spawn every TimeBetweenSpawns seconds of engine time), waits while the
// active scene is the start scene, then starts InitialSpawnAmount spawns at
// once. A spawn passes its test while the list holds at most MaxCrowdNumber
// visitors and autoSpawn is set; only visitors already added count, so the
// crowd grows to MaxCrowdNumber + 1, and the initial spawns, which all test
// before any of their visitors is added, make InitialSpawnAmount visitors
// whatever the limit.
//
// A visitor is made from CrowdMember::kTemplate at a random spawn position,
// dressed in a random patient model of the ModelManager, gets the idle tag
// of its model's gender and joins the list. Without a patient model, a
// spawn position or a visitor in the template no visitor is made and an
// error says why.
//
// Saved: the base record and the array "Member" (one entry per living
// visitor, holding its id). The list exists from the manager's creation, so
// a load before its first frame is kept.
class CrowdManager : public Manager {
public:
  static constexpr const char* kStartScene = "StartScene";
  static constexpr const char* kFemaleTarget = "FemaleCrowdMemberTarget";
  static constexpr const char* kMaleTarget = "MaleCrowdMemberTarget";
  // The array of the saved record.
  static constexpr const char* kMemberArray = "Member";
  // The error of a spawn while the model manager offers no patient model.
  static constexpr const char* kNoModelError =
      "The crowd has no patient model to dress a visitor in (ModelManager PatientModels is empty): no visitor is made";

  // Periodic and initial spawns happen only while set.
  bool autoSpawn = true;
  // Where visitors appear.
  std::vector<platform::engine::Handle<platform::engine::Transform>> SpawnPositions;
  // The visitors made (or loaded) so far.
  std::vector<platform::engine::Handle<::CrowdMember>> CrowdMember;
  // Seconds of engine time between periodic spawns.
  float TimeBetweenSpawns = 60.0f;
  // The limit of the spawn test (the crowd reaches one more).
  int MaxCrowdNumber = 10;
  // Visitors started at once when the level runs.
  int InitialSpawnAmount = 5;

  // One spawn test and, when it passes, one visitor; ends when the visitor
  // is in the list (or its making failed).
  platform::engine::Routine SpawnCrowdMember();
  // Starts making one visitor as a routine of its own, without the test.
  void CreateCrowdMember();

  Ptr<SaveGameData> Save() override;
  // The base record, then every "Member" entry whose id names a visitor
  // joins the list (other ids add nothing).
  void Load(const Ptr<LoadGameData>& data) override;

protected:
  void Start() override;

private:
  platform::engine::Routine CrowdStart();
  platform::engine::Routine PeriodicSpawns();
  platform::engine::Routine CreateCrowdMemeber();
};

#pragma once

// A small hospital scene made in code for the tests of rooms, bed spots,
// beds and patients: a treatment room (or a room of any class) with bed
// spots below it, beds made from the shipped bed template, and helpers to
// link, place and occupy them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/UniqueIDManager.h"
#include "baselib/XmlData.h"
#include "characters/MoveTarget.h"
#include "characters/testing/MoveContent.h"
#include "game/core/GlobalVariables.h"
#include "game/core/HospitalDirectory.h"
#include "game/core/ScriptHospital.h"
#include "hospital/Bed.h"
#include "hospital/BedParking.h"
#include "hospital/BedTypes.h"
#include "hospital/Exit.h"
#include "hospital/NurseManager.h"
#include "hospital/PorterTypes.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/tests/FixtureTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshData.h"
#include "platform/core/Paths.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestSupport.h"

namespace hosptest {

// The keys of a saved-state node's children, in order.
inline std::vector<std::string> Keys(const Ptr<XmlData>& node) {
  std::vector<std::string> keys;
  if (node)
    for (const auto& [key, child] : node->Sub) keys.push_back(key);
  return keys;
}

// A ward pool that keeps the jobs it is given and answers the nurses a test
// binds.
class WardPool : public INurseManagerLogic {
public:
  std::vector<Ptr<NPCAction>> jobs;
  std::vector<Staff*> nurses;
  void AddJob(Ptr<NPCAction> job) override { jobs.push_back(std::move(job)); }
  std::vector<Staff*> AssignedNurses() const override { return nurses; }
};

class HospitalScene : public FurnitureFixture {
protected:
  void SetUp() override {
    FurnitureFixture::SetUp();
    RegisterBedTypes();
    RegisterBedContent();
    pool = MakeWardPool();
  }
  void TearDown() override {
    if (m_saves) {
      UniqueIDManager::pathToLoad.reset();
      platform::Paths::ResetOverrides();
      m_saves.reset();
    }
    FurnitureFixture::TearDown();
    Hospital::Directory::Reset();
    // The engine's reset runs no end callbacks: the script views of the
    // scene's registry and spawner would stay registered.
    ScriptPatientsSlot::Reset();
    ScriptSpawnerSlot::Reset();
    ScriptRoomsSlot::Reset();
    // The bed chooser's context is made on first use.
    GlobalVariables::Reset();
  }

  // Save games of this test go to a temporary folder of its own (named
  // after the test's kind); TearDown forgets it and any path to load.
  void UseTempSaveFolder(const std::string& name) {
    m_saves.emplace(name);
    platform::Paths::SetApplicationDataFolder(m_saves->Path());
  }

  // Runs the save game's load of UniqueIDManager::pathToLoad frame by frame
  // (it waits for ids it misses); answers whether it ended within 600 frames.
  static bool RunSaveGameLoad() {
    UniqueIDManager* ids = UniqueIDManager::Instance();
    auto load = ids->StartCoroutine(ids->LoadSaveGame());
    for (int frame = 0; frame < 600 && load.IsRunning(); ++frame) Frames(1);
    return !load.IsRunning();
  }

  // Forgets the running game and readies a new build of the level to load
  // path into: the engine reset, the movement and bed content registered
  // again, the directory emptied and the ward pool made. The caller builds
  // the level and runs the load.
  static void ForgetTheGameToLoad(const std::string& path) {
    platform::testing::RunResetHooks();
    chartest::RegisterMoveContent();
    RegisterBedTypes();
    RegisterBedContent();
    Hospital::Directory::Reset();
    UniqueIDManager::pathToLoad = path;
    MakeWardPool();
  }

  // The scene's NurseManager holding a WardPool, on the object
  // "NurseManager" (treatment rooms check for it at start).
  static WardPool* MakeWardPool() {
    platform::engine::GameObject* go = platform::engine::GameObject::Create("NurseManager");
    auto* pool = go->AddComponent<WardPool>();
    go->AddComponent<NurseManager>()->NurseManagerLogic = pool;
    return pool;
  }

  // A room of class R on a root object name at position, with the given
  // tags. It starts with the next frame.
  template <class R = TreatmentRoom>
  static R* MakeRoom(const std::string& name, const std::vector<std::string>& tags = {},
                     const platform::engine::Vector3& position = {}) {
    platform::engine::GameObject* go = platform::engine::GameObject::Create(name);
    go->GetTransform()->SetPosition(position);
    R* room = go->AddComponent<R>();
    room->SetTags(tags);
    return room;
  }

  // The exit released patients leave by, at x on the x axis, tagged and
  // with its place, and the outside they are sent to, at -x.
  static Exit* MakeExitAndOutside(float x) {
    Exit* exit = MakeRoom<Exit>("Exit", {}, {x, 0.0f, 0.0f});
    exit->GetGameObject()->SetTag(Exit::kTag);
    exit->GetGameObject()->AddComponent<MoveTarget>()->Target = exit->GetTransform();
    platform::engine::GameObject* outside = platform::engine::GameObject::Create("ExternalRoom");
    outside->SetTag(Exit::kExternalRoomTag);
    outside->GetTransform()->SetPosition({-x, 0.0f, 0.0f});
    outside->AddComponent<MoveTarget>()->Target = outside->GetTransform();
    return exit;
  }

  // A bed spot bedName below room (none: a root), offset along x from the
  // room, with its MoveTarget (aimed at itself), a TurnPos child at the
  // spot facing +z and a BackUpPos child 1.5 behind. Set firstBed to make
  // the spot's own bed at its start in a new game. It starts with the next
  // frame.
  static BedParking* MakeSpot(Room* room, const std::string& bedName, float x = 0.0f, bool firstBed = false,
                              bool hasMonitor = false) {
    using platform::engine::GameObject;
    GameObject* go = GameObject::Create("BedParking_" + bedName, room != nullptr ? room->GetTransform() : nullptr);
    go->GetTransform()->SetLocalPosition({x, 0.0f, 0.0f});
    go->AddComponent<MoveTarget>()->Target = go->GetTransform();
    GameObject* turn = GameObject::Create("TurnPos", go->GetTransform());
    GameObject* backUp = GameObject::Create("BackUpPos", go->GetTransform());
    backUp->GetTransform()->SetLocalPosition({0.0f, 0.0f, -1.5f});
    auto* spot = go->AddComponent<BedParking>();
    spot->BedName = bedName;
    spot->TurnPos = turn;
    spot->BackUpPos = backUp;
    spot->StopBackupDistance = 0.2f;
    spot->AllignDistance = 0.3f;
    spot->HasMonitor = hasMonitor;
    spot->InitializeBedOnStart = firstBed;
    return spot;
  }

  // A bed made from "Prefabs/Bed" through the identity registry, named
  // name, below parent (none: a root) at position. It starts with the next
  // frame.
  static Bed* MakeBed(const std::string& name, platform::engine::Transform* parent = nullptr,
                      const platform::engine::Vector3& position = {}) {
    platform::engine::GameObject* go = UniqueIDManager::Instance()->Instantiate(
        BedParking::kBedTemplate, position, platform::engine::Quaternion::Identity(), parent);
    go->SetName(name);
    return go->GetComponent<Bed>();
  }

  // A bed named after the spot's BedName, below the spot's room, at the
  // spot, with the spot as its RoomTarget and linked to it (the spot is
  // Ready). Call it after the spot has started (Room is found at start).
  static Bed* PlaceBed(BedParking* spot) {
    Room* room = spot->Room.Get();
    Bed* bed = MakeBed(spot->BedName, room != nullptr ? room->GetTransform() : nullptr, spot->GetTransform()->Position());
    bed->RoomTarget = spot;
    spot->CurrentBed->Set(bed->CurrentBedParking.get());
    return bed;
  }

  // A room with one spot per name and, when withBeds, each spot's bed
  // placed; one frame runs, so all have started.
  struct Ward {
    TreatmentRoom* room = nullptr;
    std::vector<BedParking*> spots;
    std::vector<Bed*> beds;
  };
  static Ward MakeWard(const std::string& roomName, const std::vector<std::string>& bedNames, bool withBeds = true,
                       const std::vector<std::string>& tags = {}, const platform::engine::Vector3& position = {}) {
    Ward ward;
    ward.room = MakeRoom<TreatmentRoom>(roomName, tags, position);
    float x = 0.0f;
    for (const std::string& name : bedNames) {
      ward.spots.push_back(MakeSpot(ward.room, name, x));
      x += 2.0f;
    }
    Frames(1);
    if (withBeds) {
      for (BedParking* spot : ward.spots) ward.beds.push_back(PlaceBed(spot));
      Frames(1);
    }
    return ward;
  }

  // The ward pool of the scene, made at set-up.
  WardPool* pool = nullptr;

  // A flat navigation mesh of 40 by 40 m around the origin.
  static void Floor() {
    platform::nav::NavMesh::SetActive(platform::nav::NavMeshData::Rectangle(-20.0f, -20.0f, 20.0f, 20.0f, 0.0f));
  }

  // A built floor of 24 by 24 m around the origin with a tile cache, so
  // standing beds carve their boxes out of it as in a level. Built once.
  static void CarvedFloor() {
    static const std::shared_ptr<platform::nav::NavMeshData> floor = [] {
      platform::nav::NavGeometry geometry;
      geometry.AddBox({-12.0f, -0.2f, -12.0f}, {12.0f, 0.0f, 12.0f});
      return platform::nav::NavMeshData::Build(geometry, {});
    }();
    platform::nav::NavMesh::SetActive(floor);
  }

  // A porter from "Prefabs/Characters/Bed_Nurse" at position (the template
  // registered first). It starts with the next frame.
  static Porter* MakePorter(const platform::engine::Vector3& position = {}) {
    RegisterPorterContent();
    platform::engine::GameObject* go = UniqueIDManager::Instance()->Instantiate(
        kPorterTemplate, position, platform::engine::Quaternion::Identity(), nullptr);
    return go->GetComponent<Porter>();
  }

  // The object tagged "ExternalRoom" at position and the object "Stations"
  // with its MoveTarget at stations: where new beds come from and where
  // their porters leave.
  static void MakeBedSources(const platform::engine::Vector3& external, const platform::engine::Vector3& stations) {
    using platform::engine::GameObject;
    GameObject* go = GameObject::Create("ExternalRoom");
    go->SetTag(BedParking::kExternalRoomTag);
    go->GetTransform()->SetPosition(external);
    GameObject* exit = GameObject::Create(BedParking::kStationsName);
    exit->GetTransform()->SetPosition(stations);
    exit->AddComponent<MoveTarget>()->Target = exit->GetTransform();
  }

  // Occupies the place with a new mover named name (as a character standing
  // there would) and answers the mover.
  static Move* Occupy(MoveTarget* place, const std::string& name = "Occupant") {
    Move* mover = MakeMover(name);
    place->SetOccupant(mover->GetGameObject());
    return mover;
  }

private:
  std::optional<platform::testing::TempFolder> m_saves;
};

}  // namespace hosptest

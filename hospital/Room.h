#pragma once

// Room: the base of the areas of the hospital (waiting room, treatment
// rooms, the staff rest room...), on the root object of its area.

#include <string>
#include <vector>

#include "baselib/UniqueID.h"
#include "game/core/HospitalDirectory.h"
#include "hospital/RoomTypes.h"
#include "platform/engine/Handle.h"

namespace platform::engine {
class GameObject;
}

class KOVANT_NPC;
class PatientController;

// A room. Everything below its object belongs to it: bed spots and beds,
// seats and other fixtures. It says what kind of room it is, whether a
// patient may be moved into it, and places characters in it.
//
// Its object carries a BoxCollider on layer 2 ("Ignore Raycast"): the room
// adds one when the scene gave none, so taps go through the room's volume to
// what stands in it. Rooms save nothing beyond their identity.
class Room : public UniqueID, public Hospital::IRoomView {
public:
  // The layer of a room's object.
  static constexpr int kRoomLayer = 2;

  // The room's name: a localization key shown to the player; graph steps
  // find rooms by it. Set in the scene.
  std::string RoomName;
  // The object of every Fixture below the room, in hierarchy order; filled
  // by Initialize.
  std::vector<platform::engine::Handle<platform::engine::GameObject>> Fixtures;

  // The room's tags, set in the scene; the free-bed search accepts a bed
  // only when its room carries one of the tags asked for.
  std::vector<std::string> Tags() const override { return m_tags; }
  void SetTags(std::vector<std::string> tags) { m_tags = std::move(tags); }

  // A treatment room (the patient registry keys its assignments by it).
  bool IsTreatmentRoom() const override { return false; }

  // Collects the Fixtures, then the identity's initialization.
  void Initialize() override;

  // Places the character in the room; true when it was placed.
  virtual bool AddCharacter(KOVANT_NPC* character) = 0;
  virtual RoomTypes GetRoomType() = 0;
  // StaticStrings::CanAddPatient ("CanAddPatient") when the patient may be
  // moved into the room; otherwise the German refusal shown to the player.
  virtual std::string CanAddPatient(PatientController* patient) = 0;

protected:
  // The box collider and the layer, then the identity's creation.
  void Awake() override;

private:
  std::vector<std::string> m_tags;
};

#pragma once

// The scene content of an external examination room: the tagged room
// object with its places, its provider and the devices the provider drives,
// each device with its shipped animator controller. The level builds its
// external rooms through this.

#include <string>
#include <vector>

#include "platform/engine/Vector3.h"

class ExternalRoom;

namespace platform::engine {
class Transform;
}

// What a room is for; it decides the provider and the devices.
enum class ExternalRoomKind { CT, XRay, Lung, Endoscopy, Ergometer };

// The animator controllers of the devices, relative to the content folder.
inline constexpr const char* kCTScannerControllerAsset = "Characters/CTScanner.controller.json";
inline constexpr const char* kXRayControllerAsset = "Characters/XRay.controller.json";
inline constexpr const char* kLungcabinControllerAsset = "Characters/Lungcabin.controller.json";
inline constexpr const char* kErgometerControllerAsset = "Characters/Ergometer.controller.json";

struct ExternalRoomLayout {
  // The room object's name (the log and the errors name it).
  std::string name;
  ExternalRoomKind kind = ExternalRoomKind::CT;
  std::vector<std::string> actionIds;
  // The room's origin on the floor and the way its devices face from it.
  platform::engine::Vector3 at;
  platform::engine::Vector3 facing{0.0f, 0.0f, 1.0f};
};

// Makes the room object layout.name tagged "ExternalRoom" below parent
// (none: a root), with its ExternalRoom, the bed's place "BedPlace" (1.5 m
// to the left of the origin), the patient's place "PatientPlace" and, by
// kind:
// - CT: the CT_ActionProvider, the scanner "CT" 2 m ahead with its table
//   "CT_Table" and the lying place "CT_Laydown";
// - XRay: the XRay_ActionProvider (and the inert Röntgen_ActionProvider),
//   the device "XRay" 2 m ahead and the lying place "XRay_Laydown";
// - Lung: the Lung_ActionProvider, the cabin "SM_Lungcabin_low" 2 m ahead
//   with its seat "CabinSitPosition";
// - Endoscopy: the Öso_ActionProvider only (the colleague works at the bed);
// - Ergometer: the Ergo_ActionProvider, "SM_Ergometer_low" 2 m ahead and
//   its seat "PM_Ergometer_low" with the child "sitTarget".
// The patient's place faces the device. Answers the room.
ExternalRoom* BuildExternalRoom(const ExternalRoomLayout& layout, platform::engine::Transform* parent = nullptr);

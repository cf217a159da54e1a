// The room kinds' names and the registration of the room classes.
#include "hospital/RoomTypes.h"

#include <array>
#include <mutex>

#include "game/core/EnumNames.h"
#include "characters/CharactersTypes.h"
#include "hospital/AmbulanceBed.h"
#include "hospital/AmbulanceWaitingRoom.h"
#include "hospital/BedParking.h"
#include "hospital/ChillRoom.h"
#include "hospital/PatientEnterJob.h"
#include "hospital/Room.h"
#include "hospital/ShockRoom.h"
#include "hospital/TreatmentRoom.h"
#include "hospital/WaitingRoom.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

namespace {

// Indexed by the enum's value, so the order must follow RoomTypes: ShockRoom is 2 and its name is
// the third entry. A new kind needs its name at the matching position, a larger array size and an
// entry in the enum registration below.
constexpr std::array<const char*, 10> kRoomTypeNames = {
    "Floor", "TreatmentRoom", "ShockRoom", "WaitingRoom", "RelaxaRoom",
    "None",  "Reception",     "Exit",      "Stations",    "AmbulanceWaitingRoom",
};

}  // namespace

const char* RoomTypeName(RoomTypes type) { return EnumValueName(kRoomTypeNames, static_cast<long long>(type)); }

// Every Room calls this from Awake, so it runs once for each room; the once flag lets only the
// first call add the module.
void RegisterRoomTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    characters::Registry();
    platform::TypeRegistry::Global().AddModule("hospital_rooms", [](platform::TypeModule& m) {
      // These names repeat kRoomTypeNames. Keep the two alike, or the type registry and
      // RoomTypeName would give different names for one kind.
      m.Enum<RoomTypes>("RoomTypes", {{RoomTypes::Floor, "Floor"},
                                      {RoomTypes::TreatmentRoom, "TreatmentRoom"},
                                      {RoomTypes::ShockRoom, "ShockRoom"},
                                      {RoomTypes::WaitingRoom, "WaitingRoom"},
                                      {RoomTypes::RelaxaRoom, "RelaxaRoom"},
                                      {RoomTypes::None, "None"},
                                      {RoomTypes::Reception, "Reception"},
                                      {RoomTypes::Exit, "Exit"},
                                      {RoomTypes::Stations, "Stations"},
                                      {RoomTypes::AmbulanceWaitingRoom, "AmbulanceWaitingRoom"}});
      // Only the engine makes rooms; references to them are saved as ids.
      m.Class<Room>("Room").NoFactory();
      m.Class<WaitingRoom>("WaitingRoom").NoFactory().Base<Room>();
      m.Class<TreatmentRoom>("TreatmentRoom")
          .NoFactory()
          .Base<Room>()
          .Method("JobFinished", &TreatmentRoom::JobFinished);
      // Its base is TreatmentRoom, not Room directly, and the entry follows the one it refers to.
      m.Class<ShockRoom>("ShockRoom").NoFactory().Base<TreatmentRoom>();
      m.Class<ChillRoom>("ChillRoom").NoFactory().Base<Room>();
      m.Class<AmbulanceWaitingRoom>("AmbulanceWaitingRoom")
          .NoFactory()
          .Base<Room>()
          .Property(
              "ParkingSpots",
              [](const AmbulanceWaitingRoom& bay) {
                // The registry works with plain pointers, so each entry is unwrapped. An entry
                // whose Get() gives null stays in the list as null, which keeps the length and the
                // positions of the others.
                std::vector<BedParking*> places;
                for (const auto& place : bay.ParkingSpots) places.push_back(place.Get());
                return places;
              },
              [](AmbulanceWaitingRoom& bay, std::vector<BedParking*> places) {
                // Replaces the whole list: earlier spots do not survive, and an empty vector
                // leaves the bay with none.
                bay.ParkingSpots.assign(places.begin(), places.end());
              })
          .Method("JobFinished", &AmbulanceWaitingRoom::JobFinished);
      m.Class<AmbulanceBed>("AmbulanceBed").NoFactory();
      // The walk-in job is made again by name when a save game is loaded.
      m.Class<PatientEnterJob>("PatientEnterJob").Base<Job>();
    });
  });
}

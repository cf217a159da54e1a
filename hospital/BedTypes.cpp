// Registration of the bed classes and of the shipped bed template.
#include "hospital/BedTypes.h"

#include <array>

#include "hospital/BedParkingState.h"
#include "game/core/EnumNames.h"

const char* BedParkingStateName(BedParkingState state) {
  static constexpr std::array<const char*, 4> kNames = {"Empty", "Dirty", "BedIsOnTheWay", "Ready"};
  return EnumValueName(kNames, static_cast<long long>(state));
}

void RegisterBedTypes() {}

void RegisterBedContent() {}

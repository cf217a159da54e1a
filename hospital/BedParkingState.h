#pragma once

// BedParkingState: what a bed spot holds (a linked bed, a dirty bed, a bed on
// its way, or nothing).

// The state of a bed spot, derived from what it holds: Ready with a linked
// bed, else Dirty with a bed that left and was not cleared, else
// BedIsOnTheWay with a bed being brought, else Empty. The values are fixed.
enum class BedParkingState {
  Empty = 0,
  Dirty = 1,
  BedIsOnTheWay = 2,
  Ready = 3,
};

// The name of a state ("Empty", "Dirty", "BedIsOnTheWay", "Ready"); a value
// outside the table reads as its number.
const char* BedParkingStateName(BedParkingState state);

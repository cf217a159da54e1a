#pragma once

// What the score ledger reads and changes of a patient it credits.

#include <cstdint>
#include <string>

// A patient as the score ledger sees it: its mood, whether the player
// treats it personally, and its runtime event log. The patient component
// implements it; the ledger never owns it.
class IScorePatient {
public:
  virtual ~IScorePatient() = default;
  // The current mood, within [0, 3].
  virtual float Mood() const = 0;
  // Sets the mood through the patient's own setter, which clamps it to
  // [0, 3] and updates the mood icon.
  virtual void SetMood(float value) = 0;
  // True while the attending doctor is the player's doctor.
  virtual bool PlayerIsAttendingDoctor() const = 0;
  // Adds a DE_Points record with the text and the points as credited to the
  // patient's runtime event log.
  virtual void AddPointsEvent(const std::string& text, std::int32_t points) = 0;
};

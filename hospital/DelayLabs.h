#pragma once

// DelayLabs: the incident of an overloaded laboratory.

#include <cstdint>

#include "hospital/Incident.h"

// Announces a lab overload and, ten game minutes later, its end. Not ready
// while an overload runs.
class DelayLabs : public Incident {
public:
  static constexpr const char* kStartMessage =
      "Das Labor ist zur Zeit überlastet und die Laborergebnisse werden verzögert.";
  static constexpr const char* kEndMessage = "Das Labor ist wieder voll einsatzfähig.";
  static constexpr const char* kSender = "SeniorPhysician";
  // The length of an overload in game minutes.
  static constexpr std::int32_t kOverloadMinutes = 10;

  // Game minutes left of a running overload.
  std::int32_t minutes = 0;

  // True when no overload runs.
  bool Ready() override { return minutes == 0; }
  // kStartMessage; minutes = 10; a clock timer of one game minute counts
  // them down and posts kEndMessage when they reach 0.
  void StartIncident() override;
};

#pragma once

// LabExamination: one lab order with the single values and profiles the
// player picked.

#include <vector>

#include "casedata/base/Record.h"
#include "casedata/records/ActionData.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

// One ordered lab value; a plain record with public fields.
class LabMeasurement : public platform::Reflectable {
public:
  // The catalogue id of the lab value.
  Str ID;
  int TimeLeft = 0;
  int Duration = 0;
  int Costs = 0;
  // The result text fixed when the order was built.
  Str Result;
  // Shown highlighted (the patient's value is out of its norm).
  bool MarkRed = false;

  LabMeasurement() = default;
  // ID, Result, Duration, TimeLeft = duration and Costs.
  LabMeasurement(Str id, int duration, Str result, int costs);
  ~LabMeasurement() override = default;

  static void Describe(platform::TypeModule& m);
};

// One ordered lab profile; a plain record with public fields.
class LabProfileMeasurement : public platform::Reflectable {
public:
  // The id of the lab group.
  Str ID;
  int TimeLeft = 0;
  int Duration = 0;
  int Costs = 0;
  std::vector<Ptr<LabMeasurement>> Labs;

  LabProfileMeasurement() = default;
  // ID, Duration, Labs (the given list is taken over: the same measurement
  // objects, not copies) and Costs; TimeLeft stays 0 for the caller to set.
  LabProfileMeasurement(Str id, int duration, std::vector<Ptr<LabMeasurement>> labs, int costs);
  ~LabProfileMeasurement() override = default;

  static void Describe(platform::TypeModule& m);
};

// One lab order: every single value and profile the player picked at once.
// Its Costs and Duration are set by the code that builds the order.
class LabExamination : public ActionData {
public:
  std::vector<Ptr<LabMeasurement>> Labs;
  std::vector<Ptr<LabProfileMeasurement>> Profiles;

  // Name "Labor", Practitioner Lab, ActionType Lab.
  LabExamination();
  ~LabExamination() override = default;

  // The order's TimeLeft becomes the largest remaining time of its single
  // values and profiles after each counts down by one, never below 0; the
  // values inside a profile count down too but never raise the order's time.
  void OngoingUpdate() override;

  static void Describe(platform::TypeModule& m);
};

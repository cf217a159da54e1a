/*
 * Counts a lab order down by one step per update and registers the order and its measurement
 * records with the type registry. An order holds single values and profiles, and a profile holds
 * values of its own. Each of these carries its own TimeLeft, and OngoingUpdate works the order's
 * time out afresh from them instead of counting it down.
 */
#include "casedata/records/LabExamination.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "platform/core/TypeModule.h"

LabMeasurement::LabMeasurement(Str id, int duration, Str result, int costs)
    : ID(std::move(id)), TimeLeft(duration), Duration(duration), Costs(costs), Result(std::move(result)) {}

void LabMeasurement::Describe(platform::TypeModule& m) {
  m.Class<LabMeasurement>("LabMeasurement")
      .Namespace(casedata_base::kDataNamespace)
      .Field("ID", &LabMeasurement::ID)
      .Field("TimeLeft", &LabMeasurement::TimeLeft)
      .Field("Duration", &LabMeasurement::Duration)
      .Field("Costs", &LabMeasurement::Costs)
      .Field("Result", &LabMeasurement::Result)
      .Field("MarkRed", &LabMeasurement::MarkRed);
}

LabProfileMeasurement::LabProfileMeasurement(Str id, int duration, std::vector<Ptr<LabMeasurement>> labs, int costs)
    : ID(std::move(id)), Duration(duration), Costs(costs), Labs(std::move(labs)) {}

void LabProfileMeasurement::Describe(platform::TypeModule& m) {
  m.Class<LabProfileMeasurement>("LabProfileMeasurement")
      .Namespace(casedata_base::kDataNamespace)
      .Field("ID", &LabProfileMeasurement::ID)
      .Field("TimeLeft", &LabProfileMeasurement::TimeLeft)
      .Field("Duration", &LabProfileMeasurement::Duration)
      .Field("Costs", &LabProfileMeasurement::Costs)
      .Field("Labs", &LabProfileMeasurement::Labs);
}

LabExamination::LabExamination() {
  SetName(std::string("Labor"));
  SetPractitioner(Practitioners::Lab);
  SetActionType(ActionTypes::Lab);
}

void LabExamination::OngoingUpdate() {
  using casedata_detail::Decrement;
  // Through the overridable property at every step, as the order's time is
  // raised value by value.
  SetTimeLeft(0);
  // With 5 and 3 left, the values drop to 4 and 2; the order's time goes from 0 to 4 and stays
  // there, since 2 is not larger.
  for (const auto& lab : Labs) {
    if (!lab) continue;
    lab->TimeLeft = Decrement(lab->TimeLeft);
    if (lab->TimeLeft > TimeLeft()) SetTimeLeft(lab->TimeLeft);
  }
  // Goes on from the maximum the single values left: a profile at 7 drops to 6 and lifts an order
  // time of 4 to 6.
  for (const auto& profile : Profiles) {
    if (!profile) continue;
    // Counts down through the shared pointer, so a measurement also held in the order's Labs would
    // lose two per update.
    for (const auto& lab : profile->Labs)
      if (lab) lab->TimeLeft = Decrement(lab->TimeLeft);
    profile->TimeLeft = Decrement(profile->TimeLeft);
    if (profile->TimeLeft > TimeLeft()) SetTimeLeft(profile->TimeLeft);
  }
}

void LabExamination::Describe(platform::TypeModule& m) {
  m.Class<LabExamination>("LabExamination")
      .Namespace(casedata_base::kDataNamespace)
      .Base<ActionData>()
      .Field("Labs", &LabExamination::Labs)
      .Field("Profiles", &LabExamination::Profiles);
}

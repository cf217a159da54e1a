#include "game/core/CategoryNames.h"
#include "game/core/MenuNames.h"

#include <array>
#include <string>

namespace {

template <std::size_t N>
const char* NameIn(const std::array<const char*, N>& names, int value) {
  if (value >= 0 && static_cast<std::size_t>(value) < N) return names[static_cast<std::size_t>(value)];
  // Values outside the enumeration read as their number, as the engine writes them.
  thread_local std::string number;
  number = std::to_string(value);
  return number.c_str();
}

}  // namespace

const char* MenuNameText(MenuNames value) {
  static constexpr std::array<const char*, 20> kNames = {
      "Undefined",       "CaseFile", "Notes",          "EmergencyPopup",    "DebugGUI",
      "HelpMenu",        "CharacterSelection", "DeathPopup", "LoadMenu",    "OKCancelDialogue",
      "Options",         "OngoingActions", "StartScreen", "TransferToStation", "Reception",
      "PatientMenu",     "LastScreen", "DialogueMenu",   "Any",               "ScenarioFinished"};
  return NameIn(kNames, static_cast<int>(value));
}

const char* CategoryNameText(CategoryNames value) {
  static constexpr std::array<const char*, 13> kNames = {
      "Ambulance", "Anamnesis", "Examinations", "Treatments",        "Labs",     "Diagnosis",      "Transfer",
      "Dialogue",  "EKG_Overview", "Archiv",    "PatientManagement", "CaseFile", "PatientOverview"};
  return NameIn(kNames, static_cast<int>(value));
}

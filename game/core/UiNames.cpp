/*
 * Turns menu and category values into texts by using the enum's number as the index into a fixed
 * table. The order of each table must therefore follow its enum, and a new value needs its text at
 * the matching position.
 */
#include "game/core/CategoryNames.h"
#include "game/core/MenuNames.h"

#include "game/core/EnumNames.h"

const char* MenuNameText(MenuNames value) {
  // Value 0 gives "Undefined" and value 19 "ScenarioFinished". Raising the size without adding a
  // text would leave a null entry at the end.
  static constexpr std::array<const char*, 20> kNames = {
      "Undefined",       "CaseFile", "Notes",          "EmergencyPopup",    "DebugGUI",
      "HelpMenu",        "CharacterSelection", "DeathPopup", "LoadMenu",    "OKCancelDialogue",
      "Options",         "OngoingActions", "StartScreen", "TransferToStation", "Reception",
      "PatientMenu",     "LastScreen", "DialogueMenu",   "Any",               "ScenarioFinished"};
  return EnumValueName(kNames, static_cast<int>(value));
}

const char* CategoryNameText(CategoryNames value) {
  // The same text can have another index than in the menu table: "CaseFile" is 11 here and 1
  // there.
  static constexpr std::array<const char*, 13> kNames = {
      "Ambulance", "Anamnesis", "Examinations", "Treatments",        "Labs",     "Diagnosis",      "Transfer",
      "Dialogue",  "EKG_Overview", "Archiv",    "PatientManagement", "CaseFile", "PatientOverview"};
  return EnumValueName(kNames, static_cast<int>(value));
}

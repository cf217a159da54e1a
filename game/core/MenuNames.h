#pragma once

// The game's menus and windows, as events and graph steps name them. Any
// stands for every menu where a listener asks for it.
enum class MenuNames {
  Undefined = 0,
  CaseFile = 1,
  Notes = 2,
  EmergencyPopup = 3,
  DebugGUI = 4,
  HelpMenu = 5,
  CharacterSelection = 6,
  DeathPopup = 7,
  LoadMenu = 8,
  OKCancelDialogue = 9,
  Options = 10,
  OngoingActions = 11,
  StartScreen = 12,
  TransferToStation = 13,
  Reception = 14,
  PatientMenu = 15,
  LastScreen = 16,
  DialogueMenu = 17,
  Any = 18,
  ScenarioFinished = 19,
};

// The name of a menu ("PatientMenu"); a value outside the list gives its number.
const char* MenuNameText(MenuNames value);

#pragma once

// The scenario actions (SA_): spawning patients, messages, quests, scripts,
// ending the scenario and more.

#include <string>
#include <vector>

#include "casedata/base/Record.h"
#include "casedata/records/ScenarioConditionData.h"
#include "platform/core/TypeRegistry.h"

// The fifteen actions of a scenario's condition/action tree. Plain
// properties, stored in the order declared here. The script texts follow
// the rules of the conditions (texts unchanged and unescaped, null as
// nothing, numbers in decimal, flags "true"/"false").

// Does nothing: the empty script.
class SA_None : public ScenarioActionData {
public:
  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);
};

// Starts the stress manager.
class SA_EnableStressManager : public ScenarioActionData {
public:
  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);
};

// Spawns one patient of a case.
class SA_SpawnPatient : public ScenarioActionData {
public:
  const Str& CaseFile() const { return m_caseFile; }
  void SetCaseFile(Str value) { m_caseFile = std::move(value); }
  // The patient id the spawned patient gets.
  const Str& Identifier() const { return m_identifier; }
  void SetIdentifier(Str value) { m_identifier = std::move(value); }
  bool SuppressStdMsg() const { return m_suppressStdMsg; }
  void SetSuppressStdMsg(bool value) { m_suppressStdMsg = value; }
  bool SpawnInBed() const { return m_spawnInBed; }
  void SetSpawnInBed(bool value) { m_spawnInBed = value; }

  std::string Info() const override;
  std::string CodeText() override;
  // CaseFile is neither null nor empty.
  bool Valid() const override;
  static void Describe(platform::TypeModule& m);

  // The spawn script for one case file.
  static std::string SpawnScript(const Str& caseFile, const Str& identifier, bool suppressStdMsg, bool spawnInBed);

private:
  Str m_caseFile;
  Str m_identifier;
  bool m_suppressStdMsg = false;
  bool m_spawnInBed = false;
};

// Spawns one patient of a case drawn at random from CaseFiles.
class SA_SpawnRandomPatient : public ScenarioActionData {
public:
  const std::vector<Str>& CaseFiles() const { return m_caseFiles; }
  std::vector<Str>& CaseFiles() { return m_caseFiles; }
  void SetCaseFiles(std::vector<Str> value) { m_caseFiles = std::move(value); }
  const Str& Identifier() const { return m_identifier; }
  void SetIdentifier(Str value) { m_identifier = std::move(value); }
  bool SuppressStdMsg() const { return m_suppressStdMsg; }
  void SetSuppressStdMsg(bool value) { m_suppressStdMsg = value; }
  bool SpawnInBed() const { return m_spawnInBed; }
  void SetSpawnInBed(bool value) { m_spawnInBed = value; }

  std::string Info() const override;
  // The spawn script of one entry drawn uniformly with a new generator
  // (every entry can be drawn). An empty CaseFiles fails with
  // KovantException.
  std::string CodeText() override;
  // CaseFiles is not empty.
  bool Valid() const override;
  static void Describe(platform::TypeModule& m);

private:
  std::vector<Str> m_caseFiles;
  Str m_identifier;
  bool m_suppressStdMsg = false;
  bool m_spawnInBed = false;
};

// Spawns one patient of each case of CaseFiles, in list order.
class SA_SpawnPatients : public ScenarioActionData {
public:
  const std::vector<Str>& CaseFiles() const { return m_caseFiles; }
  std::vector<Str>& CaseFiles() { return m_caseFiles; }
  void SetCaseFiles(std::vector<Str> value) { m_caseFiles = std::move(value); }
  bool SuppressStdMsg() const { return m_suppressStdMsg; }
  void SetSuppressStdMsg(bool value) { m_suppressStdMsg = value; }
  bool SpawnInBed() const { return m_spawnInBed; }
  void SetSpawnInBed(bool value) { m_spawnInBed = value; }

  std::string Info() const override;
  // An empty CaseFiles fails with KovantException.
  std::string CodeText() override;
  bool Valid() const override;
  static void Describe(platform::TypeModule& m);

  // The script that spawns each case file in order.
  static std::string SpawnScript(const std::vector<Str>& caseFiles, bool suppressStdMsg, bool spawnInBed);

private:
  std::vector<Str> m_caseFiles;
  bool m_suppressStdMsg = false;
  bool m_spawnInBed = false;
};

// Spawns at most MaxPatients patients of CaseFiles: entries drawn at random
// are removed from the record's own list until MaxPatients are left, then
// the rest is spawned in list order. The record keeps the reduced list.
class SA_SpawnRandomPatients : public ScenarioActionData {
public:
  const std::vector<Str>& CaseFiles() const { return m_caseFiles; }
  std::vector<Str>& CaseFiles() { return m_caseFiles; }
  void SetCaseFiles(std::vector<Str> value) { m_caseFiles = std::move(value); }
  bool SuppressStdMsg() const { return m_suppressStdMsg; }
  void SetSuppressStdMsg(bool value) { m_suppressStdMsg = value; }
  bool SpawnInBed() const { return m_spawnInBed; }
  void SetSpawnInBed(bool value) { m_spawnInBed = value; }
  int MaxPatients() const { return m_maxPatients; }
  void SetMaxPatients(int value) { m_maxPatients = value; }

  std::string Info() const override;
  // An empty CaseFiles or a MaxPatients of 0 or below fails with
  // KovantException before the list is touched.
  std::string CodeText() override;
  // CaseFiles is not empty and MaxPatients is not 0.
  bool Valid() const override;
  static void Describe(platform::TypeModule& m);

private:
  std::vector<Str> m_caseFiles;
  bool m_suppressStdMsg = false;
  bool m_spawnInBed = false;
  int m_maxPatients = 0;
};

// Shows a message to the player.
class SA_SendMsg : public ScenarioActionData {
public:
  const Str& Message() const { return m_message; }
  void SetMessage(Str value) { m_message = std::move(value); }
  const Str& Title() const { return m_title; }
  void SetTitle(Str value) { m_title = std::move(value); }
  int Priority() const { return m_priority; }
  void SetPriority(int value) { m_priority = value; }

  std::string Info() const override;
  std::string CodeText() override;
  // A negative Priority becomes 0, one of 3 or more becomes 2.
  void Check() override;
  static void Describe(platform::TypeModule& m);

private:
  Str m_message;
  Str m_title;
  int m_priority = 0;
};

// Gives the player a quest.
class SA_Quest : public ScenarioActionData {
public:
  const Str& Message() const { return m_message; }
  void SetMessage(Str value) { m_message = std::move(value); }
  const Str& QuestID() const { return m_questID; }
  void SetQuestID(Str value) { m_questID = std::move(value); }
  int Timer() const { return m_timer; }
  void SetTimer(int value) { m_timer = value; }

  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);

private:
  Str m_message;
  Str m_questID;
  int m_timer = 0;
};

// An authored action script, used unchanged.
class SA_QSL : public ScenarioActionData {
public:
  const Str& ActionCode() const { return m_actionCode; }
  void SetActionCode(Str value) { m_actionCode = std::move(value); }

  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);

private:
  Str m_actionCode;
};

// Ends the scenario with stars, text and title.
class SA_EndScenario : public ScenarioActionData {
public:
  int Stars() const { return m_stars; }
  void SetStars(int value) { m_stars = value; }
  const Str& Text() const { return m_text; }
  void SetText(Str value) { m_text = std::move(value); }
  const Str& Title() const { return m_title; }
  void SetTitle(Str value) { m_title = std::move(value); }

  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);

private:
  int m_stars = 0;
  Str m_text;
  Str m_title;
};

// Ends the scenario the default way.
class SA_DefaultEndScenario : public ScenarioActionData {
public:
  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);
};

// Gives the patient its basic treatment.
class SA_PretreatPatient : public ScenarioActionData {
public:
  const Str& PatientID() const { return m_patientID; }
  void SetPatientID(Str value) { m_patientID = std::move(value); }

  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);

private:
  Str m_patientID;
};

// Creates the senior physician at its idle place.
class SA_CreateSeniorPhysician : public ScenarioActionData {
public:
  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);
};

// Creates a scene object from a template, optionally at a move target.
class SA_Instantiate : public ScenarioActionData {
public:
  const Str& Path() const { return m_path; }
  void SetPath(Str value) { m_path = std::move(value); }
  const Str& MoveTargetID() const { return m_moveTargetID; }
  void SetMoveTargetID(Str value) { m_moveTargetID = std::move(value); }

  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);

private:
  Str m_path;
  Str m_moveTargetID;
};

// Shows the help doctor with a text and a text for the click.
class SA_ShowHelpDoc : public ScenarioActionData {
public:
  const Str& Text() const { return m_text; }
  void SetText(Str value) { m_text = std::move(value); }
  const Str& OnClickText() const { return m_onClickText; }
  void SetOnClickText(Str value) { m_onClickText = std::move(value); }

  std::string Info() const override;
  std::string CodeText() override;
  static void Describe(platform::TypeModule& m);

private:
  Str m_text;
  Str m_onClickText;
};

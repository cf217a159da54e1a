/*
 * Turns scenario actions, which are plain records filled in by an author, into script text. For
 * each action Info gives the German display line, CodeText builds the script and Describe
 * registers the stored properties on top of ScenarioActionData. The scripts are only composed
 * here, not run. The spawning actions share two script builders, one for a single patient and one
 * for a list, and the random variants choose their files first and then call the matching builder.
 * CodeText can throw on a record without case files, and in SA_SpawnRandomPatients it also changes
 * the record.
 */
#include "casedata/records/ScenarioActions.h"

#include "casedata/base/KovantException.h"
#include "casedata/records/CaseDataTypes.h"
#include "casedata/records/ScenarioText.h"
#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"

using casedata_detail::Flag;
using casedata_detail::JoinPlain;
using casedata_detail::JoinQuoted;
using platform::Concat;

namespace {

// For actions without data of their own: registers the name, the scenario namespace and the base,
// and no properties. An action that gains a property needs a full Describe instead.
template <class T>
void DescribeEmpty(platform::TypeModule& m, const char* name) {
  // The template keyword is needed because the type of the chain depends on T; without it the <
  // after Base would be read as a comparison.
  m.Class<T>(name).Namespace(casedata::kScenarioNamespace).template Base<ScenarioActionData>();
}

}  // namespace

// ---- SA_None, SA_EnableStressManager ---------------------------------------------

std::string SA_None::Info() const { return "/"; }
// An empty script, so this action contributes no code.
std::string SA_None::CodeText() { return std::string(); }
void SA_None::Describe(platform::TypeModule& m) { DescribeEmpty<SA_None>(m, "SA_None"); }

std::string SA_EnableStressManager::Info() const { return "Stressmanager starten"; }
std::string SA_EnableStressManager::CodeText() { return "StressManager()"; }
void SA_EnableStressManager::Describe(platform::TypeModule& m) {
  DescribeEmpty<SA_EnableStressManager>(m, "SA_EnableStressManager");
}

// ---- SA_SpawnPatient -------------------------------------------------------------

std::string SA_SpawnPatient::SpawnScript(const Str& caseFile, const Str& identifier, bool suppressStdMsg,
                                         bool spawnInBed) {
  // Order matters in the script: sc is created first, then given its patient ID, case and flags,
  // and @SpawnPatient comes last so that it sees them all. For file A and identifier P1 it starts
  // Var('sc',SpawnObj);@PatientID(sc,'P1');@Case(sc,'A'); and goes on with the two flags.
  return Concat("Var('sc',SpawnObj);", "@PatientID(sc,'", identifier, "');", "@Case(sc,'", caseFile, "');",
                "@SuppressMsg(sc,", Flag(suppressStdMsg), ");", "@SpawnInBed(sc,", Flag(spawnInBed), ");",
                "@SpawnPatient(sc);");
}

std::string SA_SpawnPatient::Info() const { return Concat("Spawn ", m_caseFile); }
std::string SA_SpawnPatient::CodeText() { return SpawnScript(m_caseFile, m_identifier, m_suppressStdMsg, m_spawnInBed); }
// Only the case file is required; an empty identifier still counts as valid.
bool SA_SpawnPatient::Valid() const { return !platform::IsNullOrEmpty(m_caseFile); }

void SA_SpawnPatient::Describe(platform::TypeModule& m) {
  m.Class<SA_SpawnPatient>("SA_SpawnPatient")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("CaseFile", &SA_SpawnPatient::CaseFile, &SA_SpawnPatient::SetCaseFile)
      .Property("Identifier", &SA_SpawnPatient::Identifier, &SA_SpawnPatient::SetIdentifier)
      .Property("SuppressStdMsg", &SA_SpawnPatient::SuppressStdMsg, &SA_SpawnPatient::SetSuppressStdMsg)
      .Property("SpawnInBed", &SA_SpawnPatient::SpawnInBed, &SA_SpawnPatient::SetSpawnInBed);
}

// ---- SA_SpawnRandomPatient -------------------------------------------------------

// "zufälligig" is the display text's own spelling, kept byte for byte.
std::string SA_SpawnRandomPatient::Info() const { return Concat("Spawn zufälligig: ", JoinPlain(m_caseFiles)); }

// Draws anew on every call and leaves the list as it is, so two calls on the same record can name
// different files. A caller that needs one fixed choice has to keep the returned text.
std::string SA_SpawnRandomPatient::CodeText() {
  // Has to come before the draw: an empty list has no index to pick.
  if (m_caseFiles.empty()) throw KovantException(std::string("SA_SpawnRandomPatient has no case file to spawn"));
  // A generator of its own, so seeding the one shared by the questions or by the ranges has no
  // effect on this choice.
  platform::Random random;
  // The upper bound is exclusive: 3 files give an index of 0, 1 or 2.
  const int index = random.Next(0, static_cast<int>(m_caseFiles.size()));
  return SA_SpawnPatient::SpawnScript(m_caseFiles[static_cast<std::size_t>(index)], m_identifier, m_suppressStdMsg,
                                      m_spawnInBed);
}

bool SA_SpawnRandomPatient::Valid() const { return !m_caseFiles.empty(); }

void SA_SpawnRandomPatient::Describe(platform::TypeModule& m) {
  using Files = const std::vector<Str>& (SA_SpawnRandomPatient::*)() const;
  m.Class<SA_SpawnRandomPatient>("SA_SpawnRandomPatient")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("CaseFiles", static_cast<Files>(&SA_SpawnRandomPatient::CaseFiles), &SA_SpawnRandomPatient::SetCaseFiles)
      .Property("Identifier", &SA_SpawnRandomPatient::Identifier, &SA_SpawnRandomPatient::SetIdentifier)
      .Property("SuppressStdMsg", &SA_SpawnRandomPatient::SuppressStdMsg, &SA_SpawnRandomPatient::SetSuppressStdMsg)
      .Property("SpawnInBed", &SA_SpawnRandomPatient::SpawnInBed, &SA_SpawnRandomPatient::SetSpawnInBed);
}

// ---- SA_SpawnPatients ------------------------------------------------------------

std::string SA_SpawnPatients::SpawnScript(const std::vector<Str>& caseFiles, bool suppressStdMsg, bool spawnInBed) {
  // Puts the files into one script array and lets @Each run the same body over it, with $0
  // standing for the file at hand. The body makes a new sc each time, so settings do not carry
  // over from one patient to the next. Unlike the single spawn it sets no patient ID, which is why
  // the list actions have no Identifier.
  return Concat("Var('cases',Array(", JoinQuoted(caseFiles), "));", "@Each(cases,{", "Var('sc',SpawnObj);",
                "@Case(sc,$0);", "@SuppressMsg(sc,", Flag(suppressStdMsg), ");", "@SpawnInBed(sc,", Flag(spawnInBed),
                ");", "@SpawnPatient(sc);", "});");
}

std::string SA_SpawnPatients::Info() const { return Concat("Spawn Patienten: ", JoinPlain(m_caseFiles)); }

std::string SA_SpawnPatients::CodeText() {
  // Refuses an empty list instead of returning a script that loops over nothing; Valid tests the
  // same condition without throwing.
  if (m_caseFiles.empty()) throw KovantException(std::string("SA_SpawnPatients has no case file to spawn"));
  return SpawnScript(m_caseFiles, m_suppressStdMsg, m_spawnInBed);
}

bool SA_SpawnPatients::Valid() const { return !m_caseFiles.empty(); }

void SA_SpawnPatients::Describe(platform::TypeModule& m) {
  using Files = const std::vector<Str>& (SA_SpawnPatients::*)() const;
  m.Class<SA_SpawnPatients>("SA_SpawnPatients")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("CaseFiles", static_cast<Files>(&SA_SpawnPatients::CaseFiles), &SA_SpawnPatients::SetCaseFiles)
      .Property("SuppressStdMsg", &SA_SpawnPatients::SuppressStdMsg, &SA_SpawnPatients::SetSuppressStdMsg)
      .Property("SpawnInBed", &SA_SpawnPatients::SpawnInBed, &SA_SpawnPatients::SetSpawnInBed);
}

// ---- SA_SpawnRandomPatients ------------------------------------------------------

// "zufälligige" as the display text spells it (kept byte for byte).
std::string SA_SpawnRandomPatients::Info() const {
  // The number shown is the MaxPatients setting, not the length of the list: with 5 set and 2
  // files listed it still says 5, while the script spawns 2.
  return Concat(std::to_string(m_maxPatients), " zufälligige Patienten: ", JoinPlain(m_caseFiles));
}

// Thins the record's own list at random down to MaxPatients, then builds the script from what is
// left. The dropped files are gone from the record, so Info and CaseFiles show the shorter list
// afterwards. Calling again with the same settings draws nothing more and gives the same script.
std::string SA_SpawnRandomPatients::CodeText() {
  // Refused before the draws, so a broken record keeps its authored list.
  if (m_caseFiles.empty()) throw KovantException(std::string("SA_SpawnRandomPatients has no case file to spawn"));
  // Must precede the loop, which compares as unsigned: -1 would turn into a huge limit and drop
  // nothing, and 0 would empty the list.
  if (m_maxPatients <= 0)
    throw KovantException(
        Concat("SA_SpawnRandomPatients needs a MaxPatients of 1 or more, not ", std::to_string(m_maxPatients)));
  platform::Random random;
  // With 5 files and MaxPatients 2 the loop runs three times, drawing from 5, 4 and then 3 files,
  // and leaves two. A list already within the limit is passed over without a draw.
  while (m_caseFiles.size() > static_cast<std::size_t>(m_maxPatients)) {
    const int index = random.Next(0, static_cast<int>(m_caseFiles.size()));
    // Erasing closes the gap, so the survivors keep their authored order and no file is picked
    // twice; the range of the next draw has to come from the new size.
    m_caseFiles.erase(m_caseFiles.begin() + index);
  }
  // Every file left is spawned, through the same builder as SA_SpawnPatients.
  return SA_SpawnPatients::SpawnScript(m_caseFiles, m_suppressStdMsg, m_spawnInBed);
}

bool SA_SpawnRandomPatients::Valid() const { return !m_caseFiles.empty() && m_maxPatients != 0; }

void SA_SpawnRandomPatients::Describe(platform::TypeModule& m) {
  using Files = const std::vector<Str>& (SA_SpawnRandomPatients::*)() const;
  m.Class<SA_SpawnRandomPatients>("SA_SpawnRandomPatients")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("CaseFiles", static_cast<Files>(&SA_SpawnRandomPatients::CaseFiles),
                &SA_SpawnRandomPatients::SetCaseFiles)
      .Property("SuppressStdMsg", &SA_SpawnRandomPatients::SuppressStdMsg, &SA_SpawnRandomPatients::SetSuppressStdMsg)
      .Property("SpawnInBed", &SA_SpawnRandomPatients::SpawnInBed, &SA_SpawnRandomPatients::SetSpawnInBed)
      .Property("MaxPatients", &SA_SpawnRandomPatients::MaxPatients, &SA_SpawnRandomPatients::SetMaxPatients);
}

// ---- SA_SendMsg, SA_Quest, SA_QSL ------------------------------------------------

std::string SA_SendMsg::Info() const { return Concat("Nachricht: ", m_message); }

std::string SA_SendMsg::CodeText() {
  // The priority is written unquoted, as a number, and just as it is stored; bringing it into
  // range is left to Check. The title comes before the message.
  return Concat("Message(", std::to_string(m_priority), ",'", m_title, "','", m_message, "')");
}

// Clamps the priority to 0..2 in place: -1 becomes 0, 1 stays, and 3 or 7 becomes 2. It writes the
// field directly and leaves the texts alone.
void SA_SendMsg::Check() {
  if (m_priority < 0) m_priority = 0;
  if (m_priority >= 3) m_priority = 2;
}

void SA_SendMsg::Describe(platform::TypeModule& m) {
  m.Class<SA_SendMsg>("SA_SendMsg")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("Message", &SA_SendMsg::Message, &SA_SendMsg::SetMessage)
      .Property("Title", &SA_SendMsg::Title, &SA_SendMsg::SetTitle)
      .Property("Priority", &SA_SendMsg::Priority, &SA_SendMsg::SetPriority);
}

std::string SA_Quest::Info() const { return Concat("Aufgabe: ", m_message); }

std::string SA_Quest::CodeText() {
  // The arguments are positional: message, quest ID, then the timer as a bare number.
  return Concat("NewQuest('", m_message, "','", m_questID, "',", std::to_string(m_timer), ")");
}

void SA_Quest::Describe(platform::TypeModule& m) {
  m.Class<SA_Quest>("SA_Quest")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("Message", &SA_Quest::Message, &SA_Quest::SetMessage)
      .Property("QuestID", &SA_Quest::QuestID, &SA_Quest::SetQuestID)
      .Property("Timer", &SA_Quest::Timer, &SA_Quest::SetTimer);
}

std::string SA_QSL::Info() const { return Concat("QSL Code: ", m_actionCode); }
// The authored code is itself the script; no call is put around it, so what it does rests entirely
// with the scenario's author.
std::string SA_QSL::CodeText() { return platform::TextOf(m_actionCode); }

void SA_QSL::Describe(platform::TypeModule& m) {
  m.Class<SA_QSL>("SA_QSL")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("ActionCode", &SA_QSL::ActionCode, &SA_QSL::SetActionCode);
}

// ---- SA_EndScenario, SA_DefaultEndScenario ---------------------------------------

std::string SA_EndScenario::Info() const { return "Szenario beenden"; }

std::string SA_EndScenario::CodeText() {
  // Here the text comes before the title, the reverse of the order in SA_SendMsg; swapping them
  // would still give a well-formed script with the two texts exchanged.
  return Concat("EndScenario(", std::to_string(m_stars), ",'", m_text, "','", m_title, "')");
}

void SA_EndScenario::Describe(platform::TypeModule& m) {
  m.Class<SA_EndScenario>("SA_EndScenario")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("Stars", &SA_EndScenario::Stars, &SA_EndScenario::SetStars)
      .Property("Text", &SA_EndScenario::Text, &SA_EndScenario::SetText)
      .Property("Title", &SA_EndScenario::Title, &SA_EndScenario::SetTitle);
}

// The same display line as SA_EndScenario, so the two cannot be told apart by Info alone.
std::string SA_DefaultEndScenario::Info() const { return "Szenario beenden"; }
// The form without arguments: this action has no stars, text or title to pass.
std::string SA_DefaultEndScenario::CodeText() { return "EndScenario()"; }
void SA_DefaultEndScenario::Describe(platform::TypeModule& m) {
  DescribeEmpty<SA_DefaultEndScenario>(m, "SA_DefaultEndScenario");
}

// ---- SA_PretreatPatient, SA_CreateSeniorPhysician --------------------------------

std::string SA_PretreatPatient::Info() const { return "Basisbehandlung hinterlegen"; }
std::string SA_PretreatPatient::CodeText() { return Concat("PretreatPatient('", m_patientID, "');"); }

void SA_PretreatPatient::Describe(platform::TypeModule& m) {
  m.Class<SA_PretreatPatient>("SA_PretreatPatient")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("PatientID", &SA_PretreatPatient::PatientID, &SA_PretreatPatient::SetPatientID);
}

std::string SA_CreateSeniorPhysician::Info() const { return "Oberarzt erstellen"; }
// A constant script; the position name is part of the text and cannot be set from the record.
std::string SA_CreateSeniorPhysician::CodeText() { return "CreateOA('OAIdlePos');"; }
void SA_CreateSeniorPhysician::Describe(platform::TypeModule& m) {
  DescribeEmpty<SA_CreateSeniorPhysician>(m, "SA_CreateSeniorPhysician");
}

// ---- SA_Instantiate, SA_ShowHelpDoc ----------------------------------------------

std::string SA_Instantiate::Info() const {
  // Null and empty both mean no target, and the wording then leaves the place out: path Bett gives
  // "Bett erstellen", and with target Raum1 it gives "Bett an Raum1 erstellen".
  if (platform::IsNullOrEmpty(m_moveTargetID)) return Concat(m_path, " erstellen");
  return Concat(m_path, " an ", m_moveTargetID, " erstellen");
}

// Unlike Info this has one form only: the second argument is always written, and an empty target
// appears as ''.
std::string SA_Instantiate::CodeText() { return Concat("Instantiate('", m_path, "','", m_moveTargetID, "');"); }

void SA_Instantiate::Describe(platform::TypeModule& m) {
  m.Class<SA_Instantiate>("SA_Instantiate")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("Path", &SA_Instantiate::Path, &SA_Instantiate::SetPath)
      .Property("MoveTargetID", &SA_Instantiate::MoveTargetID, &SA_Instantiate::SetMoveTargetID);
}

std::string SA_ShowHelpDoc::Info() const { return Concat("Hilfe anzeigen: ", m_text); }
// Passes the help text first and the click text second; Info shows only the first.
std::string SA_ShowHelpDoc::CodeText() { return Concat("ShowHelpDoc('", m_text, "','", m_onClickText, "');"); }

void SA_ShowHelpDoc::Describe(platform::TypeModule& m) {
  m.Class<SA_ShowHelpDoc>("SA_ShowHelpDoc")
      .Namespace(casedata::kScenarioNamespace)
      .Base<ScenarioActionData>()
      .Property("Text", &SA_ShowHelpDoc::Text, &SA_ShowHelpDoc::SetText)
      .Property("OnClickText", &SA_ShowHelpDoc::OnClickText, &SA_ShowHelpDoc::SetOnClickText);
}

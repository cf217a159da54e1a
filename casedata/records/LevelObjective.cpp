/*
 * Decides whether a scenario objective is met by running a small script and translating its truth
 * value into won, lost or undecided. The base class does the checking; the derived kinds supply
 * the script text through GetCode and preset the condition type in their constructors. The text is
 * read once, at the first Check that gets past the condition type test, and the script built from
 * it serves all later checks.
 */
#include "casedata/records/LevelObjective.h"

#include "casedata/base/KovantException.h"
#include "casedata/records/CaseDataTypes.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "platform/core/TypeModule.h"
#include "scripting/qsl/Interpreter.h"

LevelObjective::Success LevelObjective::Check(Interpreter& interpreter) {
  if (m_conditionType == ConditionTypeEnum::UNDEFINED) return Success::UNDEFINED;
  // Has to come before the check pointer is used, which is null until the script is built.
  InitCode();
  // An empty script (the base kind's, or an objective without code) has no
  // result to test: it decides nothing instead of failing on every poll.
  if (platform::Trim(platform::TextOf(check->Code())).empty()) return Success::UNDEFINED;
  const qsl::Value result = interpreter.Run(check);
  // A script such as "Points" that yields a number ends here; the message carries the objective's
  // ID so that the author can find it.
  if (result.Kind() != qsl::ValueKind::Boolean)
    throw QSLException(platform::Concat("The script of the level objective [", ID(), "] did not yield a truth value."),
                       check->Code());
  // False only means not yet, so a LOSS objective whose script is false does not count as won.
  if (!result.AsBool()) return Success::UNDEFINED;
  // UNDEFINED was turned away at the top, so whatever is not WIN here is LOSS.
  return m_conditionType == ConditionTypeEnum::WIN ? Success::WON : Success::LOST;
}

bool LevelObjective::RequiredToWin() const { return m_conditionType == ConditionTypeEnum::WIN; }

Str LevelObjective::GetCode() const { return std::string(); }

// Values that go into the text, such as Points, Time or Code, must be set before this first runs;
// a later write changes the property but not the kept script.
void LevelObjective::InitCode() {
  if (!check) check = std::make_shared<QSLCode>(GetCode());
}

void LevelObjective::Describe(platform::TypeModule& m) {
  m.Class<LevelObjective>("LevelObjective")
      .Namespace(casedata::kScenarioNamespace)
      .Base<Identifier>()
      .Include<LevelObjective_Budget, LevelObjective_Points, LevelObjective_Time, LevelObjective_QSL>()
      .Property("ConditionType", &LevelObjective::ConditionType, &LevelObjective::SetConditionType)
      .Field("check", &LevelObjective::check)
      .Protected()
      .XmlIgnore();
}

// Only a starting kind: ConditionType stays writable and is a registered property, so a later
// write can turn the meaning of a true result round.
LevelObjective_Budget::LevelObjective_Budget() { SetConditionType(ConditionTypeEnum::LOSS); }
Str LevelObjective_Budget::GetCode() const { return std::string("Budget<=0"); }
void LevelObjective_Budget::Describe(platform::TypeModule& m) {
  m.Class<LevelObjective_Budget>("LevelObjective_Budget")
      .Namespace(casedata::kScenarioNamespace)
      .Base<LevelObjective>()
      .Property("Budget", &LevelObjective_Budget::Budget, &LevelObjective_Budget::SetBudget);
}

LevelObjective_Points::LevelObjective_Points() { SetConditionType(ConditionTypeEnum::WIN); }
// With m_points at 500 the text is "Points>=500"; at the initial 0 it is "Points>=0".
Str LevelObjective_Points::GetCode() const { return "Points>=" + platform::num::FormatInt(m_points); }
void LevelObjective_Points::Describe(platform::TypeModule& m) {
  m.Class<LevelObjective_Points>("LevelObjective_Points")
      .Namespace(casedata::kScenarioNamespace)
      .Base<LevelObjective>()
      .Property("Points", &LevelObjective_Points::Points, &LevelObjective_Points::SetPoints);
}

LevelObjective_Time::LevelObjective_Time() { SetConditionType(ConditionTypeEnum::LOSS); }
Str LevelObjective_Time::GetCode() const { return "TimeStamp>=" + platform::num::FormatInt(m_time); }
void LevelObjective_Time::Describe(platform::TypeModule& m) {
  m.Class<LevelObjective_Time>("LevelObjective_Time")
      .Namespace(casedata::kScenarioNamespace)
      .Base<LevelObjective>()
      .Property("Time", &LevelObjective_Time::Time, &LevelObjective_Time::SetTime);
}

LevelObjective_QSL::LevelObjective_QSL() { SetConditionType(ConditionTypeEnum::WIN); }
// Left empty or blank, the authored text makes Check answer UNDEFINED without running anything.
Str LevelObjective_QSL::GetCode() const { return m_code; }
void LevelObjective_QSL::Describe(platform::TypeModule& m) {
  m.Class<LevelObjective_QSL>("LevelObjective_QSL")
      .Namespace(casedata::kScenarioNamespace)
      .Base<LevelObjective>()
      .Property("Code", &LevelObjective_QSL::Code, &LevelObjective_QSL::SetCode);
}

/*
 * Holds the behaviour and type registration of the scoring and message records. The constructors
 * put in the defaults that differ from plain zero values or copy them from an action, and the
 * Describe functions tie stored names to accessors or public fields. The two message enums are
 * registered by a separate function at the end.
 */
#include "casedata/records/ScoreRecords.h"

#include "casedata/base/CaseDataBaseTypes.h"
#include "casedata/records/ActionData.h"
#include "casedata/records/FixedIds.h"
#include "platform/core/Exception.h"
#include "platform/core/TypeModule.h"

// ---- ScoreData --------------------------------------------------------------------

ScoreData::ScoreData(const Ptr<ActionData>& action, Correctness grade) {
  // Checked before the first access, since all the lines below read through the pointer.
  if (!action) throw platform::ArgumentNullException("action");
  m_id = action->ID();
  m_actionType = action->ActionType();
  m_startTime = action->StartTime();
  m_correct = grade;
  // The values are copied into the score's own members, so later changes to the action do not
  // alter a step already graded.
  m_info = action->Name();
}

void ScoreData::SetRatingIfBetter(Correctness grade) {
  // Compares the numeric values, so the enumerators of Correctness must stay numbered from worst
  // to best. A step at Neutral stays there when given Wrong and rises when given Perfect; an equal
  // grade changes nothing.
  if (static_cast<int>(grade) > static_cast<int>(m_correct)) m_correct = grade;
}

void ScoreData::Describe(platform::TypeModule& m) {
  m.Class<ScoreData>("ScoreData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("StartTime", &ScoreData::StartTime, &ScoreData::SetStartTime)
      .Property("ActionType", &ScoreData::ActionType, &ScoreData::SetActionType)
      .Property("ID", &ScoreData::ID, &ScoreData::SetID)
      .Property("Info", &ScoreData::Info, &ScoreData::SetInfo)
      .Property("Correct", &ScoreData::Correct, &ScoreData::SetCorrect);
}

// ---- ExtraPoints, ResuscitationData ---------------------------------------------

void ExtraPoints::Describe(platform::TypeModule& m) {
  m.Class<ExtraPoints>("ExtraPoints")
      .Namespace(casedata_base::kDataNamespace)
      .Property("ID", &ExtraPoints::ID, &ExtraPoints::SetID)
      .Property("Text", &ExtraPoints::Text, &ExtraPoints::SetText)
      .Property("Points", &ExtraPoints::Points, &ExtraPoints::SetPoints);
}

// The member itself starts at 0; going through the setter raises it to 50.
ResuscitationData::ResuscitationData() { SetSurvivability(50); }

const Str& ResuscitationData::ID() const {
  // The getter returns a reference, so the text needs storage that outlives the call. One static
  // is built on the first call and shared by all objects.
  static const Str id = std::string(StaticStrings::Resuscitation);
  return id;
}

void ResuscitationData::Describe(platform::TypeModule& m) {
  // ID is registered with a getter alone, because its value is fixed and the class has no setter
  // for it.
  m.Class<ResuscitationData>("ResuscitationData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("Text", &ResuscitationData::Text, &ResuscitationData::SetText)
      .Property("Survivability", &ResuscitationData::Survivability, &ResuscitationData::SetSurvivability)
      .Property("ID", &ResuscitationData::ID);
}

// ---- NotificationData, CaseLogData ----------------------------------------------

NotificationData::NotificationData() {
  SetNotificationType(NotificationTypes::Unimportant);
  // The leading :: is required: inside the class the plain name means the getter
  // NotificationSender, which hides the enum.
  SetNotificationSender(::NotificationSender::Patient);
  // This is the one line here that changes a value, from 0 to 10; the others repeat the member
  // initialisers.
  SetSeconds(10);
  SetRead(false);
}

void NotificationData::Describe(platform::TypeModule& m) {
  m.Class<NotificationData>("NotificationData")
      .Namespace(casedata_base::kDataNamespace)
      .Property("NotificationType", &NotificationData::NotificationType, &NotificationData::SetNotificationType)
      .Property("NotificationSender", &NotificationData::NotificationSender, &NotificationData::SetNotificationSender)
      .Property("Text", &NotificationData::Text, &NotificationData::SetText)
      .Property("ID", &NotificationData::ID, &NotificationData::SetID)
      .Property("Seconds", &NotificationData::Seconds, &NotificationData::SetSeconds)
      .Property("Read", &NotificationData::Read, &NotificationData::SetRead)
      .Property("Time", &NotificationData::Time, &NotificationData::SetTime)
      .Property("HeadLine", &NotificationData::HeadLine, &NotificationData::SetHeadLine);
}

void CaseLogData::Describe(platform::TypeModule& m) {
  // Registered as fields because the members are public and have no accessors. Difficulty goes in
  // as a plain int, so it is not tied to the names of an enum.
  m.Class<CaseLogData>("CaseLogData")
      .Namespace(casedata_base::kDataNamespace)
      .Field("TimeTillAdmission", &CaseLogData::TimeTillAdmission)
      .Field("TimeTillRelease", &CaseLogData::TimeTillRelease)
      .Field("Name", &CaseLogData::Name)
      .Field("Difficulty", &CaseLogData::Difficulty)
      .Field("Category", &CaseLogData::Category);
}

namespace casedata_detail {

// NotificationData::Describe registers neither enum itself, so this function has to be called as
// well. Each name is paired with its enumerator, so the order of the entries is free, but a new
// enumerator needs an entry here to have a name.
void DescribeNotificationEnums(platform::TypeModule& m) {
  const char* ns = casedata_base::kDataNamespace;
  m.Enum<NotificationTypes>("NotificationTypes", {{NotificationTypes::Urgent, "Urgent"},
                                                  {NotificationTypes::Normal, "Normal"},
                                                  {NotificationTypes::Unimportant, "Unimportant"}})
      .Namespace(ns);
  m.Enum<NotificationSender>("NotificationSender", {{NotificationSender::Patient, "Patient"},
                                                    {NotificationSender::Nurse, "Nurse"},
                                                    {NotificationSender::HelpDoc, "HelpDoc"}})
      .Namespace(ns);
}

}  // namespace casedata_detail

#pragma once

// Scoring and messages: graded steps, extra points, resuscitation settings
// and the messages of states.

#include <string>

#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "casedata/records/ActionInterfaces.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

class ActionData;

// Small records around scoring and messages that the case records and the
// game share.

// One graded step of the player's procedure. Plain properties.
class ScoreData : public platform::Reflectable, public virtual IActionID {
public:
  // Nothing set; grade Neutral.
  ScoreData() = default;
  // The action's ID, ActionType, StartTime and Name (as Info), and the
  // grade. A null action fails with platform::ArgumentNullException
  // ("action").
  ScoreData(const Ptr<ActionData>& action, Correctness grade);
  ~ScoreData() override = default;

  // Game time (seconds) of the step.
  int StartTime() const override { return m_startTime; }
  void SetStartTime(int value) { m_startTime = value; }
  ActionTypes ActionType() const override { return m_actionType; }
  void SetActionType(ActionTypes value) { m_actionType = value; }
  // Id of the scored action, or a text naming the step.
  const Str& ID() const override { return m_id; }
  void SetID(Str value) { m_id = std::move(value); }
  // Name of the step as shown to the player.
  const Str& Info() const { return m_info; }
  void SetInfo(Str value) { m_info = std::move(value); }
  Correctness Correct() const { return m_correct; }
  void SetCorrect(Correctness value) { m_correct = value; }

  // Keeps the better grade (VeryWrong < Wrong < Neutral < Correct < Perfect).
  void SetRatingIfBetter(Correctness grade);
  // Info.
  const Str& ToString() const { return m_info; }

  static void Describe(platform::TypeModule& m);

private:
  int m_startTime = 0;
  ActionTypes m_actionType = ActionTypes::None;
  Str m_id;
  Str m_info;
  Correctness m_correct = Correctness::Neutral;
};

// The extra points and message of entering a state. Change-notified.
class ExtraPoints : public NotifyingRecord {
public:
  ExtraPoints() = default;
  ~ExtraPoints() override = default;

  const Str& ID() const { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  // A text template, expanded before it is shown.
  const Str& Text() const { return m_text; }
  void SetText(Str value) { SetAndNotify(m_text, std::move(value), "Text"); }
  int Points() const { return m_points; }
  void SetPoints(int value) { SetAndNotify(m_points, value, "Points"); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  Str m_text;
  int m_points = 0;
};

// The resuscitation setting of a state. Change-notified.
class ResuscitationData : public NotifyingRecord {
public:
  // Survivability 50 (through its setter).
  ResuscitationData();
  ~ResuscitationData() override = default;

  // Text of the resuscitation result put in force with the state.
  const Str& Text() const { return m_text; }
  void SetText(Str value) { SetAndNotify(m_text, std::move(value), "Text"); }
  // Chance of survival in percent.
  int Survivability() const { return m_survivability; }
  void SetSurvivability(int value) { SetAndNotify(m_survivability, value, "Survivability"); }
  // Always "Resuscitation", the action id of the resuscitation; not stored.
  const Str& ID() const;

  static void Describe(platform::TypeModule& m);

private:
  Str m_text;
  int m_survivability = 0;
};

// Urgency of a message; stored, not interpreted by the game.
enum class NotificationTypes { Urgent = 2, Normal = 1, Unimportant = 0 };

// Who delivers a message: the patient, a nurse or the help doctor.
enum class NotificationSender { Patient = 0, Nurse = 1, HelpDoc = 2 };

// The message of a state and an entry of the case engine's queue of open
// messages (always a copy of the state's). Plain properties.
class NotificationData : public platform::Reflectable {
public:
  // Unimportant, from the patient, 10 seconds, unread.
  NotificationData();
  ~NotificationData() override = default;

  NotificationTypes NotificationType() const { return m_notificationType; }
  void SetNotificationType(NotificationTypes value) { m_notificationType = value; }
  ::NotificationSender NotificationSender() const { return m_notificationSender; }
  void SetNotificationSender(::NotificationSender value) { m_notificationSender = value; }
  // A text template; empty means no message.
  const Str& Text() const { return m_text; }
  void SetText(Str value) { m_text = std::move(value); }
  const Str& ID() const { return m_id; }
  void SetID(Str value) { m_id = std::move(value); }
  int Seconds() const { return m_seconds; }
  void SetSeconds(int value) { m_seconds = value; }
  bool Read() const { return m_read; }
  void SetRead(bool value) { m_read = value; }
  int Time() const { return m_time; }
  void SetTime(int value) { m_time = value; }
  const Str& HeadLine() const { return m_headLine; }
  void SetHeadLine(Str value) { m_headLine = std::move(value); }

  static void Describe(platform::TypeModule& m);

private:
  NotificationTypes m_notificationType = NotificationTypes::Unimportant;
  ::NotificationSender m_notificationSender = ::NotificationSender::Patient;
  Str m_text;
  Str m_id;
  int m_seconds = 0;
  bool m_read = false;
  int m_time = 0;
  Str m_headLine;
};

// A log line of one played case; public fields, the constructor sets
// nothing. No operation of the system makes or reads one.
class CaseLogData : public platform::Reflectable {
public:
  int TimeTillAdmission = 0;
  int TimeTillRelease = 0;
  Str Name;
  // The number of a Difficulties value.
  int Difficulty = 0;
  Str Category;

  static void Describe(platform::TypeModule& m);
};

namespace casedata_detail {
// Registers NotificationTypes and NotificationSender.
void DescribeNotificationEnums(platform::TypeModule& m);
}  // namespace casedata_detail

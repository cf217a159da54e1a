#pragma once

// Triggers, the named flags of game data, states and play, and a transition's
// requirement on one.

#include "casedata/base/IIdentifier.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "platform/core/TypeRegistry.h"

// A named boolean flag: the defined triggers of the game data, the triggers
// of a case's states and those that play has set. Change-notified.
class Trigger : public NotifyingRecord, public virtual IIdentifier {
public:
  // The fixed trigger ids that the game itself sets or tests.
  struct StaticStrings {
    // Set by the case engine every tick: whether the stated main diagnosis
    // (a stated differential diagnosis) is a correct one.
    static constexpr const char* Trigger_CorrectDiagnosis = "Trigger_CorrectDiagnosis";
    static constexpr const char* Trigger_CorrectDifferential = "Trigger_CorrectDifferential";
    // Set once more than a tenth (quarter, half, three quarters) of the
    // required anamnesis questions have been asked.
    static constexpr const char* Trigger_Anamnesis_10P = "Trigger_Anamnesis_10P";
    static constexpr const char* Trigger_Anamnesis_25P = "Trigger_Anamnesis_25P";
    static constexpr const char* Trigger_Anamnesis_50P = "Trigger_Anamnesis_50P";
    static constexpr const char* Trigger_Anamnesis_75P = "Trigger_Anamnesis_75P";
    // Not set by the case engine; the case solver looks for transitions
    // that require it.
    static constexpr const char* Trigger_Anamnesis_100P = "Trigger_Anamnesis_100P";
  };

  Trigger() = default;
  ~Trigger() override = default;

  const Str& ID() const override { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  // Description.
  const Str& Info() const { return m_info; }
  void SetInfo(Str value) { SetAndNotify(m_info, std::move(value), "Info"); }
  // Whether the trigger is set.
  bool Set() const { return m_set; }
  void SetSet(bool value) { SetAndNotify(m_set, value, "Set"); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_id;
  Str m_name;
  Str m_info;
  bool m_set = false;
};

// A transition's requirement on one trigger: set (CheckIfTrue, the default)
// or not set. Change-notified; XML order Name, ID, CheckIfTrue.
class TriggerCondition : public NotifyingRecord, public virtual IIdentifier {
public:
  TriggerCondition() = default;
  ~TriggerCondition() override = default;

  const Str& Name() const { return m_name; }
  void SetName(Str value) { SetAndNotify(m_name, std::move(value), "Name"); }
  // The id of the required trigger.
  const Str& ID() const override { return m_id; }
  void SetID(Str value) { SetAndNotify(m_id, std::move(value), "ID"); }
  bool CheckIfTrue() const { return m_checkIfTrue; }
  void SetCheckIfTrue(bool value) { SetAndNotify(m_checkIfTrue, value, "CheckIfTrue"); }

  static void Describe(platform::TypeModule& m);

private:
  Str m_name;
  Str m_id;
  bool m_checkIfTrue = true;
};

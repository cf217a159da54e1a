#pragma once

// Triggers, the named flags of game data, states and play, and a transition's
// requirement on one.

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "casedata/base/IIdentifier.h"
#include "casedata/base/NotifyingRecord.h"
#include "casedata/base/Record.h"
#include "platform/core/TypeRegistry.h"

// A named boolean flag: the defined triggers of the game data, the triggers
// of a case's states and those that play has set. Change-notified.
//
// The three texts sit in one block that triggers with equal texts share
// (every patient's stay record holds the same few triggers): a text write
// looks the new combination up in a process-wide table of blocks and takes
// the one found, or adds it. The flag stays in the trigger. A block is never
// changed once made, so a write never shows in another trigger.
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

  const Str& ID() const override { return m_texts->id; }
  void SetID(Str value) { SetText(&Texts::id, std::move(value), "ID"); }
  const Str& Name() const { return m_texts->name; }
  void SetName(Str value) { SetText(&Texts::name, std::move(value), "Name"); }
  // Description.
  const Str& Info() const { return m_texts->info; }
  void SetInfo(Str value) { SetText(&Texts::info, std::move(value), "Info"); }
  // Whether the trigger is set.
  bool Set() const { return m_set; }
  void SetSet(bool value) { SetAndNotify(m_set, value, "Set"); }

  static void Describe(platform::TypeModule& m);

  // The texts of a trigger, shared by the triggers that hold equal ones.
  struct Texts {
    Str id;
    Str name;
    Str info;
  };
  // The block of these texts: the table's one, or a new block that the
  // table keeps from now on (a full table hands out unlisted blocks). Equal
  // texts give the same block while the table has room. Thread-safe.
  static std::shared_ptr<const Texts> SharedTexts(Texts texts);
  // The number of blocks in the table, and its limit.
  static std::size_t SharedTextsCount();
  static constexpr std::size_t kSharedTextsLimit = 4096;
  // The block this trigger reads its texts from (for tests).
  const Texts* TextsBlock() const { return m_texts.get(); }

private:
  // The change-notified write of one text: an equal text changes nothing;
  // otherwise the trigger takes the block of its new texts and notifies.
  void SetText(Str Texts::*member, Str value, std::string_view propertyName) {
    if (RecordEquals(m_texts.get()->*member, value)) return;
    Texts changed = *m_texts;
    changed.*member = std::move(value);
    m_texts = SharedTexts(std::move(changed));
    OnPropertyChanged(propertyName);
  }
  // The block of three null texts, made once.
  static const std::shared_ptr<const Texts>& NullTexts();

  std::shared_ptr<const Texts> m_texts = NullTexts();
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

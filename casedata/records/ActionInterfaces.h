#pragma once

// The kinds, states, performers and grades of actions, and the interfaces of
// case-file and searchable entries.

#include <vector>

#include "casedata/base/IIdentifier.h"
#include "casedata/base/Record.h"
#include "platform/core/NullableList.h"

class ActionResult;

// Kinds of action (stored by name; the numbers are what code compares).
enum class ActionTypes {
  None = 0,
  Treatment = 1,
  Examination = 2,
  Lab = 3,
  Transfer = 4,
  Anamnesis = 5,
  Diagnosis = 6,
  CaseComplete = 7
};

// Run-time states of an action.
enum class ActionStates { None = 0, Completed = 1, InProgress = 2, Pending = 3, Aborted = 4 };

// Who performs an action.
enum class Practitioners { None = 0, Doctor = 1, Nurse = 2, Specialist = 3, Extern = 4, Lab = 5 };

// The grade of a result; higher is better.
enum class Correctness { VeryWrong = -2, Wrong = -1, Neutral = 0, Correct = 1, Perfect = 2 };

// An entry with an id, a start time (game seconds) and a kind of action:
// every case-file entry and every score entry.
class IActionID : public virtual IIdentifier {
public:
  ~IActionID() override = default;
  virtual int StartTime() const = 0;
  virtual ActionTypes ActionType() const = 0;
};

// An entry that the patient's case file can list.
class ICaseFileEntry : public virtual IActionID {
public:
  ~ICaseFileEntry() override = default;
  virtual const Str& Name() const = 0;
  virtual Ptr<ActionResult> Result() const = 0;
  virtual ActionStates State() const = 0;
  virtual Practitioners Practitioner() const = 0;
};

// The search words of an entry; a list that may be absent (null until set
// for diagnoses and symptoms, an empty list from the start for actions and
// help entries).
using KeywordList = platform::NullableList<std::vector<Str>>;

// An entry the player can find by search words.
class IKeywords {
public:
  virtual ~IKeywords() = default;
  virtual const KeywordList& Keywords() const = 0;
  virtual void SetKeywords(KeywordList value) = 0;
};

// The spreadsheet column that a catalogue import fills a property from.
// Nothing in the game reads it; it is not stored.
class XlsColumnDef {
public:
  explicit constexpr XlsColumnDef(int column) : m_column(column) {}
  constexpr int Column() const { return m_column; }

private:
  int m_column;
};

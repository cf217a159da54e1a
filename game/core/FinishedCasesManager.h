#pragma once

// FinishedCasesManager: the case data of the patients who left, with their
// result sheets, kept in the save game.

#include <vector>

#include "baselib/Manager.h"
#include "casedata/base/Record.h"

class Case;
class CaseData;

// The case data of the scenario's finished patients, in the order they
// finished (or were loaded). The save game stores each case's XML text
// under the array "Patients"; the result sheets are not part of that text,
// so a loaded case has none. Main thread only.
class FinishedCasesManager : public Manager {
public:
  // The finished cases. Made with the manager, so a load before its first
  // frame is kept.
  std::vector<Ptr<CaseData>> FinishedCases;

  // Appends the played case's data with a new result sheet as its
  // CaseResult, rated from the stay record:
  // - CaseFinished: the last Score entry of type Transfer (the departure)
  //   is graded Perfect or Correct; false without one.
  // - AnamnesisScore, PhysicalExamScore, TransferScore: 3 x good / (good +
  //   bad) over the Score entries of type Anamnesis, Examination and
  //   Transfer, rounded halves to even (Perfect and Correct are good, Wrong
  //   and VeryWrong bad, Neutral neither); 0 without graded entries.
  // - DiagnosisScore: 3 when the stay's MainDiagnosis is a main diagnosis
  //   of a visited state of the case's machines, else 0 (also when the case
  //   engine cannot be built over the machines, which is logged).
  // - CaseCompletedScore: 3 when the case is finished and the patient left
  //   alive (not dead, not to the morgue), else 0.
  // A case without patient or stay record is kept without sheet, with one
  // logged error. A case without case data adds nothing (logged).
  void AddFinishedCase(const Case& finished);

  // The base record, and the XML text of each finished case, in list order,
  // under "Patients". A case that cannot be written is left out (logged).
  Ptr<SaveGameData> Save() override;
  // Restores the base record, then appends each case of "Patients" in
  // order. An element that is not valid case XML is logged with its index
  // and the reader's message and skipped; the others are still read.
  void Load(const Ptr<LoadGameData>& data) override;
};

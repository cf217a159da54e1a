/*
 * Rates a finished case from the graded steps of its stay and keeps the list of finished cases
 * through saving and loading. AddFinishedCase builds a result sheet, fills it with the help of the
 * rating functions above it and hangs it on the case data before listing that. Save turns the
 * listed cases into XML text one by one, and Load reads them back in the same order. Failures are
 * caught per case, so a bad one costs its sheet, its diagnosis rating or its own entry but not the
 * rest of the list.
 */
#include "game/core/FinishedCasesManager.h"

#include <exception>
#include <memory>
#include <string>

#include "casedata/base/SerializationHelper.h"
#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/CaseRecordTypes.h"
#include "casedata/records/CaseResultData.h"
#include "casedata/records/ERHistory.h"
#include "casedata/records/FixedIds.h"
#include "casedata/records/PatientData.h"
#include "casedata/records/ScoreRecords.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Numbers.h"
#include "platform/core/Text.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"

namespace {

// The save game's array of finished cases.
constexpr const char* kPatients = "Patients";
// The rating of a category done well.
constexpr int kFullStars = 3;

std::string CaseName(const CaseData& data) { return platform::TextOf(data.Name()); }

bool IsGood(Correctness grade) { return grade == Correctness::Perfect || grade == Correctness::Correct; }
bool IsBad(Correctness grade) { return grade == Correctness::Wrong || grade == Correctness::VeryWrong; }

// 3 x good / (good + bad) over the stay's graded steps of one type, rounded
// halves to even; 0 without any graded step.
int RatingOf(const ERHistory& stay, ActionTypes type) {
  int good = 0;
  int bad = 0;
  for (const Ptr<ScoreData>& step : stay.Score) {
    if (!step || step->ActionType() != type) continue;
    if (IsGood(step->Correct())) ++good;
    else if (IsBad(step->Correct())) ++bad;
  }
  // Without graded steps the division below would be 0.0 / 0, which gives NaN. A stay with only
  // Neutral steps of this type ends here too.
  if (good + bad == 0) return 0;
  // The cast keeps the fraction that the rounding needs. 1 good and 1 bad give 1.5, which rounds
  // to 2; 5 good and 1 bad give 2.5, which also rounds to 2.
  const double share = static_cast<double>(kFullStars) * good / (good + bad);
  return platform::num::FloatToInt32(platform::num::RoundHalfEven(share));
}

// True when the departure (the last graded Transfer step: release,
// transfer or death) was right.
bool DepartureCorrect(const ERHistory& stay) {
  // Searching from the end lets a later departure overrule an earlier one. The first Transfer step
  // found decides, so a Neutral one gives false even if a Perfect one came before it.
  for (auto it = stay.Score.rbegin(); it != stay.Score.rend(); ++it) {
    if (*it && (*it)->ActionType() == ActionTypes::Transfer) return IsGood((*it)->Correct());
  }
  return false;
}

// True when the stay's main diagnosis is a main diagnosis of a state the
// case visited. The case engine is built over the played machines in
// restore mode, so it reads their histories and enters no state; it gets an
// interpreter of its own, so no patient's script functions are touched.
bool DiagnosisCorrect(const Case& finished, const ERHistory& stay) {
  if (platform::IsNullOrEmpty(stay.MainDiagnosis)) return false;
  try {
    auto interpreter = std::make_shared<Interpreter>("FinishedCase");
    StateLogic engine(interpreter, finished, 0, true, nullptr, std::nullopt);
    return engine.CheckDiagnosis(stay.MainDiagnosis, true) != nullptr;
  } catch (const std::exception& e) {
    platform::Log::Error(platform::Concat("FinishedCasesManager: the diagnosis of the case [",
                                          CaseName(*finished.CaseData()), "] cannot be checked, it is rated 0: ",
                                          platform::MessageWithCauses(e)));
    return false;
  }
}

Ptr<StarRatingData> Stars(int points) {
  auto rating = std::make_shared<StarRatingData>();
  rating->SetPoints(points);
  return rating;
}

}  // namespace

void FinishedCasesManager::AddFinishedCase(const Case& finished) {
  const Ptr<CaseData>& data = finished.CaseData();
  if (!data) {
    platform::Log::Error("FinishedCasesManager: a finished case without case data is not added");
    return;
  }
  Ptr<CaseResultData> sheet;
  try {
    // Throws when the patient or its stay record is absent; the handler still lists the case, so
    // only the rating is lost.
    sheet = std::make_shared<CaseResultData>(*data);
  } catch (const std::exception& e) {
    platform::Log::Error(platform::Concat("FinishedCasesManager: the finished case [", CaseName(*data),
                                          "] is kept without result sheet: ", platform::MessageWithCauses(e)));
    FinishedCases.push_back(data);
    return;
  }
  // The sheet's constructor has checked the patient and its stay record.
  const PatientData& patient = *data->Patient();
  const ERHistory& stay = *patient.History();
  const bool caseFinished = DepartureCorrect(stay);
  // Either sign of death is enough to deny it: the patient's own state or a transfer to the
  // morgue. A correctly graded transfer to the morgue therefore finishes the case but earns 0 for
  // its completion.
  const bool leftAlive = patient.Alive() != PatientData::AliveState::Dead &&
                         platform::TextOf(stay.TransferTo) != StaticStrings::Morgue;
  sheet->SetCaseFinished(caseFinished);
  sheet->SetAnamnesisScore(Stars(RatingOf(stay, ActionTypes::Anamnesis)));
  sheet->SetPhysicalExamScore(Stars(RatingOf(stay, ActionTypes::Examination)));
  // Counts all Transfer steps, while caseFinished looks at the last alone. A wrong step followed
  // by a right one gives 2 stars here and still a finished case.
  sheet->SetTransferScore(Stars(RatingOf(stay, ActionTypes::Transfer)));
  sheet->SetDiagnosisScore(Stars(DiagnosisCorrect(finished, stay) ? kFullStars : 0));
  sheet->SetCaseCompletedScore(Stars(caseFinished && leftAlive ? kFullStars : 0));
  // Comes after the last setter because the move empties sheet. The list shares the data record
  // with the played case, so the result shows on both.
  data->SetCaseResult(std::move(sheet));
  FinishedCases.push_back(data);
}

Ptr<SaveGameData> FinishedCasesManager::Save() {
  casedata::EnsureCaseRecordTypesRegistered();
  auto record = std::make_shared<SaveGameData>();
  record->BaseData = Manager::Save();
  for (const Ptr<CaseData>& finished : FinishedCases) {
    if (!finished) continue;
    try {
      record->XmlData->AddToArray(kPatients, std::make_shared<XmlData>(
                                                 Str(SerializationHelper::WriteDataToString<CaseData>(finished, true))));
    } catch (const std::exception& e) {
      platform::Log::Error(platform::Concat("FinishedCasesManager: the finished case [", CaseName(*finished),
                                            "] cannot be saved and is left out: ", platform::MessageWithCauses(e)));
    }
  }
  return record;
}

void FinishedCasesManager::Load(const Ptr<LoadGameData>& data) {
  // The base class loads even when there is no record, and then gets null.
  Manager::Load(data ? data->BaseData : nullptr);
  if (!data || !data->XmlData) return;
  casedata::EnsureCaseRecordTypesRegistered();
  int index = 0;
  data->XmlData->ForEachInArray(kPatients, [this, &index](const Ptr<XmlData>& element) {
    // Built before any check, so skipped elements are counted too and the number is the position
    // in the array, from 0. The third element reads as [Patients2].
    const std::string at = platform::Concat("FinishedCasesManager: the finished case [", kPatients,
                                            std::to_string(index++), "] is skipped: ");
    if (!element || !element->Data) {
      platform::Log::Error(at + "it holds no text");
      return;
    }
    try {
      Ptr<CaseData> loaded = SerializationHelper::ReadDataFromString<CaseData>(element->Data);
      if (!loaded) {
        platform::Log::Error(at + "it holds no case");
        return;
      }
      FinishedCases.push_back(std::move(loaded));
    } catch (const std::exception& e) {
      platform::Log::Error(at + platform::MessageWithCauses(e));
    }
  });
}

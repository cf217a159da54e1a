#pragma once

// The migration steps that VersionUpdater registers, one function per step
// that changes or checks anything (the plain steps live in the updater).

#include "content/archive/VersionUpdater.h"

namespace content::steps {

using Logger = VersionUpdater::Logger;

// Cases.
Ptr<VersionData> AddCriticalValuesMachine(UpdateResult& result, CaseData& c, const MedicalData*);  // from 0.1.2
Ptr<VersionData> ActivateStateMachines(UpdateResult& result, CaseData& c, const MedicalData*);     // from 0.1.7

// State machines, older form (result, record).
Ptr<VersionData> RemoveTransitionDrugs(UpdateResult& result, StateMachineData& m, const MedicalData*);   // 0.1.0
Ptr<VersionData> CleanModifiersAndIds(UpdateResult& result, StateMachineData& m, const MedicalData*);    // 0.1.1
Ptr<VersionData> CheckQuestionsAndDiagnoses(UpdateResult& result, StateMachineData& m, const MedicalData*);  // 0.1.4
Ptr<VersionData> CheckUrineValues(UpdateResult& result, StateMachineData& m, const MedicalData*);        // 0.1.5
Ptr<VersionData> RemoveOverriddenResults(UpdateResult& result, StateMachineData& m, const MedicalData*);  // 0.1.6

// State machines, AddUpdate form (record, log).
bool SplitPhysicalExamination(StateMachineData& m, const Logger& log, const MedicalData* med);  // 0.1.8
bool ScaleAutoTriggerTimes(StateMachineData& m, const Logger& log, const MedicalData*);         // 0.1.9
bool SetResultPoints(StateMachineData& m, const Logger& log, const MedicalData*);               // 0.2.0
bool FillDiagnosisAndTransferResults(StateMachineData& m, const Logger& log, const MedicalData* med);  // 0.2.1
bool MergeAnamnesisQuestions(StateMachineData& m, const Logger& log, const MedicalData*);       // 0.2.2

}  // namespace content::steps

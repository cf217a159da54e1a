#include "care/CareTypes.h"

#include <mutex>

#include "baselib/SaveGame.h"
#include "care/ActionManager.h"
#include "care/AmbulanceDocJob.h"
#include "care/AutoSolver.h"
#include "care/BudgetManager.h"
#include "care/CareJobs.h"
#include "care/Doctor.h"
#include "care/DoctorController.h"
#include "care/DoctorManager.h"
#include "care/ERDoc.h"
#include "care/GeneralCharacter.h"
#include "care/Janitor.h"
#include "care/NurseIdleJob.h"
#include "care/NurseManagerLogic.h"
#include "care/Nurse.h"
#include "care/PractitionerAction.h"
#include "care/Specialist.h"
#include "care/SpecialistManager.h"
#include "care/Triage.h"
#include "care/TutorialNurse.h"
#include "casedata/records/CaseRecordTypes.h"
#include "platform/core/TypeModule.h"
#include "platform/core/TypeRegistry.h"

void RegisterCareTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    KOVANT_NPC::RegisterType();
    // The action manager's saved members hold case records and old-style events.
    casedata::EnsureCaseRecordTypesRegistered();
    baselib::EnsureSaveGameTypesRegistered();
    platform::TypeRegistry::Global().AddModule("care_services", [](platform::TypeModule& m) {
      m.Class<BudgetManager>("BudgetManager").NoFactory();
      m.Class<DoctorManager>("DoctorManager").NoFactory();
      m.Class<AutoSolver>("AutoSolver").NoFactory();
      m.Class<DoctorController>("DoctorController").NoFactory().Base<KOVANT_NPC>();
      ActionManager::Describe(m);
      // The staff characters and the step that performs their case actions.
      m.Class<Staff>("Staff").NoFactory().Base<KOVANT_NPC>();
      Nurse::Describe(m);
      Specialist::Describe(m);
      ERDoc::Describe(m);
      TutorialNurse::Describe(m);
      GeneralCharacter::Describe(m);
      NurseIdleJob::Describe(m);
      PractitionerAction::Describe(m);
      // The care jobs of the pools and the small staff actions.
      DescribeCareJobs(m);
      // The staff job pools.
      NurseManagerLogic::Describe(m);
      SpecialistManager::Describe(m);
      // The triage nurse and its admission and idle jobs.
      Triage::Describe(m);
      Janitor::Describe(m);
      AmbulanceDocJob::Describe(m);
      Doctor::Describe(m);
    });
  });
}

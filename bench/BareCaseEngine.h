#pragma once

// A patient's case engine without the game around it, the peer of the
// benchmarks that play whole patients: a copy of the patient's own case
// (its name and values drawn) on an interpreter of its own, ticking from
// the same game second.

#include <memory>
#include <string>

#include "casedata/records/Case.h"
#include "casedata/records/CaseData.h"
#include "casedata/records/PatientData.h"
#include "hospital/PatientController.h"
#include "hospital/PatientScriptFunctions.h"
#include "scripting/caseengine/StateLogic.h"
#include "scripting/qsl/Interpreter.h"

namespace bench {

struct BareEngine {
  std::shared_ptr<Case> cas;
  std::shared_ptr<Interpreter> interpreter;
  std::unique_ptr<StateLogic> engine;
};

// The bare engine of the patient, named "Bare_<number>", started at `start`.
inline BareEngine MakeBareEngine(const PatientController& patient, std::size_t number, int start,
                                 const StateLogic::StateLogicOptions& options) {
  BareEngine bare;
  bare.cas = std::make_shared<Case>(patient.Case()->Copy(false));
  bare.cas->CaseData()->Patient()->SetStateMachinesActive(true);
  bare.interpreter = std::make_shared<Interpreter>("Bare_" + std::to_string(number));
  AddPatientValueFunctions(bare.interpreter, bare.cas->CaseData()->Patient());
  bare.engine = std::make_unique<StateLogic>(bare.interpreter, *bare.cas, start, false, [](const std::string&) {},
                                             options);
  return bare;
}

}  // namespace bench

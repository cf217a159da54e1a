#pragma once

// Registration of the case, patient, stay, state machine and scenario records
// with the type registry.

#include "platform/core/TypeRegistry.h"

// Registration of the case, patient, stay, state machine and scenario
// records with the type registry. They build on the catalogue and action
// records of this library's first module ("casedata") and on the scripting
// library's records, so they form a module of their own, added after those.
namespace casedata {

// Registers the case, patient, stay, state machine and scenario records in
// m; each family describes itself beside its classes.
void RegisterCaseRecordTypes(platform::TypeModule& m);

// Adds the module ("casedata_case") to the program's registry once, after
// the modules it builds on (record base, scripting, "casedata"); later
// calls return at once. Call it before the first read, write or copy of
// these records.
void EnsureCaseRecordTypesRegistered();

}  // namespace casedata

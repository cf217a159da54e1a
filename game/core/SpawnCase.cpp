/*
 * Answers both ISavable operations with the same exception, so a spawn request can neither be
 * written nor restored.
 */
#include "game/core/SpawnCase.h"

#include "casedata/base/ListObject.h"

namespace {
constexpr const char* kNotImplemented = "The method or operation is not implemented.";
}

Ptr<XmlData> SpawnCase::Save() { throw NotImplementedException(kNotImplemented); }

void SpawnCase::Load(const Ptr<XmlData>&) { throw NotImplementedException(kNotImplemented); }

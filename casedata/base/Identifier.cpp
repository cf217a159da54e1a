/*
 * Fills an identifier through its notifying setters and renders its name as text.
 */
#include "casedata/base/Identifier.h"

Identifier::Identifier(Str id, Str name) {
  SetID(std::move(id));
  SetName(std::move(name));
}

std::string Identifier::ToString() const { return platform::Concat("ToString-> ", m_name); }

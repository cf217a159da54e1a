/*
 * Throws the nesting error out of line, which leaves just a call in the inlined scopes.
 */
#include "scripting/qsl/Nesting.h"

#include "casedata/base/KovantException.h"
#include "platform/core/Numbers.h"

namespace qsl {
void Nesting::ThrowTooDeep() {
  throw QSLException(
      platform::Concat("The evaluation is nested too deeply (more than ", platform::num::FormatInt(kLimit), " levels)"),
      std::string());
}

}  // namespace qsl

#include "scripting/qsl/Nesting.h"

#include "casedata/base/KovantException.h"
#include "platform/core/Numbers.h"

namespace qsl {
namespace {
thread_local int t_level = 0;
}

int Nesting::Current() { return t_level; }

Nesting::Scope::Scope(int level) : m_saved(t_level) {
  if (level > kLimit) ThrowTooDeep();
  if (level > t_level) t_level = level;
}

Nesting::Scope::~Scope() { t_level = m_saved; }

void Nesting::ThrowTooDeep() {
  throw QSLException(
      platform::Concat("The evaluation is nested too deeply (more than ", platform::num::FormatInt(kLimit), " levels)"),
      std::string());
}

}  // namespace qsl

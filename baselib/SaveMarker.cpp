/*
 * Filters a class's registered members down to the Save-marked ones, in the order AllMembers
 * yields them.
 */
#include "baselib/SaveMarker.h"

namespace baselib {

std::vector<const platform::MemberInfo*> SaveMarkedMembers(const platform::ClassInfo& cls) {
  std::vector<const platform::MemberInfo*> marked;
  for (const platform::MemberInfo* m : cls.AllMembers()) {
    if (HasSaveMarker(*m)) marked.push_back(m);
  }
  return marked;
}

}  // namespace baselib

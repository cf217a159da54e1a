#pragma once

// The Save marker of registered members, and the marked members of a class
// with those of its bases.

#include <vector>

#include "platform/core/TypeRegistry.h"

namespace baselib {

// The Save marker lives in the type registry: a member registered with
// .Save() is stored by the reflection saver, whatever its visibility.
inline bool HasSaveMarker(const platform::MemberInfo& member) { return member.Has(platform::MemberFlag::Save); }

// The marked members of a class, its bases' included (topmost base first,
// in declaration order; an override counts once, at its own level).
std::vector<const platform::MemberInfo*> SaveMarkedMembers(const platform::ClassInfo& cls);

}  // namespace baselib

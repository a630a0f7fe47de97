#pragma once
// What a name of a change holds, as the plans of a change (its way back, its finish, the names of
// their own of its hidden files) and their executor count it: nothing, a version the change recorded
// (its kind), another file, or what cannot be read.

#include "platform/change/analysis.h"

namespace qx::slots {

inline constexpr int kAbsent = -1, kOther = -2, kUnknown = -3;

// What the slot `s` holds: kAbsent, a kind of bytes (ChangeAnalysis::kinds), kOther or kUnknown.
inline int content_of(const ChangeSlot& s) {
    switch (s.holds) {
    case ChangeSlot::Holds::Absent:
        return kAbsent;
    case ChangeSlot::Holds::Version:
        return s.kind;
    case ChangeSlot::Holds::Other:
        return kOther;
    case ChangeSlot::Holds::Unknown:
        return kUnknown;
    }
    return kUnknown;
}

} // namespace qx::slots

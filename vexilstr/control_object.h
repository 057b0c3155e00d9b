// The object shell of the control: creates the control object (the logic
// of vexilstr/control behind the object layer's interfaces).
#pragma once

#include "platform/com/unknown.h"

namespace vexil::str {

/// A new control, asked for `iid`. E_OUTOFMEMORY, or the QueryInterface result.
com::HRESULT createControl(const com::IID& iid, void** out);

/// The interfaces that the control answers, in the order it looks them up.
struct AnsweredInterface {
    const com::IID* iid;
    const char* name;
};
extern const AnsweredInterface kAnsweredInterfaces[22];

}  // namespace vexil::str

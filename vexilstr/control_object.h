// The object shell of the control: creates the control object (the logic
// of vexilstr/control behind the object layer's interfaces).
#pragma once

#include "platform/com/unknown.h"

namespace vexil::str {

/// A new control, asked for `iid`. E_OUTOFMEMORY, or the QueryInterface result.
com::HRESULT createControl(const com::IID& iid, void** out);

}  // namespace vexil::str

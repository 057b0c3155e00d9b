// The control's type library as data: the interface, the event
// dispinterface and the class, with names, GUIDs, DISPIDs, kinds,
// parameters and help strings.
#pragma once

#include <span>

#include "platform/com/type_info.h"

namespace vexil::str {

extern const com::TypeDescription kControlInterfaceType;
extern const com::TypeDescription kControlEventsType;
extern const com::TypeDescription kControlClassType;

/// The members of IVexilStringUpdateCtrl in vtable order: the type
/// information's and Invoke's (each row calls its member on an
/// IVexilStringUpdateCtrl).
std::span<const com::MemberDesc> controlMembers();

}  // namespace vexil::str

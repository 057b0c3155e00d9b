// The windows of the property pages' dialogs (Qt widgets), as the page
// objects of libvexilstr.so make them at Activate. This header includes no
// Qt: the object shell reaches the window layer through it.
#pragma once

#include "vexilstr/page_object.h"

namespace vexil::str::ui {

/// The factory of the pages' windows. It makes a window only where the host
/// runs a QApplication (on its thread); elsewhere Activate fails with E_FAIL.
/// The HWND given to Activate is the parent QWidget* (null: a window of its own).
PageViewFactory& pageViews();

}  // namespace vexil::str::ui

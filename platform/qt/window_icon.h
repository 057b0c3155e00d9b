// The icon of a program's windows, from the pictures that the build
// compiled into the program (vexil_window_icon in cmake/VexilInstall.cmake):
// every size of :/vexil/window-icons/<name>/, so the window system picks the
// one it shows (title bar, task switcher) instead of scaling one picture.
#pragma once

#include <string_view>

#include <QIcon>

namespace vexil {

/// The icon named `name` (the file name of packaging/icons/<name>.svg); a
/// null icon when the program was built without it.
QIcon windowIcon(std::string_view name);

}  // namespace vexil

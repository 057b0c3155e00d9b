// The start of a program with windows: Qt's application object, made so that
// the windows carry the program's application id (the desktop entry's name,
// com.brenlowdevices.<program>) as their Wayland app id and their X11 class,
// and so that a start without a display ends in the program's own words.
//
// Qt ends the process with abort() when no platform plugin comes up (no
// X server, no Wayland compositor): its last words are a fatal message that
// suggests reinstalling. That message is caught while the application object
// is made; the program writes instead that no display was found and how to
// run without one, and exits 1.
#pragma once

#include <memory>
#include <string_view>

#include <QApplication>

namespace vexil {

struct WindowProgram {
    std::string_view program;         ///< the program's name: txhub
    std::string_view headlessOption;  ///< the option that runs it without a window ("" for none)
};

/// com.brenlowdevices.<program>: the name of the program's desktop entry.
std::string applicationId(std::string_view program);

/// The text written when no display was found, without a line end.
std::string noDisplayText(const WindowProgram& program);

/// Qt's application object for `program`, with `argc` and `argv` as Qt
/// reads them (both must outlive it). Without a display this writes
/// noDisplayText to standard error and ends the process with exit status 1.
std::unique_ptr<QApplication> startWindowProgram(int& argc, char** argv, const WindowProgram& program);

}  // namespace vexil

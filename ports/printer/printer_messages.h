// The network error messages of printer-port output, and the message box
// they are shown in. The message box is injected so that the core never
// includes a window toolkit: the window layer implements MessageSink with a
// real box, tests with a recorder.
#pragma once

#include <string_view>

namespace vexil::ports {

/// A plain message box with an OK button.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    /// Shows `text` (single-byte text, lines split at '\n') and returns the
    /// dialog result: kIdOk when the operator confirmed it.
    virtual int showMessage(std::string_view text) = 0;
};

/// Dialog result of the OK button.
inline constexpr int kIdOk = 1;

/// The message for a network error code (5, 8, 50, 59, 67, 487, 1200), or an
/// empty view for any other code.
std::string_view networkErrorMessage(int code);

/// Shows the message for a known code and returns the dialog result; for any
/// other code shows nothing and returns the code unchanged.
int showNetworkError(int code, MessageSink& sink);

}  // namespace vexil::ports

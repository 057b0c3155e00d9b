// The "Active Job" panel: the texts of controls 1002-1008 (job number, file,
// bytes sent, elapsed time, percent complete, file size, status). The
// transmission run writes them; the window shows them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace vexil::txhub {

class ActiveJobPanel {
public:
    static constexpr int kFirstControl = 1002;
    static constexpr int kLastControl = 1008;

    /// Runs after a control's text changed, with its id and new text.
    using Listener = std::function<void(int controlId, const std::string& text)>;
    void setListener(Listener listener) { listener_ = std::move(listener); }

    /// Sets control `controlId` (1002-1008; other ids are ignored).
    void setText(int controlId, std::string_view text);
    /// The text of control `controlId`; "" for other ids.
    const std::string& text(int controlId) const;
    /// Empties controls 1002-1007 (the status stays).
    void clearJob();

private:
    std::array<std::string, kLastControl - kFirstControl + 1> texts_{};
    Listener listener_;
};

}  // namespace vexil::txhub

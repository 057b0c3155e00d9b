/// The operator prompt as the console sees it: it passes everything to the
/// program's own prompt (the window's dialogs, or standard error), except
/// while the console carries out a command. Then the texts the window would
/// show are kept for the console's answer, and the question the page asked
/// before the command is answered Yes.
#pragma once

#include <string>
#include <vector>

#include "txhub/jobs/operator_prompt.h"

namespace vexil::txhub::web {

class ConsolePrompt final : public OperatorPrompt {
public:
    /// `inner` must outlive this prompt.
    explicit ConsolePrompt(OperatorPrompt& inner) : inner_(inner) {}

    /// While it lives, texts are kept instead of shown and questions answered
    /// Yes. Not nested.
    class Capture {
    public:
        explicit Capture(ConsolePrompt& prompt) : prompt_(prompt) {
            prompt_.capturing_ = true;
            prompt_.texts_.clear();
        }
        ~Capture() { prompt_.capturing_ = false; }
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        /// The error and message texts, in order.
        const std::vector<std::string>& texts() const { return prompt_.texts_; }

    private:
        ConsolePrompt& prompt_;
    };

    void showError(std::string_view text) override;
    void showMessage(std::string_view text, MessageIcon icon) override;
    void askYesNo(std::string_view caption, std::string_view text, std::function<void(bool yes)> answer) override;
    BusyAnswer askAbortRetryIgnore(std::string_view text) override;

private:
    OperatorPrompt& inner_;
    bool capturing_ = false;
    std::vector<std::string> texts_;
};

}  // namespace vexil::txhub::web

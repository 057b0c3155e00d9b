// Helpers shared by the Communications Manager's tests: temporary folders,
// files, and recording stand-ins for the operator and the main window.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/calendar.h"
#include "tests/support/files.h"
#include "txhub/app/app_state.h"
#include "txhub/jobs/operator_prompt.h"

namespace vexil::txhub::test {

// The folders, files and times of tests/support, under the names that the
// engine-run and end-to-end tests and the txhub benchmarks use as well.
using test_support::localTime;  // seconds since the epoch of a local date and hour
using test_support::TempDir;
using test_support::writeFile;  // makes the folders above the file

/// The file's bytes, or "" when it cannot be opened.
inline std::string readFile(const std::filesystem::path& file) { return test_support::fileText(file); }

/// Records what the operator would see; answers questions with `answerYes`.
class RecordingPrompt final : public OperatorPrompt {
public:
    struct Question {
        std::string caption;
        std::string text;
    };
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    std::vector<MessageIcon> icons;
    std::vector<Question> questions;
    bool answerYes = false;
    /// When set, questions are kept unanswered here for the test to answer.
    bool deferAnswers = false;
    std::vector<std::function<void(bool)>> pending;

    void showError(std::string_view text) override { errors.emplace_back(text); }
    void showMessage(std::string_view text, MessageIcon icon) override {
        messages.emplace_back(text);
        icons.push_back(icon);
    }
    void askYesNo(std::string_view caption, std::string_view text, std::function<void(bool)> answer) override {
        questions.push_back({std::string(caption), std::string(text)});
        if (deferAnswers) pending.push_back(std::move(answer));
        else answer(answerYes);
    }
    BusyAnswer askAbortRetryIgnore(std::string_view text) override {
        messages.emplace_back(text);
        return BusyAnswer::Abort;
    }
};

/// The main window as the queue sees it: minimised or not; counts closes;
/// records the ports lent to it (and keeps the release of the one lent now)
/// and the failures it was shown.
class FakeFrame final : public FrameWindow {
public:
    bool minimized = false;
    int closed = 0;
    /// "lend COM2", "take back", in order.
    std::vector<std::string> links;
    std::function<void()> release;
    std::vector<std::string> failures;
    /// Run after each lend (with the port's name) and each take-back.
    std::function<void(const std::string&)> onLend;
    std::function<void()> onTakeBack;

    bool isMinimized() const override { return minimized; }
    void closeWindow() override { ++closed; }
    void lendLink(std::string_view name, std::function<void()> releaseLink) override {
        links.push_back("lend " + std::string(name));
        release = std::move(releaseLink);
        if (onLend) onLend(std::string(name));
    }
    void takeBackLink() override {
        links.emplace_back("take back");
        release = nullptr;
        if (onTakeBack) onTakeBack();
    }
    void showFailure(std::string_view text) override { failures.emplace_back(text); }
    /// What the window does when it closes while a port is lent: release it once.
    void releaseLent() {
        if (auto r = std::move(release)) {
            release = nullptr;
            links.emplace_back("released");
            r();
        }
    }
};

}  // namespace vexil::txhub::test

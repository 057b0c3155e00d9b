// Helpers shared by the Communications Manager's tests: temporary folders,
// files, and recording stand-ins for the operator and the main window.
#pragma once

#include "txhub/app/app_state.h"
#include "txhub/app/operator_prompt.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vexil::txhub::test {

/// A fresh folder under the system's temporary folder, removed with all it holds.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "txhub-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& file, const std::string& data) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << data;
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Local time as seconds since the epoch, for a date and hour in the test's zone.
inline std::time_t localTime(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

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
        if (deferAnswers)
            pending.push_back(std::move(answer));
        else
            answer(answerYes);
    }
    BusyAnswer askAbortRetryIgnore(std::string_view text) override {
        messages.emplace_back(text);
        return BusyAnswer::Abort;
    }
};

/// The main window as the queue sees it: minimised or not; counts closes.
class FakeFrame final : public FrameWindow {
public:
    bool minimized = false;
    int closed = 0;
    bool isMinimized() const override { return minimized; }
    void closeWindow() override { ++closed; }
};

} // namespace vexil::txhub::test

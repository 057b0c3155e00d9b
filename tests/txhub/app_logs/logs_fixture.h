// A real application object (document, view, job list) on virtual time,
// with a recording operator and a run that only counts how often it was
// started, for the Error Log, the viewer and the job-view models.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/virtual_loop.h"
#include "tests/support/files.h"
#include "txhub/app/app_state.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"
#include "txhub/app/txhub_view.h"
#include "txhub/engine/run_host.h"
#include "txhub/jobs/operator_prompt.h"

namespace vexil::txhub::logs_test {

using test_support::fileText;
using test_support::TempDir;
using test_support::writeFile;

class Operator final : public OperatorPrompt {
public:
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    bool answer = false;
    void showError(std::string_view text) override { errors.emplace_back(text); }
    void showMessage(std::string_view text, MessageIcon) override { errors.emplace_back(text); }
    void askYesNo(std::string_view, std::string_view text, std::function<void(bool)> cb) override {
        questions.emplace_back(text);
        cb(answer);
    }
    BusyAnswer askAbortRetryIgnore(std::string_view) override { return BusyAnswer::Abort; }
};

class Frame final : public FrameWindow {
public:
    int closed = 0;
    bool isMinimized() const override { return false; }
    void closeWindow() override { ++closed; }
};

/// Counts the runs that command 2000 starts; sends nothing.
class CountingRun final : public TransmissionRun {
public:
    int runs = 0;
    void sendJobs() override { ++runs; }
};

class AppFixture : public ::testing::Test {
protected:
    AppFixture() : loop(clock) {
        app = std::make_unique<CTxhubApp>(loop, home.path(), config / "txhub.ini", prompt, frame);
        app->setTransmissionRun(&run);
    }
    ~AppFixture() override { app.reset(); }

    VirtualClock clock;
    VirtualLoop loop;
    TempDir home;
    TempDir config;
    Operator prompt;
    Frame frame;
    CountingRun run;
    std::unique_ptr<CTxhubApp> app;
};

}  // namespace vexil::txhub::logs_test

// CTxhubApp: the application object of the Communications Manager. It holds
// the flags, owns the document and the view,
// routes the internal commands, receives hand-overs from later starts, and
// keeps the close rule that protects the queue.
//
// One thread: every member runs on the event loop's thread. Commands are
// "sent" (run at once) or "posted" (run by the loop after what is pending).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "platform/message_port.h"
#include "txhub/app/app_state.h"
#include "txhub/engine/run_host.h"
#include "txhub/jobs/operator_prompt.h"

namespace vexil::txhub {

class CTxhubDoc;
class CTxhubView;
class SimulatorHandOver;

class CTxhubApp {
public:
    /// `loop`, `prompt` and `frame` must outlive the application object.
    /// `home` is the home folder (job folders, logs, locbook.ini);
    /// `settingsFile` the program's own settings ("Settings", "Log Options").
    CTxhubApp(EventLoop& loop, std::filesystem::path home, std::filesystem::path settingsFile, OperatorPrompt& prompt,
              FrameWindow& frame);
    ~CTxhubApp();
    CTxhubApp(const CTxhubApp&) = delete;
    CTxhubApp& operator=(const CTxhubApp&) = delete;

    /// The collaborators of the engine; both may stay unset (null), and must
    /// outlive the application object when set.
    void setSimulatorHandOver(SimulatorHandOver* handOver) { simulator_ = handOver; }
    void setTransmissionRun(TransmissionRun* run) { run_ = run; }
    SimulatorHandOver* simulatorHandOver() const { return simulator_; }
    TransmissionRun* transmissionRun() const { return run_; }

    AppFlags& flags() { return flags_; }
    EventLoop& loop() { return loop_; }
    OperatorPrompt& prompt() { return prompt_; }
    FrameWindow& frame() { return frame_; }
    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& settingsFile() const { return settingsFile_; }
    CTxhubDoc& doc() { return *doc_; }
    CTxhubView& view() { return *view_; }

    /// WM_COMMAND sent to the main window: runs the command now. Unknown ids
    /// do nothing; command 32900 needs its text and goes through
    /// queueSubmission.
    void sendCommand(int id);
    /// Command 32900 with the submission `text`: the document queues it;
    /// false when it queued nothing.
    bool queueSubmission(const std::string& text);
    /// WM_COMMAND posted to the main window.
    void postCommand(int id);

    /// Start-up step 7: a non-empty command-line submission is queued by a
    /// posted command 32900. A text longer than 1023 bytes is refused with a
    /// message (false), and counts as nothing queued.
    bool takeCommandLine(std::string_view text);

    /// The message port handler of "BDXCommMgr". A copy-data message is a
    /// hand-over: its text (up to a zero byte) becomes the submission text
    /// and command 32900 runs before the reply, which is 1 when the job was
    /// queued and 0 when it was refused. A text longer than 1023 bytes is
    /// refused with a message and the reply 0. A copy-data message with wParam
    /// kHomeCheckWParam asks whether its text names this copy's home folder
    /// (kSameHome or kOtherHome); it queues nothing. A show request
    /// brings the window to the front (reply 1).
    std::int64_t onPortMessage(const PortMessage& message);

    /// A submission was refused (or there was none): a copy that exits when
    /// idle, with nothing queued and no run, ends as a run over an empty
    /// queue ends.
    void nothingQueued();

    /// A close request (the window's close box, the exit command, SIGTERM or
    /// SIGINT). With rows in the job list: selects them all, sets "exit
    /// pending" and asks for their removal (command 32771); the window stays
    /// (false). With an empty list the window closes (true).
    bool closeRequest();

private:
    EventLoop& loop_;
    std::filesystem::path home_;
    std::filesystem::path settingsFile_;
    OperatorPrompt& prompt_;
    FrameWindow& frame_;
    AppFlags flags_;
    std::unique_ptr<CTxhubDoc> doc_;
    std::unique_ptr<CTxhubView> view_;
    SimulatorHandOver* simulator_ = nullptr;
    TransmissionRun* run_ = nullptr;
};

}  // namespace vexil::txhub

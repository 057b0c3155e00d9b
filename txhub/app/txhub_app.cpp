#include "txhub/app/txhub_app.h"

#include <string>
#include <system_error>

#include "txhub/app/txhub_doc.h"
#include "txhub/app/txhub_view.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/resources.h"

namespace vexil::txhub {

namespace {

std::string tooLong(std::size_t size) {
    return formatResource(kSubmissionTooLong, std::to_string(size), std::to_string(kMaxSubmission));
}

}  // namespace

CTxhubApp::CTxhubApp(EventLoop& loop, std::filesystem::path home, std::filesystem::path settingsFile,
                     OperatorPrompt& prompt, FrameWindow& frame)
    : loop_(loop),
      home_(std::move(home)),
      settingsFile_(std::move(settingsFile)),
      prompt_(prompt),
      frame_(frame),
      doc_(std::make_unique<CTxhubDoc>(*this)),
      view_(std::make_unique<CTxhubView>(*this)) {}

// The view goes first: it refers to queued records through its run state.
CTxhubApp::~CTxhubApp() {
    frame_.detach();
    view_.reset();
    doc_.reset();
}

void CTxhubApp::sendCommand(int id) {
    switch (id) {
    case kCmdSendCommJob: view_->onSendCommJob(); break;
    case kCmdConfirmRemove: doc_->onConfirmRemove(); break;
    case kCmdRemoveSelected: doc_->onRemoveSelected(); break;
    case kCmdViewJob: doc_->onViewJob(); break;
    case kCmdAppExit: closeRequest(); break;
    default: break;
    }
}

bool CTxhubApp::queueSubmission(const std::string& text) { return doc_->onQueueSubmission(text); }

void CTxhubApp::postCommand(int id) {
    loop_.post([this, id] { sendCommand(id); });
}

bool CTxhubApp::takeCommandLine(std::string_view text) {
    if (text.empty()) {
        // Nothing to queue: a copy that exits when idle ends unless the
        // start-up queued something.
        nothingQueued();
        return true;
    }
    if (text.size() > kMaxSubmission) {
        prompt_.showError(tooLong(text.size()));
        nothingQueued();
        return false;
    }
    // The posted command carries its own text: a hand-over that arrives
    // before it runs must not take the place of this submission.
    loop_.post([this, submission = std::string(text)] { queueSubmission(submission); });
    return true;
}

std::int64_t CTxhubApp::onPortMessage(const PortMessage& message) {
    if (message.kind == MessageKind::Show) {
        frame_.bringToFront();
        return 1;
    }
    if (message.wParam == kHomeCheckWParam) {
        std::error_code ec;
        auto asked = std::filesystem::weakly_canonical(message.data, ec);
        if (ec) asked = message.data;
        const auto own = std::filesystem::weakly_canonical(home_, ec);
        return !ec && asked == own ? kSameHome : kOtherHome;
    }
    if (message.data.size() > kMaxSubmission) {
        prompt_.showError(tooLong(message.data.size()));
        nothingQueued();
        return 0;
    }
    // The receiver's buffer is a zero-terminated text: a zero byte ends it.
    // The reply says whether the job was queued.
    return queueSubmission(message.data.substr(0, message.data.find('\0'))) ? 1 : 0;
}

void CTxhubApp::nothingQueued() {
    // A copy that exits when idle and has nothing else to do ends as a run
    // over an empty queue ends.
    if (doc_->empty() && !flags_.sending() && frame_.isMinimized()) postCommand(kCmdSendCommJob);
}

bool CTxhubApp::closeRequest() {
    JobList& list = view_->jobList();
    if (!list.empty()) {
        list.selectAll();
        // Set before asking: a prompt may answer at once, and "No" clears it.
        flags_.exitWhenEmpty();
        sendCommand(kCmdConfirmRemove);
        return false;
    }
    frame_.closeWindow();
    return true;
}

}  // namespace vexil::txhub

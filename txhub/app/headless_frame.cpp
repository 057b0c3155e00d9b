/*
 * Turns what happens in a run without a window into single console lines and an exit status. Each
 * reported failure writes an error line and sets a flag that nothing here clears; closing the
 * frame reads that flag, while a recovery notice leaves it alone. The panel echo works apart from
 * the frame, through a listener that writes status and file changes as progress.
 */
#include "txhub/app/headless_frame.h"

#include <algorithm>
#include <string>

#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_view.h"
#include "txhub/jobs/active_job_panel.h"
#include "txhub/jobs/commands.h"

namespace vexil::txhub {

// "Failed\r\n\t\tCause: busy" becomes "Failed; Cause: busy": the empty piece between CR and LF is
// skipped, so the pair gives one separator.
std::string logTextOnOneLine(std::string_view text) {
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        // Without a further line break the search gives npos, which min turns into the text's end,
        // so the last piece is kept too.
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        if (end > at) {
            if (!line.empty()) line += "; ";
            std::string_view part = text.substr(at, end - at);
            while (!part.empty() && part.front() == '\t') part.remove_prefix(1);
            while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
            line += part;
        }
        at = end + 1;
    }
    return line;
}

HeadlessFrame::HeadlessFrame(EventLoop& loop, bool exitWhenIdle, ConsoleLines& problems)
    : loop_(loop), exitWhenIdle_(exitWhenIdle), problems_(problems) {}

void HeadlessFrame::closeWindow() { loop_.quit(exitWhenIdle_ && jobFailed_ ? 1 : 0); }

void HeadlessFrame::showFailure(std::string_view text) {
    jobFailed_ = true;
    problems_.write(LinePriority::Error, "txhub: error: " + logTextOnOneLine(text));
}

void HeadlessFrame::fileFailed(std::string_view job, std::string_view fileName, std::string_view status) {
    jobFailed_ = true;
    problems_.write(LinePriority::Error, "txhub: error: job " + std::string(job) + ", " + std::string(fileName) + ": " +
                                             logTextOnOneLine(status));
}

void HeadlessFrame::showRecovery(std::string_view text) {
    problems_.write(LinePriority::Notice, "txhub: " + logTextOnOneLine(text));
}

void echoPanel(CTxhubApp& app, ConsoleLines& progress) {
    ActiveJobPanel& panel = app.view().panel();
    // The listener holds references, so the panel and `progress` must live as long as it can be
    // called. The job number is read when the file name changes and must be in the panel by then.
    panel.setListener([&panel, &progress](int id, const std::string& text) {
        if (id == kCtlStatus) {
            progress.write(LinePriority::Info, "Status: " + text);
        } else if (id == kCtlFileName && !text.empty()) {
            progress.write(LinePriority::Info, "File: " + text + " (job " + panel.text(kCtlJobNumber) + ")");
        }
    });
}

}  // namespace vexil::txhub

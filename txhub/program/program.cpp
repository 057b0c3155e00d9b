#include "txhub/program/program.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "platform/folders.h"
#include "platform/message_port.h"
#include "platform/profile.h"
#include "platform/regular_file.h"
#include "platform/signals.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"
#include "txhub/app/txhub_view.h"
#include "txhub/engine/parallel_run.h"
#include "txhub/engine/resubmit.h"
#include "txhub/engine/sim_link.h"
#include "txhub/engine/txlog.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/journal_lines.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"
#include "txhub/jobs/settings_keys.h"
#include "txhub/jobs/submission.h"
#include "txhub/program/service.h"
#include "txhub/web/console_prompt.h"
#include "txhub/web/console_start.h"

namespace vexil::txhub {

void recoverQueue(CTxhubApp& app, std::string_view commandLine) {
    QueueJournal& journal = app.doc().journal();
    FileRefusal why = FileRefusal::None;
    const std::vector<QueueJournal::Entry> entries = journal.load(&why);
    if (why != FileRefusal::None && why != FileRefusal::Missing)
        app.prompt().showError(formatResource(kJournalUnreadable, journal.file().string(), refusalText(why)));
    const std::optional<int> fresh = parseJobNumber(parseSubmission(commandLine).jobNumber);
    const std::filesystem::path& home = app.home();
    TxLog log(home, app.loop().clock(), app.settingsFile(), app.prompt(),
              [&app](bool writing) { app.flags().setWritingLog(writing); });
    const bool logOn = ProfileFile(app.settingsFile())
                           .getInt(settings::kLogOptions, settings::kLogEnabled, settings::kLogEnabledDefault) != 0;

    // The jobs of the journal whose folders are still there are queued
    // again, in their order; the command line's own job is queued by it.
    // Only the journal says what was queued: a job folder it does not list
    // may be one the Site Manager has made and not handed over yet, and is
    // left alone.
    journal.reset({});
    for (const QueueJournal::Entry& entry : entries) {
        const std::filesystem::path folder = jobFolderPath(home, entry.job);
        if ((fresh && entry.job == *fresh) || !isRealFolder(folder)) continue;
        // A folder emptied before the crash went through whole.
        if (removeEmptyFolder(folder)) continue;
        const std::string recovered =
            "Job " + std::to_string(entry.job) + " recovered from the queue of an earlier run";
        log.append(recovered + "\r\n", logOn);
        app.frame().showRecovery(recovered);
        app.queueSubmission(entry.submission);
    }
}

int runFirstCopy(const Options& options, const std::filesystem::path& home, EventLoop& loop, OperatorPrompt& prompt,
                 FrameWindow& frame, const std::function<void(CTxhubApp&)>& attach) {
    CTxhubApp* target = nullptr;
    ServiceManagerLink* manager = nullptr;
    std::uint16_t consolePort = 0;
    std::string error;
    auto port = MessagePort::registerClass(
        kMainClassName, loop,
        [&target, &manager, &consolePort, windowless = options.headless](const PortMessage& message) -> std::int64_t {
            // A later start's questions about this copy (running_copy.h).
            if (const auto reply = manager ? manager->answer(message) : answerAsCopy(message, windowless, consolePort))
                return *reply;
            return target ? target->onPortMessage(message) : 0;
        },
        &error, kMaxPortRequest);
    if (!port) {
        // Another copy may have registered since this one looked for it.
        if (findClass(kMainClassName)) return handOverToRunningCopy(options.submission, home);
        stderrLine(LinePriority::Error, "txhub: cannot register " + std::string(kMainClassName) + ": " + error);
        return 1;
    }

    // The console's commands take the window's texts through this prompt.
    web::ConsolePrompt consolePrompt(prompt);
    CTxhubApp app(loop, home, folders::txhubSettingsFile(), consolePrompt, frame);
    app.flags().portRegistered();
    SimLink simulator(loop, static_cast<std::uint64_t>(::getpid()));
    // One link at a time, or "Parallel Links" (--parallel-links) side by side.
    ParallelRun run(app.view(), app.view(), {}, options.parallelLinks);
    // A simulator job that cannot be handed over stays, is recorded and is shown.
    simulator.setFailureHandler([&app](const std::filesystem::path& folder, const std::string& reason) {
        app.prompt().showError(reason);
        SendJob record;
        record.jobNumberText = folder.filename().string();
        record.jobNumber = parseJobNumber(record.jobNumberText).value_or(0);
        record.profileName = kSimulatorProfile;
        writeResubmitRecord(app.home() / resubmit::kFileName, record, app.loop().clock().now());
    });
    app.setSimulatorHandOver(&simulator);
    app.setTransmissionRun(&run);
    target = &app;
    // Under a service manager SIGTERM stops the program and keeps its queue;
    // --remove-on-close keeps it the close request that removes the queue.
    std::optional<ServiceManagerLink> service;
    if (underServiceManager(options)) manager = &service.emplace(app, run, options.headless);
    const bool stopOnTerm = service && !options.removeOnClose;

    // Without a window, --remove-on-close answers Yes to the removal. When no
    // run is active, no run end will post the exit that "exit pending" waits
    // for: the emptied list is closed at once.
    const bool closeWhenRemoved = options.headless && options.removeOnClose;
    auto signals =
        SignalWatch::install(loop, {SIGTERM, SIGINT}, [&app, &service, closeWhenRemoved, stopOnTerm](int signo) {
            if (signo == SIGTERM && stopOnTerm) {
                service->stop();
                return;
            }
            if (!app.closeRequest() && closeWhenRemoved && !app.flags().sending() && app.view().jobList().empty())
                app.closeRequest();
        });
    if (!signals) {
        sigset_t closeSignals;
        sigemptyset(&closeSignals);
        sigaddset(&closeSignals, SIGTERM);
        sigaddset(&closeSignals, SIGINT);
        ::pthread_sigmask(SIG_UNBLOCK, &closeSignals, nullptr);
        stderrLine(LinePriority::Warning, "txhub: SIGTERM and SIGINT cannot be watched; they end the program at once.");
    }

    if (attach) attach(app);
    std::unique_ptr<web::Console> console =
        web::startConsole(app, consolePrompt, {options.web, options.webInsecure}, &error);
    if (console) {
        std::cerr << "txhub: the console is at " << console->openUrl() << std::endl;
        consolePort = console->port();
        if (manager) manager->setConsolePort(consolePort);
    } else if (!error.empty()) {
        std::cerr << "txhub: no console: " << error << '\n';
        return 1;
    }
    recoverQueue(app, options.submission);
    app.takeCommandLine(options.submission);
    if (service) loop.post([&service] { service->ready(); });
    const int code = loop.run();
    target = nullptr;
    manager = nullptr;
    return code;
}

}  // namespace vexil::txhub

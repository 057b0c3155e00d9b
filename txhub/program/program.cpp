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
#include "txhub/fleet/fleet_hub.h"
#include "txhub/fleet/fleet_setup.h"
#include "txhub/fleet/job_watch.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/journal_lines.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"
#include "txhub/jobs/settings_keys.h"
#include "txhub/jobs/submission.h"
#include "txhub/program/service.h"
#include "txhub/web/console_api.h"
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

namespace {

// The fleet's broker and this copy's name on it, when it is a hub: from
// --broker and --hub, else the settings. A "Broker" setting alone makes no
// hub (it serves --send-to and --hubs).
struct HubRequest {
    std::optional<fleet::BrokerSetup> setup;
    std::string name;
    std::string error;
};

HubRequest hubRequest(const Options& options) {
    HubRequest r;
    const auto settings = folders::txhubSettingsFile();
    r.name = fleet::hubName(settings, options.hub);
    r.setup = fleet::brokerSetup(settings, options.broker, &r.error);
    if (!r.error.empty()) return r;
    if (r.setup && r.name.empty()) {
        if (!options.broker.empty()) r.error = "--broker needs --hub NAME (or the \"Hub\" setting) to take jobs";
        r.setup.reset();
    } else if (!r.setup && !r.name.empty()) {
        r.error = "hub " + r.name + " needs --broker HOST:PORT (or the \"Broker\" setting)";
    }
    return r;
}

}  // namespace

int runFirstCopy(const Options& options, const std::filesystem::path& home, EventLoop& loop, OperatorPrompt& prompt,
                 FrameWindow& frame, const std::function<void(CTxhubApp&)>& attach) {
    HubRequest fleetHub = hubRequest(options);
    if (!fleetHub.error.empty()) {
        stderrLine(LinePriority::Error, "txhub: " + fleetHub.error);
        return 1;
    }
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
    // A hub watches the jobs' ends through the frame.
    fleet::JobWatch watch(frame);
    CTxhubApp app(loop, home, folders::txhubSettingsFile(), consolePrompt,
                  fleetHub.setup ? static_cast<FrameWindow&>(watch) : frame);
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
    std::unique_ptr<fleet::FleetHub> hub;
    web::ConsoleRequest consoleRequest{options.web, options.webInsecure, {}};
    if (fleetHub.setup)
        consoleRequest.broker = [&hub, &fleetHub] {
            if (!hub) return web::BrokerLink{false, fleetHub.setup->host, fleetHub.name, "not started yet"};
            const fleet::BrokerStatus s = hub->status();
            return web::BrokerLink{s.connected, s.broker, hub->name(), s.text};
        };
    std::unique_ptr<web::Console> console = web::startConsole(app, consolePrompt, consoleRequest, &error);
    if (console) {
        std::cerr << "txhub: the console is at " << console->openUrl() << std::endl;
        consolePort = console->port();
        if (manager) manager->setConsolePort(consolePort);
    } else if (!error.empty()) {
        std::cerr << "txhub: no console: " << error << '\n';
        return 1;
    }
    recoverQueue(app, options.submission);
    // The hub's jobs go through the message port's own path, and its state
    // is the console's.
    web::ConsoleApi stateApi(app, consolePrompt);
    if (fleetHub.setup) {
        fleet::HubWiring wiring;
        wiring.consoleState = [&stateApi] { return stateApi.state(); };
        wiring.queue = [&app, &consolePrompt](const std::string& submission, std::string* why) {
            web::ConsolePrompt::Capture capture(consolePrompt);
            const bool queued = app.onPortMessage({MessageKind::CopyData, kHandOverWParam, 0, submission}) == 1;
            if (!queued)
                for (const std::string& text : capture.texts()) *why += (why->empty() ? "" : " ") + text;
            if (!queued && why->empty()) *why = "the submission was refused";
            return queued;
        };
        hub = fleet::FleetHub::start(app, watch, *fleetHub.setup, fleetHub.name, std::move(wiring), &error);
        if (!hub) {
            stderrLine(LinePriority::Error, "txhub: no hub on the broker: " + error);
            return 1;
        }
    }
    app.takeCommandLine(options.submission);
    if (service) loop.post([&service] { service->ready(); });
    const int code = loop.run();
    target = nullptr;
    manager = nullptr;
    return code;
}

}  // namespace vexil::txhub

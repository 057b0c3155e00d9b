/*
 * Runs two one-shot commands against the broker: one hands a job folder to a hub, the other prints
 * the hubs' states. Each builds its own loop and client, sets handlers that write into local
 * variables, and runs the loop until a handler or a limit timer quits it. The outcome is judged by
 * those variables afterwards, not by the loop's exit code. Sending waits for the subscription to
 * be acknowledged first, as an answer published earlier would be missed.
 */
#include "txhub/fleet/fleet_client.h"

#include <ctime>
#include <map>
#include <ostream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/poll_loop.h"
#include "txhub/fleet/broker_client.h"
#include "txhub/fleet/fleet_messages.h"
#include "txhub/fleet/fleet_setup.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/submission.h"

namespace vexil::txhub::fleet {

namespace {

// Characters other than ASCII letters and digits become '-', so "node_1.lab" gives "node-1-lab",
// cut at 32 characters. The buffer is zeroed and one byte longer than the call may fill, so the
// text is closed even when it is cut.
std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "host";
    std::string out;
    for (const char* c = name; *c; ++c)
        out.push_back((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ? *c : '-');
    return out.substr(0, 32);
}

std::optional<BrokerSetup> setupFor(const ClientRequest& request, const std::string& role, std::ostream& err) {
    std::string error;
    auto setup = brokerSetup(request.settingsFile, request.broker, &error);
    if (!setup) {
        err << "txhub: " << (error.empty() ? "no broker: give --broker HOST:PORT (or the \"Broker\" setting)" : error)
            << '\n';
        return std::nullopt;
    }
    // A broker drops the older of two clients with the same id, so the process number keeps
    // commands run side by side on one host apart.
    setup->clientId = "txhub-" + role + "-" + hostName() + "-" + std::to_string(::getpid());
    setup->cleanSession = true;
    return setup;
}

// A client of the command's own loop, on a clean session of its own; none
// with the reason written to `err`.
std::unique_ptr<BrokerClient> clientFor(EventLoop& loop, const ClientRequest& request, const std::string& role,
                                        std::ostream& err) {
    auto setup = setupFor(request, role, err);
    if (!setup) return nullptr;
    std::string error;
    auto client = BrokerClient::create(loop, std::move(*setup), &error);
    if (!client) err << "txhub: " << error << '\n';
    return client;
}

// The job message for the submission's folder; nullopt with the reason.
std::optional<JobMessage> jobFromFolder(const ClientRequest& request, std::string* problem) {
    const Submission s = parseSubmission(request.submission);
    const auto job = parseJobNumber(s.jobNumber);
    if (!s.quotedFieldsClosed || !job) {
        *problem = "the submission is not understood (a job number and three quoted texts are expected)";
        return std::nullopt;
    }
    if (request.submission.size() > kMaxSubmission) {
        *problem = "the submission is " + std::to_string(request.submission.size()) + " bytes long; at most " +
                   std::to_string(kMaxSubmission) + " are allowed";
        return std::nullopt;
    }
    const std::filesystem::path folder = jobFolderPath(request.home, *job);
    JobMessage message;
    for (const std::string& name : listFiles(folder, "*")) {
        auto bytes = readWholeFile(folder / name);
        if (!bytes) {
            *problem = "cannot read " + (folder / name).string();
            return std::nullopt;
        }
        message.files.push_back({name, std::move(*bytes)});
    }
    if (message.files.empty()) {
        *problem = "job " + std::to_string(*job) + " has no files in " + folder.string();
        return std::nullopt;
    }
    // The number is swapped for 0 by position, which relies on it being the very start of the
    // submission: with "12" in front, the text from index 2 on is kept behind the "0".
    message.submission = "0" + request.submission.substr(s.jobNumber.size());
    // The id is made once for each run of the command, and the hub knows a repeated copy by it.
    // The time tells runs apart when a process number comes round again.
    message.id = hostName() + "-" + std::to_string(::getpid()) + "-" + std::to_string(std::time(nullptr)) + "-" +
                 std::to_string(*job);
    return message;
}

}  // namespace

int sendToHub(const ClientRequest& request, std::ostream& out, std::ostream& err) {
    if (const auto problem = hubNameProblem(request.hub)) {
        err << "txhub: " << *problem << '\n';
        return 1;
    }
    std::string problem;
    const auto job = jobFromFolder(request, &problem);
    if (!job) {
        err << "txhub: " << problem << "; nothing was sent.\n";
        return 1;
    }
    PollLoop loop;
    auto client = clientFor(loop, request, "send", err);
    if (!client) return 1;
    const std::string payload = jobMessageText(*job);
    std::optional<EventMessage> answer;
    bool subscribed = false;
    client->onMessage([&](const std::string& topic, const std::string& text, bool) {
        if (topic != eventsTopic(request.hub)) return;
        auto event = readEventMessage(text);
        // The events topic carries the news of the hub's other jobs too, so the id decides. "Sent"
        // and "failed" are not answers to this command and are passed over.
        if (!event || event->id != job->id) return;
        if (event->event == JobEvent::Queued || event->event == JobEvent::Refused) {
            answer = std::move(event);
            loop.quit(0);
        }
    });
    // The job goes once the answer can be heard, and again while none comes.
    client->onSubscribed([&] {
        // The acknowledgement comes again after each reconnect. The job is published here only the
        // first time; after that the timer below and the client's own resending take care of it.
        if (subscribed) return;
        subscribed = true;
        client->publish(jobsTopic(request.hub), payload, false);
    });
    client->subscribe(eventsTopic(request.hub));
    // Sends the same payload with the same id every 5 s, so a hub that has the job answers
    // "queued" again and does not queue it twice. While the link is down nothing is added, or the
    // copies would pile up in the outbox.
    const EventLoop::Id again = loop.startTimer(kSendAgainMs, [&] {
        if (subscribed && client->connected()) client->publish(jobsTopic(request.hub), payload, false);
    });
    const EventLoop::Id limit = loop.startTimer(kSendLimitMs, [&] { loop.quit(1); });
    client->start();
    loop.run();
    loop.stopTimer(again);
    loop.stopTimer(limit);
    // Read before finish(), which clears the connected flag and would make the message below
    // report a missing link.
    const BrokerStatus status = client->status();
    client->finish(std::nullopt, 1000);
    if (!answer) {
        err << "txhub: hub " << request.hub << " did not answer within " << kSendLimitMs / 1000 << " s (the broker "
            << status.broker << ": " << status.text << "); the job may still be queued when the hub comes back.\n";
        return 1;
    }
    if (answer->event == JobEvent::Refused) {
        err << "txhub: hub " << request.hub << " refused the job: " << answer->text << '\n';
        return 1;
    }
    out << "Hub " << request.hub << " queued the job as job " << answer->job << " (id " << job->id << ").\n";
    return 0;
}

int listHubs(const ClientRequest& request, std::ostream& out, std::ostream& err) {
    PollLoop loop;
    auto client = clientFor(loop, request, "list", err);
    if (!client) return 1;
    std::map<std::string, std::string> states;
    client->onMessage([&](const std::string& topic, const std::string& text, bool) {
        const std::string hub = hubOfTopic(topic, "state");
        // A later state of a hub replaces its earlier one, and the map puts the hubs in name order
        // for printing. An empty payload, which is how a retained message is cleared, is not taken
        // as a state.
        if (!hub.empty() && !text.empty()) states[hub] = text;
    });
    bool subscribed = false;
    // Nothing marks the end of the retained states, so the command collects for 1 s after the
    // acknowledgement and prints what has come. Without one, the 10 s limit below ends the wait
    // and subscribed stays false.
    client->onSubscribed([&] {
        subscribed = true;
        loop.startTimer(kHubsGatherMs, [&] { loop.quit(0); });
    });
    client->subscribe(std::string(kTopicRoot) + "+/state");
    const EventLoop::Id limit = loop.startTimer(kHubsLimitMs, [&] { loop.quit(1); });
    client->start();
    loop.run();
    loop.stopTimer(limit);
    const BrokerStatus status = client->status();
    client->finish(std::nullopt, 1000);
    if (!subscribed) {
        err << "txhub: the broker " << status.broker << " did not answer (" << status.text << ").\n";
        return 1;
    }
    for (const auto& [hub, text] : states) {
        // Parsed without exceptions: text that is not JSON gives a value that is no object, and
        // the hub is listed as offline.
        const auto state = nlohmann::json::parse(text, nullptr, false);
        const bool online = state.is_object() && state.value("online", false);
        out << hub << '\t' << (online ? "online" : "offline");
        if (online) {
            std::size_t queued = 0;
            if (state.contains("queue") && state["queue"].is_object() && state["queue"].contains("jobs"))
                queued = state["queue"]["jobs"].size();
            out << '\t' << queued << (queued == 1 ? " job queued" : " jobs queued");
            if (state.contains("active") && state["active"].is_object()) {
                const auto& active = state["active"];
                const std::string jobText = active.value("job", "");
                if (!jobText.empty()) out << "\tjob " << jobText << ": " << active.value("status", "");
            }
        }
        out << '\n';
    }
    if (states.empty()) out << "No hub has a state on the broker " << status.broker << ".\n";
    return 0;
}

}  // namespace vexil::txhub::fleet

/*
 * Turns the command-line words into an Options value and supplies the --help text. parseOptions
 * hands the words and the kOptions table to cli::read, then walks the returned items in order,
 * copying option values into their fields and gathering the remaining words into the submission.
 * It stops at the first error, leaving a message in Options::error; nothing is printed or thrown
 * here, so the caller must look at that field first. valueNeeded and parallelLinksError keep the
 * wording of a missing value and an unusable one the same.
 */
#include "txhub/app/options.h"

#include "platform/command_line.h"
#include "platform/number_text.h"
#include "txhub/jobs/settings_keys.h"

namespace vexil::txhub {

namespace {

// The names must match the literals compared in parseOptions: an option added only here would be
// accepted and then have no effect. Entries with true are the ones whose item.value is
// dereferenced there, and each needs its own message in valueNeeded.
constexpr cli::Option kOptions[] = {
    {"home", true},
    {"headless"},
    {"remove-on-close"},
    {"exit-when-idle"},
    {"help", false, 'h'},
    {"version"},
    {"web", true},
    {"web-insecure"},
    {"web-token"},
    {"broker", true},
    {"hub", true},
    {"send-to", true},
    {"hubs"},
    {"parallel-links", true},
};

std::string parallelLinksError() {
    // The upper bound comes from the settings constant, while usageText spells out 1-1000 by hand;
    // a changed maximum must be carried over there.
    return "--parallel-links needs a count from 1 to " + std::to_string(settings::kParallelLinksMax);
}

// The options whose value must not be empty, and what their message names.
std::string valueNeeded(std::string_view name) {
    if (name == "web") return "--web needs [HOST:]PORT";
    if (name == "broker") return "--broker needs HOST:PORT";
    if (name == "hub") return "--hub needs a name";
    if (name == "send-to") return "--send-to needs a hub's name";
    if (name == "parallel-links") return parallelLinksError();
    // Also the fallback for a name not listed above, so a new value option without its own line
    // would be reported as --home.
    return "--home needs a folder";
}

}  // namespace

// Fields filled before an error keep their values. A repeated value option overwrites the earlier
// one: "--hub A --hub B" leaves B. How options combine is not checked, so --hub without --broker
// passes.
Options parseOptions(std::span<const std::string_view> args) {
    Options o;
    // A flag rather than a test for an empty submission, because the first word may itself be
    // empty: "" followed by "a" gives " a", keeping the blank between them.
    bool firstWord = true;
    // With operandEndsOptions, "--headless 12 --hubs" sets headless, leaves hubs false and yields
    // the submission "12 --hubs".
    for (const cli::Item& item : cli::read(args, kOptions, {.operandEndsOptions = true})) {
        switch (item.kind) {
        case cli::Item::Kind::Option: {
            const std::string_view name = item.option->name;
            // Tested before the assignment below, since an empty path would still make the
            // optional hold a value and look like a chosen folder.
            if (name == "home" && item.value->empty()) {
                o.error = "--home needs a folder";
                return o;
            }
            if (name == "home") o.home = std::filesystem::path(*item.value);
            if (name == "headless") o.headless = true;
            if (name == "remove-on-close") o.removeOnClose = true;
            if (name == "exit-when-idle") o.exitWhenIdle = true;
            // An empty web string means the option was not given, so an empty value has to be
            // refused here or it would pass unnoticed.
            if (name == "web" && item.value->empty()) {
                o.error = "--web needs [HOST:]PORT";
                return o;
            }
            if (name == "web") o.web = *item.value;
            if (name == "web-insecure") o.webInsecure = true;
            if (name == "web-token") o.webToken = true;
            if (name == "parallel-links") {
                o.parallelLinks = parseInteger<int>(*item.value, 1, settings::kParallelLinksMax);
                if (!o.parallelLinks) {
                    o.error = parallelLinksError();
                    return o;
                }
            }
            // These three are plain strings too, with empty standing for absent.
            if ((name == "broker" || name == "hub" || name == "send-to") && item.value->empty()) {
                o.error = valueNeeded(name);
                return o;
            }
            if (name == "broker") o.broker = *item.value;
            if (name == "hub") o.hub = *item.value;
            if (name == "send-to") o.sendTo = *item.value;
            if (name == "hubs") o.hubs = true;
            // Parsing goes on after --help and --version, so a later wrong word can still set
            // error beside them.
            if (name == "help") o.help = true;
            if (name == "version") o.version = true;
            break;
        }
        case cli::Item::Kind::Operand:
            // The submission: the words after the options, joined by single blanks.
            if (!firstWord) o.submission.push_back(' ');
            o.submission.append(item.word);
            firstWord = false;
            break;
        // The marker itself adds nothing to the submission.
        case cli::Item::Kind::EndOfOptions: break;
        // item.option is tested because it may be null; the message then falls back to the one for
        // --home.
        case cli::Item::Kind::MissingValue: o.error = valueNeeded(item.option ? item.option->name : "home"); return o;
        case cli::Item::Kind::Unknown:
        // A value given to a plain switch such as --headless gets the same message as an unknown
        // name.
        case cli::Item::Kind::UnwantedValue: o.error = "unknown option " + std::string(item.word); return o;
        }
    }
    return o;
}

std::string usageText() {
    return "Usage: txhub [--home DIR] [--headless] [--remove-on-close] [--exit-when-idle]\n"
           "             [--web [HOST:]PORT] [--web-insecure] [--parallel-links N]\n"
           "             [--broker HOST:PORT --hub NAME] [--] [SUBMISSION...]\n"
           "       txhub [--broker HOST:PORT] --send-to NAME SUBMISSION... | --hubs\n"
           "       txhub --help | --version | --web-token\n"
           "\n"
           "The VexilNET Communications Manager. It runs once per desktop; a second start\n"
           "hands its submission to the running copy and exits.\n"
           "\n"
           "  --home DIR        home folder with the job folders, logs and locbook.ini\n"
           "                    (else $TXHUB_HOME, else $XDG_DATA_HOME/txhub)\n"
           "  --headless        run without a window; messages go to standard error;\n"
           "                    stops on SIGTERM or SIGINT; writes the active job's\n"
           "                    status and file to standard output, a line each\n"
           "  --remove-on-close with --headless: SIGTERM or SIGINT answers Yes to the\n"
           "                    removal of the queued jobs (the active one is ended),\n"
           "                    and the program exits once the queue is empty\n"
           "  --exit-when-idle  exit when a run ends with the queue empty; the status\n"
           "                    is 1 when a job of the run failed\n"
           "  --web [HOST:]PORT serve the console in the browser there (host 127.0.0.1\n"
           "                    unless given; else the \"Web\" setting); beyond loopback\n"
           "                    it needs TLS (\"WebCertificate\", \"WebKey\") or --web-insecure\n"
           "  --web-insecure    allow the console beyond loopback without TLS\n"
           "  --web-token       print the console's access token and exit\n"
           "  --parallel-links N\n"
           "                    send up to N jobs at once (1-1000), each over a link of\n"
           "                    its own: another COM port, TCP/IP address and port or\n"
           "                    printer port; jobs over one link go in queue order, one\n"
           "                    modem call at a time (else the \"Parallel Links\" setting,\n"
           "                    default 1: one job at a time)\n"
           "  --broker HOST:PORT the fleet's MQTT broker (else the \"Broker\" setting)\n"
           "  --hub NAME        take jobs from the broker as hub NAME (else the \"Hub\"\n"
           "                    setting)\n"
           "  --send-to NAME    send the job folder of SUBMISSION to hub NAME and wait\n"
           "                    until it is queued or refused (at most 30 s)\n"
           "  --hubs            list the hubs on the broker and their states\n"
           "  --                end of the options\n"
           "\n"
           "SUBMISSION: job \"site\" \"profile\" \"address\" errorcheck start stop signtype\n";
}

}  // namespace vexil::txhub

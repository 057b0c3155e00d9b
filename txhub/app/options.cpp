#include "txhub/app/options.h"

namespace vexil::txhub {

Options parseOptions(std::span<const std::string_view> args) {
    Options o;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--remove-on-close") {
            o.removeOnClose = true;
        } else if (a == "--exit-when-idle") {
            o.exitWhenIdle = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--home") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                o.error = "--home needs a folder";
                return o;
            }
            o.home = std::filesystem::path(args[++i]);
        } else if (a.starts_with("--home=")) {
            if (a.size() == 7) {
                o.error = "--home needs a folder";
                return o;
            }
            o.home = std::filesystem::path(a.substr(7));
        } else if (a.starts_with("-") && a.size() > 1) {
            o.error = "unknown option " + std::string(a);
            return o;
        } else {
            break;
        }
    }
    for (std::size_t first = i; i < args.size(); ++i) {
        if (i > first) o.submission.push_back(' ');
        o.submission.append(args[i]);
    }
    return o;
}

std::string usageText() {
    return "Usage: txhub [--home DIR] [--headless] [--remove-on-close] [--exit-when-idle] [--] [SUBMISSION...]\n"
           "       txhub --help | --version\n"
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
           "  --exit-when-idle  exit when a run ends with the queue empty\n"
           "  --                end of the options\n"
           "\n"
           "SUBMISSION: job \"site\" \"profile\" \"address\" errorcheck start stop signtype\n";
}

}  // namespace vexil::txhub

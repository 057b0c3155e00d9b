/*
 * Answers the console's requests with JSON built from the application's live objects and settings
 * file. handle() picks a method by path and verb; reads are built afresh for each request, while
 * changes go through the same document and error log commands the program itself has. Those
 * commands report trouble as prompt texts, so removeQueued() and failedAction() hold a
 * ConsolePrompt::Capture around the command and take any caught text as failure. Text from files
 * passes through displayUtf8() on its way out, with the settings file's name in the save error as
 * an exception.
 */
#include "txhub/web/console_api.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/number_text.h"
#include "platform/profile.h"
#include "txhub/app/display_text.h"
#include "txhub/app/error_log.h"
#include "txhub/app/job_list.h"
#include "txhub/app/log_options.h"
#include "txhub/app/log_viewer.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"
#include "txhub/app/txhub_view.h"
#include "txhub/engine/parallel_run.h"
#include "txhub/jobs/active_job_panel.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"
#include "txhub/jobs/settings_keys.h"
#include "txhub/web/console_prompt.h"

namespace vexil::txhub::web {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

ApiResponse jsonResponse(int status, const json& value) {
    // The replace handler swaps invalid UTF-8 for a substitute character, where the default would
    // throw.
    return {status, "application/json", value.dump(-1, ' ', false, json::error_handler_t::replace)};
}
ApiResponse errorResponse(int status, std::string_view text) {
    return jsonResponse(status, json{{"error", displayUtf8(text)}});
}

// The texts of a row split at its TABs.
std::vector<std::string> columns(std::string_view line) {
    std::vector<std::string> out;
    // An empty column is kept: "7<TAB>North<TAB>" gives "7", "North" and "". For the last column
    // npos serves as the length and takes the rest.
    for (std::size_t start = 0;;) {
        const auto tab = line.find('\t', start);
        out.push_back(displayUtf8(line.substr(start, tab == std::string_view::npos ? tab : tab - start)));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

std::optional<int> jobNumber(std::string_view text) {
    // Requiring a leading digit turns away "-5", "+5" and " 5" before parseInteger() sees them.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    return parseInteger<int>(text, 0, 999999999);
}

json queueJson(CTxhubApp& app) {
    const JobList& list = app.view().jobList();
    json rows = json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A row with fewer columns gives empty texts below, never an index past the end.
        const auto c = columns(list.row(i));
        // The question Remove asks for this row alone: the top row is the
        // active job's (with links side by side, each job being sent).
        const int job = JobList::jobNumberOf(list.row(i));
        const bool active = app.view().sideBySide() ? app.view().isActiveJob(job) : i == 0;
        rows.push_back({{"job", job},
                        {"site", c.size() > 1 ? c[1] : ""},
                        {"phone", c.size() > 2 ? c[2] : ""},
                        {"removeQuestion", resourceString(active ? kStrRemoveWithActive : kStrRemoveSelected)}});
    }
    return json{{"columns", {"Job #", "Site", "Phone Number"}}, {"jobs", rows}};
}

// Ties a JSON key to its visible label and to the control number that ActiveJobPanel::text() is
// asked for. The values and the labels are both built from this one table, so their keys cannot
// drift apart.
struct PanelField {
    const char* key;
    const char* label;
    int id;
};
constexpr PanelField kPanelFields[] = {
    {"job", "Job #:", kCtlJobNumber},
    {"file", "File:", kCtlFileName},
    {"bytesSent", "Bytes Sent:", kCtlBytesSent},
    {"elapsed", "Elapsed Time:", kCtlElapsedTime},
    {"percent", "% Complete:", kCtlPercent},
    {"fileSize", "File Size:", kCtlFileSize},
    {"status", "Status:", kCtlStatus},
};

json panelJson(const ActiveJobPanel& panel) {
    json out = json::object();
    for (const PanelField& f : kPanelFields) out[f.key] = displayUtf8(panel.text(f.id));
    return out;
}

// The panel of the oldest link being sent over (the Active Job panel itself
// with one link), and in "links" every link's, the oldest first.
json activeJson(CTxhubApp& app) {
    CTxhubView& view = app.view();
    const std::vector<const SendJob*> records = view.activeRecords();
    // Stays null with a single link or nothing being sent, and the view's own panel is used then.
    // The first record is taken as the oldest.
    const ActiveJobPanel* oldest =
        view.sideBySide() && !records.empty() ? view.panelOf(records.front()->jobNumber) : nullptr;
    json out = panelJson(oldest ? *oldest : view.panel());
    json labels = json::object();
    for (const PanelField& f : kPanelFields) labels[f.key] = f.label;
    json links = json::array();
    // A record without a panel is skipped, so "links" can be shorter than the list of records.
    for (const SendJob* r : records)
        if (const ActiveJobPanel* p = view.panelOf(r->jobNumber)) links.push_back(panelJson(*p));
    out["sending"] = app.flags().sending();
    out["labels"] = labels;
    out["links"] = links;
    return out;
}

json failedJson(const ErrorLog& log) {
    json rows = json::array();
    for (const std::string& line : log.lines()) {
        const auto c = columns(line);
        // The job number comes from the same function that lineOfJob() searches with, so a number
        // the page sends back finds its line again.
        rows.push_back({{"job", jobNumberOfErrorLine(line)},
                        {"line", displayUtf8(line)},
                        {"site", c.size() > 1 ? c[1] : ""},
                        {"driver", c.size() > 2 ? c[2] : ""},
                        {"timeStamp", c.size() > 3 ? c[3] : ""}});
    }
    return json{{"jobs", rows}, {"deleteQuestion", resourceString(kStrRemoveErrors)}};
}

// Gives the first line with that number if several have it. The index fits only the lines as
// loaded now, so use it before the log is reloaded.
std::optional<std::size_t> lineOfJob(const ErrorLog& log, int job) {
    for (std::size_t i = 0; i < log.lines().size(); ++i)
        if (jobNumberOfErrorLine(log.lines()[i]) == job) return i;
    return std::nullopt;
}

json optionsJson(const fs::path& settingsFile) {
    const LogOptions o = readLogOptions(ProfileFile(settingsFile));
    // With the limit off the days are reported as 0, whatever count was read.
    return json{{"logEnabled", o.logEnabled},
                {"logLimited", o.logLimited},
                {"daysToTrack", o.logLimited ? o.daysToTrack : 0},
                {"clock24", o.clock24},
                {"parallelLinks", parallelLinksSetting(settingsFile)}};
}

json brokerJson(const BrokerLink& link) {
    return json{{"configured", true},
                {"connected", link.connected},
                {"broker", displayUtf8(link.broker)},
                {"hub", displayUtf8(link.hub)},
                {"text", displayUtf8(link.text)}};
}

}  // namespace

// Encodes the display rule's UTF-16 as UTF-8, with one to four bytes for each character.
std::string displayUtf8(std::string_view bytes) {
    const std::u16string wide = displayUtf16(bytes);
    std::string out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // Joins a surrogate pair and steps past its second half: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = 0x1F600, written below as F0 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two bytes: U+00E9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Three bytes: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// log() appends the name to the home folder, so separators and a leading dot are refused to keep
// the path directly inside it. The shortest name that passes has five characters, such as "a.log".
bool plainLogName(std::string_view name) {
    if (name.size() < 5 || name.size() > 255 || !name.ends_with(".log") || name.front() == '.') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

std::string ConsoleApi::state() const {
    json state{{"queue", queueJson(app_)}, {"active", activeJson(app_)}};
    // Without a broker callback the key is left out, whereas "/api/broker" answers with
    // "configured" false.
    if (broker_) state["broker"] = brokerJson(broker_());
    return state.dump();
}

ApiResponse ConsoleApi::handle(std::string_view method, std::string_view path, std::string_view body) {
    const bool get = method == "GET";
    // The answer is passed as a callable and runs only when the method is allowed, so a 405 has no
    // side effect.
    auto only = [&](bool allowed, auto&& answer) -> ApiResponse {
        return allowed ? answer() : errorResponse(405, "This method is not allowed here.");
    };
    if (path == "/api/queue") return only(get, [&] { return jsonResponse(200, queueJson(app_)); });
    if (path == "/api/active") return only(get, [&] { return jsonResponse(200, activeJson(app_)); });
    if (path == "/api/options") {
        if (method == "PUT") return putOptions(body);
        return only(get, [&] { return jsonResponse(200, optionsJson(app_.settingsFile())); });
    }
    if (path == "/api/failed")
        return only(get, [&] {
            // Each request loads its own ErrorLog, so the answer follows the file and not an
            // earlier request.
            ErrorLog log(app_);
            log.reload();
            return jsonResponse(200, failedJson(log));
        });
    if (path == "/api/logs") return only(get, [&] { return logs(); });
    if (path == "/api/broker")
        return only(get, [&] {
            return jsonResponse(200, broker_ ? brokerJson(broker_()) : json{{"configured", false}});
        });

    // These end in a slash, and what follows is the argument: "/api/queue/12" leaves "12". The
    // paths without it were matched above.
    constexpr std::string_view kQueue = "/api/queue/", kFailed = "/api/failed/", kLogs = "/api/logs/";
    if (path.starts_with(kQueue))
        return only(method == "DELETE", [&] { return removeQueued(path.substr(kQueue.size())); });
    if (path.starts_with(kLogs)) return only(get, [&] { return log(path.substr(kLogs.size())); });
    if (path.starts_with(kFailed)) {
        std::string_view rest = path.substr(kFailed.size());
        constexpr std::string_view kResubmit = "/resubmit";
        // Tested before the plain job paths, or "12/resubmit" would be taken whole as a job
        // number. With the suffix removed, "12" is left.
        if (rest.ends_with(kResubmit)) {
            rest.remove_suffix(kResubmit.size());
            return only(method == "POST", [&] { return failedAction(rest, true); });
        }
        if (method == "DELETE") return failedAction(rest, false);
        return only(get, [&] { return failedDetails(rest); });
    }
    return errorResponse(404, "There is no such page.");
}

ApiResponse ConsoleApi::removeQueued(std::string_view jobText) {
    JobList& list = app_.view().jobList();
    const auto job = jobNumber(jobText);
    const std::optional<std::size_t> row = job ? list.findJob(*job) : std::nullopt;
    // An unknown job gets an index one past the end, so the loop below deselects every row. The
    // command then has nothing to work on, and its complaint becomes the 404 text.
    const std::size_t at = row.value_or(list.size());
    // Must exist before the command runs, since its texts are the only sign of failure.
    ConsolePrompt::Capture capture(prompt_);
    // The row alone is selected, as the operator would select it; the page
    // asked the row's question before.
    for (std::size_t i = 0; i < list.size(); ++i) list.setSelected(i, i == at);
    // Worked out before the command, which may change the list and the sending state this is read
    // from.
    const bool active =
        app_.view().sideBySide() ? row && app_.view().isActiveJob(*job) : at == 0 && app_.flags().sending();
    app_.doc().onConfirmRemove();
    // A caught text means 409 if the row was there and the command refused it, 404 if there was no
    // such row. The success answer reads *job, so it relies on the command complaining when
    // nothing is selected.
    if (!capture.texts().empty()) return errorResponse(row ? 409 : 404, capture.texts().front());
    // 202 tells the page that an active job is still being ended; a waiting one is answered with
    // 200.
    return jsonResponse(active ? 202 : 200, json{{"removed", *job}, {"terminating", active}});
}

// Resubmits or deletes one failed job by the pattern of removeQueued(): select its line if found,
// run the command, and judge by the captured texts. With no such line the selection is empty, and
// the command's complaint is sent with 404.
ApiResponse ConsoleApi::failedAction(std::string_view jobText, bool resubmit) {
    ErrorLog log(app_);
    log.reload();
    const auto job = jobNumber(jobText);
    const auto line = job ? lineOfJob(log, *job) : std::nullopt;
    std::vector<std::size_t> selected;
    if (line) selected.push_back(*line);
    ConsolePrompt::Capture capture(prompt_);
    if (resubmit) log.resubmit(selected);
    else log.remove(selected);
    if (!capture.texts().empty()) return errorResponse(line ? 409 : 404, capture.texts().front());
    return jsonResponse(200, json{{resubmit ? "resubmitted" : "deleted", *job}});
}

ApiResponse ConsoleApi::failedDetails(std::string_view jobText) const {
    const auto job = jobNumber(jobText);
    ErrorLog log(app_);
    log.reload();
    // The job must have a line in the log before its details are read, so an unknown number gets a
    // 404 and not a list of fields.
    if (!job || !lineOfJob(log, *job))
        return errorResponse(404, "There is no failed job " + std::string(jobText) + ".");
    const FailedJobDetails d = readFailedJobDetails(ProfileFile(log.file()), *job);
    // The table holds pointers into `d`, so `d` must stay alive and unchanged until the loop below
    // is done.
    const std::pair<const char*, const std::string*> fields[] = {
        {"Job # ", &d.jobNumber},
        {"Site Name:", &d.siteName},
        {"Driver Name:", &d.driverName},
        {"Phone Number:", &d.phoneNumber},
        {"Port:", &d.port},
        {"Baud Rate:", &d.baudRate},
        {"Data Bits:", &d.dataBits},
        {"Parity:", &d.parity},
        {"Network:", &d.network},
        {"Wireless:", &d.wireless},
        {"Error Check:", &d.errorCheck},
        {"Start Time:", &d.startTime},
        {"Stop Time:", &d.stopTime},
        {"Modem Init:", &d.modemInit},
        {"Pager Header:", &d.pagerHeader},
        {"Pager Trailer:", &d.pagerTrailer},
        {"Carrier Phone Number:", &d.carrierPhoneNumber},
        {"Dial Prefix:", &d.dialPrefix},
        {"TCPIP:", &d.tcpip},
        {"IPPort:", &d.ipPort},
        {"IPAddress:", &d.ipAddress},
    };
    json out = json::array();
    for (const auto& [label, value] : fields) out.push_back({{"label", label}, {"value", displayUtf8(*value)}});
    return jsonResponse(200, json{{"job", *job}, {"title", "Details of Failed Job"}, {"fields", out}});
}

ApiResponse ConsoleApi::logs() const {
    std::vector<std::string> names;
    std::error_code ec;
    // If the folder cannot be opened, the error code form gives an empty range, and the page gets
    // an empty list.
    for (const auto& entry : fs::directory_iterator(app_.home(), ec)) {
        const std::string name = entry.path().filename().string();
        if (plainLogName(name) && entry.is_regular_file(ec)) names.push_back(name);
    }
    // Directory order is unspecified, so sorting keeps the list steady. It goes by name:
    // "010225.log" comes before "123124.log".
    std::sort(names.begin(), names.end());
    const std::string today = dailyLogName(app_.loop().clock().localTime());
    return jsonResponse(200, json{{"today", today}, {"logs", names}, {"options", optionsJson(app_.settingsFile())}});
}

// Starts from the stored options, lays the given ones over them, and writes only after every key
// has passed its check, so a 400 leaves the settings file untouched.
ApiResponse ConsoleApi::putOptions(std::string_view body) {
    // What the dialog's OK writes: its three boxes and the days field's text
    // (or a number written as that text), read by the dialog's own rule. A
    // value left out keeps what the dialog would open with.
    const json given = json::parse(body, nullptr, false);
    // Parsing without exceptions yields a discarded value for bad JSON. That is no object either,
    // so broken text and a bare array get the same answer.
    if (!given.is_object())
        return errorResponse(
            400, "The options are a JSON object with logEnabled, logLimited, daysToTrack, clock24 and parallelLinks.");
    const LogOptions now = readLogOptions(ProfileFile(app_.settingsFile()));
    bool enabled = now.logEnabled, limited = now.logLimited, clock24 = now.clock24;
    // Empty when the limit is off, in line with the 0 that optionsJson() reports.
    std::string days = now.logLimited ? std::to_string(now.daysToTrack) : "";
    const int linksRead = parallelLinksSetting(app_.settingsFile());
    int links = linksRead;
    for (const auto& [key, value] : given.items()) {
        bool* flag = key == "logEnabled"   ? &enabled
                     : key == "logLimited" ? &limited
                     : key == "clock24"    ? &clock24
                                           : nullptr;
        if (flag) {
            if (!value.is_boolean()) return errorResponse(400, "\"" + key + "\" is true or false.");
            *flag = value.get<bool>();
        } else if (key == "daysToTrack") {
            // The number 30 becomes the text "30"; a fraction such as 3.5 is refused.
            if (value.is_string()) days = value.get<std::string>();
            else if (value.is_number_integer()) days = value.dump();
            else return errorResponse(400, "\"daysToTrack\" is the text of the days field, or a whole number.");
            if (days.size() > static_cast<std::size_t>(kDaysToTrackMaxLength))
                return errorResponse(400, "\"daysToTrack\" takes at most " + std::to_string(kDaysToTrackMaxLength) +
                                              " characters, as the dialog's field does.");
        } else if (key == "parallelLinks") {
            // The type is checked first, and the range is tested in 64 bits, so a large value is
            // refused before it is narrowed to int.
            if (!value.is_number_integer() || value.get<std::int64_t>() < 1 ||
                value.get<std::int64_t>() > settings::kParallelLinksMax)
                return errorResponse(400, "\"parallelLinks\" is a whole number from 1 to " +
                                              std::to_string(settings::kParallelLinksMax) + ".");
            links = value.get<int>();
        } else {
            return errorResponse(400, "\"" + key + "\" is not one of the options.");
        }
    }
    // The log options go first. If they cannot be written, the link count is not tried.
    ProfileFile file(app_.settingsFile());
    // The count is written only when it changed, as the dialog does: a file
    // without it keeps the default.
    if (!writeLogOptions(file, enabled, limited, days, clock24) ||
        (links != linksRead && !writeParallelLinksSetting(app_.settingsFile(), links))) {
        // The file's name as the dialog shows it (the system's own bytes, not the display rule).
        std::string text = kOptionsNotSaved;
        // The message must contain "%1": without it find() gives npos and replace() throws.
        text.replace(text.find("%1"), 2, app_.settingsFile().string());
        return jsonResponse(500, json{{"error", text}});
    }
    // Read back from the file, so the page shows what was really stored and not what it sent.
    return jsonResponse(200, optionsJson(app_.settingsFile()));
}

// Returns one log's lines. The name is checked before any path is built from it, and the log's
// flag is held only while the file is loaded.
ApiResponse ConsoleApi::log(std::string_view name) {
    if (!plainLogName(name))
        return errorResponse(400, "A log is named by its file name alone (MMDDYY.log), with no folder.");
    const fs::path file = app_.home() / std::string(name);
    std::error_code ec;
    // is_regular_file() follows links, so a symbolic link to a regular file would pass it; the
    // second test turns the link itself away.
    if (!fs::is_regular_file(file, ec) || fs::is_symlink(fs::symlink_status(file, ec)))
        return errorResponse(404, "\"" + std::string(name) + "\" Does Not Exist");
    // The log writer appends in one step on this thread: while it holds the
    // log (a nested wait inside its append) the reader comes back later.
    AppFlags& flags = app_.flags();
    if (flags.writingLog()) return errorResponse(503, "The log is being written; try again.");
    // Marks the log as busy during the load, and must be cleared before the returns below, or
    // later requests would get 503.
    flags.setWritingLog(true);
    const LoadedLog loaded = loadLogFile(file);
    flags.setWritingLog(false);
    // The file may have gone, or be unreadable, although it passed the check above.
    if (!loaded.opened) return errorResponse(404, "\"" + std::string(name) + "\" Does Not Exist");
    json lines = json::array();
    for (const std::string& l : loaded.lines) lines.push_back(displayUtf8(l));
    return jsonResponse(200, json{{"name", std::string(name)}, {"lines", lines}, {"truncated", loaded.truncated}});
}

}  // namespace vexil::txhub::web

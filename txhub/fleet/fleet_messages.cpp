/*
 * Turns the messages between a hub and its senders into JSON text and back, and builds and splits
 * the topics they travel on. A job goes out through jobMessageText and comes in through
 * readJobMessage, which checks the id, the submission and then file after file before it hands
 * over a JobMessage. Events have their own writer and reader, joined by one table of names. File
 * contents travel as base64.
 */
#include "txhub/fleet/fleet_messages.h"

#include <algorithm>

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include "platform/cp1252.h"
#include "txhub/app/display_text.h"

namespace vexil::txhub::fleet {

namespace {

using nlohmann::json;

// Kept in the order of JobEvent: eventName indexes it by the enum value, and readEventMessage
// turns a position back into the enum.
constexpr std::string_view kEventNames[] = {"queued", "refused", "sent", "failed"};

// Ids go in without jsonText, and dump() by default throws on a string that is not UTF-8; with
// this handler the bad bytes become U+FFFD instead.
std::string dumped(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string topic(std::string_view hub, std::string_view leaf) {
    return std::string(kTopicRoot) + std::string(hub) + "/" + std::string(leaf);
}

}  // namespace

std::string jobsTopic(std::string_view hub) { return topic(hub, "jobs"); }
std::string eventsTopic(std::string_view hub) { return topic(hub, "events"); }
std::string stateTopic(std::string_view hub) { return topic(hub, "state"); }

// "vexil/hubs/a/events" with the leaf "events" is cut to "a/events" and gives "a". The split is at
// the first slash, so "vexil/hubs/a/b/events" leaves "b/events", which is not the leaf.
std::string hubOfTopic(std::string_view t, std::string_view leaf) {
    if (!t.starts_with(kTopicRoot)) return {};
    t.remove_prefix(kTopicRoot.size());
    const auto slash = t.find('/');
    if (slash == std::string_view::npos || t.substr(slash + 1) != leaf) return {};
    return std::string(t.substr(0, slash));
}

std::optional<std::string> hubNameProblem(std::string_view name) {
    const bool ok = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
    if (ok) return std::nullopt;
    return "a hub is named by 1 to 64 letters, digits, '-', '_' or '.' (\"" + std::string(name) + "\" is not)";
}

bool validJobId(std::string_view id) {
    // The range also keeps out TAB and line breaks, which JobIds relies on: it writes ids
    // unescaped into its TAB-separated lines.
    return !id.empty() && id.size() <= kMaxJobId &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool plainFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxFileName || name == "." || name == "..") return false;
    // Without the cast, a signed char of 0x80 or more would be negative and count as a control
    // byte, so names with UTF-8 letters would be refused.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

std::optional<JobMessage> readJobMessage(std::string_view payload, std::string* problem, std::string* id) {
    auto refuse = [problem](std::string why) -> std::optional<JobMessage> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    const json doc = json::parse(payload, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return refuse("the message is not a JSON object");
    JobMessage job;
    if (const auto it = doc.find("id"); it != doc.end() && it->is_string()) job.id = it->get<std::string>();
    // Handed out before the id itself is checked, so that a refusal can still name the job; empty
    // when the message has no string id.
    if (id) *id = job.id;
    if (!validJobId(job.id)) return refuse("the job's \"id\" must be 1 to 64 printable characters");
    const auto submission = doc.find("submission");
    if (submission == doc.end() || !submission->is_string()) return refuse("the job has no \"submission\" text");
    job.submission = submission->get<std::string>();
    const auto files = doc.find("files");
    if (files == doc.end() || !files->is_array() || files->empty()) return refuse("the job has no \"files\"");
    std::size_t total = 0;
    for (const json& f : *files) {
        const auto name = f.is_object() ? f.find("name") : f.end();
        const auto data = f.is_object() ? f.find("data") : f.end();
        if (!f.is_object() || name == f.end() || !name->is_string() || data == f.end() || !data->is_string())
            return refuse("each file is {\"name\": ..., \"data\": ...}");
        JobFile file{name->get<std::string>(), {}};
        if (!plainFileName(file.name))
            return refuse("\"" + file.name + "\" is not a plain file name (a name alone, without a folder)");
        if (std::any_of(job.files.begin(), job.files.end(), [&](const JobFile& o) { return o.name == file.name; }))
            return refuse("the file \"" + file.name + "\" is given twice");
        auto bytes = fromBase64(data->get_ref<const std::string&>());
        if (!bytes) return refuse("the data of \"" + file.name + "\" is not base64");
        total += bytes->size();
        // Counts decoded bytes, file by file: exactly 16 MiB (16777216) passes, while 9 MiB
        // followed by 9 MiB is refused at the second file, before later ones are decoded.
        if (total > kMaxJobBytes)
            return refuse("the job's files hold more than " + std::to_string(kMaxJobBytes) + " bytes");
        file.bytes = std::move(*bytes);
        job.files.push_back(std::move(file));
    }
    return job;
}

std::string jobMessageText(const JobMessage& job) {
    json files = json::array();
    for (const JobFile& f : job.files) files.push_back({{"name", jsonText(f.name)}, {"data", toBase64(f.bytes)}});
    return dumped({{"id", job.id}, {"submission", jsonText(job.submission)}, {"files", files}});
}

std::string_view eventName(JobEvent event) { return kEventNames[static_cast<int>(event)]; }

std::string eventText(const EventMessage& e) {
    return dumped({{"id", e.id}, {"job", e.job}, {"event", eventName(e.event)}, {"text", jsonText(e.text)}});
}

std::optional<EventMessage> readEventMessage(std::string_view payload) {
    const json doc = json::parse(payload, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    EventMessage e;
    const auto id = doc.find("id"), job = doc.find("job"), event = doc.find("event"), text = doc.find("text");
    if (id == doc.end() || !id->is_string() || event == doc.end() || !event->is_string()) return std::nullopt;
    e.id = id->get<std::string>();
    // A missing or non-integer job keeps 0 and a missing text stays empty; only the id and a known
    // event name are required.
    if (job != doc.end() && job->is_number_integer()) e.job = job->get<int>();
    if (text != doc.end() && text->is_string()) e.text = text->get<std::string>();
    const auto name = event->get<std::string>();
    const auto at = std::find(std::begin(kEventNames), std::end(kEventNames), name);
    if (at == std::end(kEventNames)) return std::nullopt;
    e.event = static_cast<JobEvent>(at - std::begin(kEventNames));
    return e;
}

std::string stateText(bool online, std::string_view consoleState) {
    json state = {{"online", online}};
    if (online) {
        // Text that does not parse, or is not an object, leaves a plain {"online": true}; from an
        // object just the two keys below are copied.
        const json console = json::parse(consoleState, nullptr, false);
        if (console.is_object())
            for (const char* key : {"queue", "active"})
                if (console.contains(key)) state[key] = console[key];
    }
    return dumped(state);
}

std::string toBase64(std::string_view bytes) {
    // Each started group of 3 bytes takes 4 characters: 4 bytes give 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n =
        ::EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    return out;
}

std::optional<std::string> fromBase64(std::string_view text) {
    // EVP_DecodeBlock takes whole groups of four and counts the padding's
    // zero bytes in: they are taken off again here.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out(3 * (text.size() / 4), '\0');
    if (text.empty()) return out;
    const int n = ::EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    std::size_t padding = 0;
    // "TQ==" decodes to 3 bytes, of which 2 are padding, so 1 is kept; "TWE=" keeps 2.
    if (text.ends_with("==")) padding = 2;
    else if (text.ends_with('=')) padding = 1;
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

// The lone byte 0xE9 is not valid UTF-8, so it is read as Windows-1252 and becomes the two bytes
// C3 A9.
std::string jsonText(std::string_view text) { return isValidUtf8(text) ? std::string(text) : cp1252::toUtf8(text); }

}  // namespace vexil::txhub::fleet

/// The messages of a fleet of hubs on one broker, as JSON:
///
///   vexil/hubs/NAME/jobs    to the hub:   {"id": "...", "submission": "...",
///                                          "files": [{"name": "msg.ezt", "data": "<base64>"}]}
///   vexil/hubs/NAME/events  from the hub: {"id": "...", "job": N, "event": "queued" | "refused"
///                                          | "sent" | "failed", "text": "..."}
///   vexil/hubs/NAME/state   retained:     {"online": true, "queue": {...}, "active": {...}}
///                                         ({"online": false} when the hub is away)
///
/// The base64 of the files is OpenSSL's (libcrypto, which the MQTT client
/// links already).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::txhub::fleet {

inline constexpr std::string_view kTopicRoot = "vexil/hubs/";
/// The longest id a sender may give a job.
inline constexpr std::size_t kMaxJobId = 64;
/// The most bytes the files of one job may hold together.
inline constexpr std::size_t kMaxJobBytes = 16u << 20;
/// The longest file name.
inline constexpr std::size_t kMaxFileName = 255;

std::string jobsTopic(std::string_view hub);
std::string eventsTopic(std::string_view hub);
std::string stateTopic(std::string_view hub);
/// The hub a state or events topic names; empty for any other topic.
std::string hubOfTopic(std::string_view topic, std::string_view leaf);

/// A hub's name: 1-64 letters, digits, '-', '_' or '.', so that it is one
/// level of a topic and part of a client id. The reason when it is not.
std::optional<std::string> hubNameProblem(std::string_view name);

/// A sender's id: 1-64 printable ASCII characters.
bool validJobId(std::string_view id);
/// A file name a job may bring: a name alone, without a folder ('/' or
/// '\\'), not "." or "..", no control byte, at most kMaxFileName bytes.
bool plainFileName(std::string_view name);

struct JobFile {
    std::string name;
    std::string bytes;
};

struct JobMessage {
    std::string id;
    std::string submission;
    std::vector<JobFile> files;
};

/// The message, checked: nullopt with the reason in `problem` (and the id,
/// when it could be read, in `id`) when it is not one the hub takes.
std::optional<JobMessage> readJobMessage(std::string_view payload, std::string* problem, std::string* id);
std::string jobMessageText(const JobMessage& job);

enum class JobEvent { Queued, Refused, Sent, Failed };

struct EventMessage {
    std::string id;
    int job = 0;
    JobEvent event = JobEvent::Queued;
    std::string text;
};

std::string eventText(const EventMessage& event);
std::optional<EventMessage> readEventMessage(std::string_view payload);
std::string_view eventName(JobEvent event);

/// The retained state: online with the console's queue and active job (its
/// JSON text `consoleState`, {"queue": ..., "active": ...}), or offline.
std::string stateText(bool online, std::string_view consoleState);

/// `bytes` in base64, and back (nullopt when `text` is not base64).
std::string toBase64(std::string_view bytes);
std::optional<std::string> fromBase64(std::string_view text);

/// `text` as UTF-8 for a JSON string: valid UTF-8 stays, any other text is
/// read as the suite's single-byte character set.
std::string jsonText(std::string_view text);

}  // namespace vexil::txhub::fleet

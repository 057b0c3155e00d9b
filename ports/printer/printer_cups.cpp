/*
 * Turns a block of bytes into one raw job on a CUPS queue, reaching libcups through function
 * pointers that are filled in on first use. A caller first builds a target, from libcups's own
 * settings or from a server text, and then submits it: the server is connected, the job created,
 * and one document started, written in chunks and finished, all on the same connection. A step
 * runs only when the one before it succeeded, and from the start of the document on a failure also
 * cancels the job. The table of library calls is the only state this code keeps between jobs.
 */
#include "ports/printer/printer_cups.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dlfcn.h>
#include <sys/socket.h>

#include <cups/cups.h>
#include <cups/ipp.h>

namespace vexil::ports {

namespace {

// libcups is loaded the first time a job goes to a queue (or the default
// server is asked for), so that a program that never prints neither links
// nor loads it. The headers give the types; every call goes through here.
constexpr const char* kCupsLibrary = "libcups.so.2";

// Holds one pointer per library call, null until loadCups fills it. The pointers may be called
// only when `loaded` is true, since a look-up that fails half way leaves some of them set and the
// others null.
struct Cups {
    bool loaded = false;
    std::string error;  ///< why the library could not be loaded
// The list is expanded twice, to declare the pointers and to look them up, so a call added here
// gets both. The pointer types come from the CUPS headers through decltype and cannot drift from
// them.
#define VEXIL_CUPS_CALLS(X) \
    X(cupsCancelJob2)       \
    X(cupsDoRequest)        \
    X(cupsFinishDocument)   \
    X(cupsLastError)        \
    X(cupsLastErrorString)  \
    X(cupsServer)           \
    X(cupsStartDocument)    \
    X(cupsUser)             \
    X(cupsWriteRequestData) \
    X(httpAssembleURI)      \
    X(httpClose)            \
    X(httpConnect2)         \
    X(ippAddString)         \
    X(ippDelete)            \
    X(ippFindAttribute)     \
    X(ippGetInteger)        \
    X(ippNewRequest)        \
    X(ippPort)
#define VEXIL_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    VEXIL_CUPS_CALLS(VEXIL_CUPS_POINTER)
#undef VEXIL_CUPS_POINTER
};

Cups loadCups() {
    Cups c;
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a job; RTLD_LOCAL
    // keeps the library's names out of the symbol look-up of others.
    void* handle = ::dlopen(kCupsLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        c.error = std::string("the print library ") + kCupsLibrary + " could not be loaded: " + (why ? why : "");
        return c;
    }
    // The handle stays open for the life of the program.
#define VEXIL_CUPS_LOOK_UP(name)                                                       \
    if (!(c.name = reinterpret_cast<decltype(c.name)>(::dlsym(handle, #name)))) {      \
        c.error = std::string("the print library ") + kCupsLibrary + " has no " #name; \
        return c;                                                                      \
    }
    // The first name that is not found returns with `loaded` still false, so a library that lacks
    // one call counts as not usable at all.
    VEXIL_CUPS_CALLS(VEXIL_CUPS_LOOK_UP)
#undef VEXIL_CUPS_LOOK_UP
#undef VEXIL_CUPS_CALLS
    c.loaded = true;
    return c;
}

/// The library's calls, loaded on first use (once; the answer is kept).
const Cups& cups() {
    // A failed load is kept too, so a library installed later is noticed only after a restart.
    // Threads that arrive here together wait for one load.
    static const Cups c = loadCups();
    return c;
}

constexpr int kConnectTimeoutMs = 30'000;
// Upper limit of one write: a block of 150000 bytes goes out as 65536, 65536 and 18928.
constexpr std::size_t kWriteChunk = 64 * 1024;

// unique_ptr skips its deleter for a null pointer, so a failed connection closes nothing, while
// every later return closes the connection.
struct HttpCloser {
    void operator()(http_t* http) const { cups().httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

std::string describeServer(const CupsQueue& t) {
    if (!t.server.empty() && t.server.front() == '/') return t.server;
    return t.server + ":" + std::to_string(t.port);
}

OutputStatus failed(OutputFailure failure, int code, std::string detail) {
    OutputStatus st;
    st.failure = failure;
    st.systemCode = code;
    st.detail = std::move(detail);
    return st;
}

std::string printerUri(const std::string& queue) {
    // cupsd goes by the resource path; the host part is not looked at.
    char uri[HTTP_MAX_URI];
    const std::string resource = "/printers/" + queue;
    cups().httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, resource.c_str());
    return uri;
}

}  // namespace

CupsQueue defaultServerQueue(std::string_view queue) {
    CupsQueue t;
    t.queue = std::string(queue);
    if (const Cups& c = cups(); c.loaded) {
        t.server = c.cupsServer();
        t.port = c.ippPort();
    } else {
        // Without the library no job can go anywhere; submitRawJob says why.
        const char* env = std::getenv("CUPS_SERVER");
        t.server = env && *env ? env : "localhost";
    }
    return t;
}

// Splits off a port only after a single colon and only when it is 1 to 65535; otherwise the whole
// text is the server and the port stays 631. "ps1:8631" gives ps1 and 8631, while "::1" stays
// whole.
CupsQueue serverQueue(std::string_view server, std::string_view queue) {
    CupsQueue t;
    t.queue = std::string(queue);
    if (!server.empty() && server.front() == '/') {
        t.server = std::string(server);
        return t;
    }
    const auto colon = server.rfind(':');
    if (colon != std::string_view::npos && server.find(':') == colon) {
        int port = 0;
        bool digits = colon + 1 < server.size();
        for (char c : server.substr(colon + 1)) {
            // The limit is tested before the next digit is added, so `port` cannot pass 655359 and
            // a long row of digits cannot overflow the int.
            if (c < '0' || c > '9' || port > 65535) {
                digits = false;
                break;
            }
            port = port * 10 + (c - '0');
        }
        if (digits && port > 0 && port <= 65535) {
            t.server = std::string(server.substr(0, colon));
            t.port = port;
            return t;
        }
    }
    t.server = std::string(server);
    return t;
}

OutputStatus submitRawJob(const CupsQueue& target, const std::uint8_t* bytes, std::size_t length,
                          std::string_view title) {
    if (target.server.empty() || target.queue.empty())
        return failed(OutputFailure::BadPort, 0, "no print server or queue");
    const Cups& c = cups();
    if (!c.loaded) return failed(OutputFailure::ServerDown, 0, c.error);

    int cancel = 0;
    // Cleared first, so that a value found after a failed connection does not stem from an earlier
    // call.
    errno = 0;
    Http http(c.httpConnect2(target.server.c_str(), target.port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                             kConnectTimeoutMs, &cancel));
    if (!http) {
        // libcups records why the connection failed; errno is whatever its
        // clean-up left ("Bad file descriptor" from closing the socket), so
        // it serves only when libcups has nothing to say.
        const int err = errno;
        const bool told = c.cupsLastError() != IPP_STATUS_OK && c.cupsLastErrorString() != nullptr;
        return failed(OutputFailure::ServerDown, err,
                      "print server " + describeServer(target) + " not reachable: " +
                          (told       ? std::string(c.cupsLastErrorString())
                           : err != 0 ? std::string(std::strerror(err))
                                      : std::string("no reason given")));
    }

    // Create-Job is asked for directly on this connection: the server's
    // answer tells a missing queue (client-error-not-found) from a refusal.
    const std::string name(title);
    const std::string uri = printerUri(target.queue);
    const std::string resource = "/printers/" + target.queue;
    // cupsDoRequest frees the request whatever the outcome, so only the response has to be deleted
    // below.
    ipp_t* request = c.ippNewRequest(IPP_OP_CREATE_JOB);
    c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, c.cupsUser());
    c.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
    ipp_t* response = c.cupsDoRequest(http.get(), request, resource.c_str());
    const ipp_status_t createStatus = c.cupsLastError();
    int job = 0;
    // Both ippFindAttribute and ippDelete accept a null response, so without an answer `job`
    // simply stays 0.
    if (ipp_attribute_t* id = c.ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) job = c.ippGetInteger(id, 0);
    const bool answered = response != nullptr;
    c.ippDelete(response);
    // Comes before the test for an answer, because libcups can also report not-found from the HTTP
    // status, without a response to look at.
    if (createStatus == IPP_STATUS_ERROR_NOT_FOUND)
        return failed(OutputFailure::NoSuchQueue, createStatus,
                      "print server " + describeServer(target) + " has no queue " + target.queue);
    if (!answered)
        return failed(OutputFailure::ServerDown, createStatus,
                      "print server " + describeServer(target) + " did not answer: " + c.cupsLastErrorString());
    // The IPP success codes end at IPP_STATUS_OK_EVENTS_COMPLETE. A job id below 1 is treated as a
    // refusal too, as the document could not be tied to a job.
    if (createStatus > IPP_STATUS_OK_EVENTS_COMPLETE || job <= 0)
        return failed(OutputFailure::JobRefused, createStatus,
                      "queue " + target.queue + " refused the job: " + c.cupsLastErrorString());

    auto refuse = [&](const char* step) {
        // Status and text are collected before the cancel, which sets libcups's last error itself
        // and would hide the reason. The job id is reported even though the job failed.
        const ipp_status_t status = c.cupsLastError();
        OutputStatus st =
            failed(OutputFailure::JobRefused, status,
                   std::string("queue ") + target.queue + ": " + step + " failed: " + c.cupsLastErrorString());
        c.cupsCancelJob2(http.get(), target.queue.c_str(), job, 0);
        st.jobId = job;
        return st;
    };

    // The final 1 marks the job's last document, so the server does not wait for another; the raw
    // format asks for the bytes to be passed on unfiltered.
    if (c.cupsStartDocument(http.get(), target.queue.c_str(), job, name.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        return refuse("starting the document");
    for (std::size_t done = 0; done < length;) {
        const std::size_t n = std::min(kWriteChunk, length - done);
        if (c.cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(bytes + done), n) != HTTP_STATUS_CONTINUE)
            return refuse("sending the data");
        done += n;
    }
    // The server's verdict on the whole document comes only here, so the job has not succeeded
    // just because every chunk was accepted.
    const ipp_status_t finish = c.cupsFinishDocument(http.get(), target.queue.c_str());
    if (finish > IPP_STATUS_OK_EVENTS_COMPLETE) return refuse("ending the document");

    OutputStatus st;
    st.jobId = job;
    return st;
}

}  // namespace vexil::ports

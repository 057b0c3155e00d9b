#include "ports/printer/printer_cups.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/socket.h>

#include <cups/cups.h>
#include <cups/ipp.h>

namespace vexil::ports {

namespace {

constexpr int kConnectTimeoutMs = 30'000;
constexpr std::size_t kWriteChunk = 64 * 1024;

struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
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
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.c_str());
    return uri;
}

}  // namespace

CupsQueue defaultServerQueue(std::string_view queue) {
    CupsQueue t;
    t.server = cupsServer();
    t.port = ippPort();
    t.queue = std::string(queue);
    return t;
}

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

    int cancel = 0;
    errno = 0;
    Http http(httpConnect2(target.server.c_str(), target.port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                           kConnectTimeoutMs, &cancel));
    if (!http) {
        // libcups records why the connection failed; errno is whatever its
        // clean-up left ("Bad file descriptor" from closing the socket), so
        // it serves only when libcups has nothing to say.
        const int err = errno;
        const bool told = cupsLastError() != IPP_STATUS_OK && cupsLastErrorString() != nullptr;
        return failed(OutputFailure::ServerDown, err,
                      "print server " + describeServer(target) + " not reachable: " +
                          (told       ? std::string(cupsLastErrorString())
                           : err != 0 ? std::string(std::strerror(err))
                                      : std::string("no reason given")));
    }

    // Create-Job is asked for directly on this connection: the server's
    // answer tells a missing queue (client-error-not-found) from a refusal.
    const std::string name(title);
    const std::string uri = printerUri(target.queue);
    const std::string resource = "/printers/" + target.queue;
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
    ipp_t* response = cupsDoRequest(http.get(), request, resource.c_str());
    const ipp_status_t createStatus = cupsLastError();
    int job = 0;
    if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) job = ippGetInteger(id, 0);
    const bool answered = response != nullptr;
    ippDelete(response);
    if (createStatus == IPP_STATUS_ERROR_NOT_FOUND)
        return failed(OutputFailure::NoSuchQueue, createStatus,
                      "print server " + describeServer(target) + " has no queue " + target.queue);
    if (!answered)
        return failed(OutputFailure::ServerDown, createStatus,
                      "print server " + describeServer(target) + " did not answer: " + cupsLastErrorString());
    if (createStatus > IPP_STATUS_OK_EVENTS_COMPLETE || job <= 0)
        return failed(OutputFailure::JobRefused, createStatus,
                      "queue " + target.queue + " refused the job: " + cupsLastErrorString());

    auto refuse = [&](const char* step) {
        const ipp_status_t status = cupsLastError();
        OutputStatus st =
            failed(OutputFailure::JobRefused, status,
                   std::string("queue ") + target.queue + ": " + step + " failed: " + cupsLastErrorString());
        cupsCancelJob2(http.get(), target.queue.c_str(), job, 0);
        st.jobId = job;
        return st;
    };

    if (cupsStartDocument(http.get(), target.queue.c_str(), job, name.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        return refuse("starting the document");
    for (std::size_t done = 0; done < length;) {
        const std::size_t n = std::min(kWriteChunk, length - done);
        if (cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(bytes + done), n) != HTTP_STATUS_CONTINUE)
            return refuse("sending the data");
        done += n;
    }
    const ipp_status_t finish = cupsFinishDocument(http.get(), target.queue.c_str());
    if (finish > IPP_STATUS_OK_EVENTS_COMPLETE) return refuse("ending the document");

    OutputStatus st;
    st.jobId = job;
    return st;
}

}  // namespace vexil::ports

#include "txhub/engine/site_link.h"

#include "ports/serial/serial_io.h"
#include "signproto/control.h"
#include "txhub/app/send_job.h"

#include <string>

namespace vexil::txhub {

namespace serial = ::vexil::ports::serial;

LinkKind linkKindOf(const SendJob& job) {
    if (job.tcpip != 0) return LinkKind::Tcp;
    if (job.portCode >= ports::kFirstPrinterPort && job.portCode <= ports::kLastPrinterPort) return LinkKind::Printer;
    return LinkKind::Serial;
}

int SerialPortOutput::writeString(const char* text) {
    return serial::writeString(port_, text ? std::string_view(text) : std::string_view(), serial::kTermNone);
}

int SerialPortOutput::write(const std::uint8_t* bytes, std::size_t length) { return port_.write(bytes, length); }

bool SiteLink::isWireless() const { return job && job->wireless != 0; }

bool SiteLink::isModem() const { return job && job->modem != 0; }

bool sendLinkText(SiteLink& link, std::string_view text) {
    // Both roads cut the text at its first NUL, as a text would be.
    const std::string owned(text.substr(0, text.find('\0')));
    if (link.isTcp()) {
        if (!link.tcp) return false;
        const bool ok = link.tcp->sendText(owned.c_str());
        if (!ok) link.socketError = link.tcp->lastError();
        if (link.loop) link.loop->dispatchPending();
        return ok;
    }
    bool ok = false;
    if (link.serial) {
        SerialPortOutput out(*link.serial);
        ok = link.printer ? link.printer->sendText(0, &out, owned.c_str()) >= 0 : out.writeString(owned.c_str()) >= 0;
    } else if (link.printer && link.printerPort != 0) {
        ok = link.printer->sendText(link.printerPort, nullptr, owned.c_str()) == 1;
    }
    if (!waitTransmitEmpty(link)) ok = false;
    return ok;
}

bool sendPreamble(SiteLink& link) {
    if (!link.serial) return true;
    const std::string zeros = signproto::preamble();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(zeros.data());
    SerialPortOutput out(*link.serial);
    const int code =
        link.printer ? link.printer->sendBlock(0, &out, bytes, zeros.size()) : out.write(bytes, zeros.size());
    return code >= 0;
}

bool waitTransmitEmpty(SiteLink& link) {
    if (!link.serial) return true;
    // An empty write-string-and-wait sends nothing and waits, with the event
    // loop running, until the queue has gone out.
    return serial::writeStringAndWait(*link.serial, {}, serial::kTermNone) >= 0;
}

bool pauseLink(SiteLink& link, TickMs ms) {
    if (link.pause) return link.pause(ms);
    if (link.loop) return link.loop->delay(ms);
    return true;
}

}  // namespace vexil::txhub

#include "txhub/engine/sign_check.h"

#include <array>
#include <span>

#include "signproto/bracket.h"
#include "signproto/packets.h"
#include "signproto/status.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

namespace {

// A job file may carry the preamble of zero bytes ahead of its packet; the
// notation and the address list start after it.
std::string_view withoutPreamble(std::string_view bytes) {
    const std::size_t first = bytes.find_first_not_of('\0');
    return first == std::string_view::npos ? std::string_view() : bytes.substr(first);
}

void showStatus(SiteLink& link, int id) {
    if (link.observer) link.observer->status(resourceString(id));
}

int conditionText(signproto::StatusCondition c) {
    switch (c) {
    case signproto::StatusCondition::IllegalCommand: return kStrIllegalCommand;
    case signproto::StatusCondition::ChecksumError: return kStrChecksumError;
    case signproto::StatusCondition::BufferOverflow: return kStrBufferOverflow;
    case signproto::StatusCondition::SerialTimeout: return kStrSerialTimeout;
    case signproto::StatusCondition::FramingError: return kStrFramingError;
    case signproto::StatusCondition::ParityError: return kStrParityError;
    }
    return kStrNoResponse;
}

std::string readAnswer(SiteLink& link) { return link.link ? link.link->readAnswer() : std::string(); }

void dropInput(SiteLink& link) {
    if (link.link) link.link->dropInput();
}

}  // namespace

void SignCheck::clearErrors(SiteLink& link, std::string_view fileHead) {
    showStatus(link, kStrClearingErrors);
    const std::string_view head = withoutPreamble(fileHead);
    addresses_ = signproto::readAddressList(head);
    notation_ = signproto::detectNotation(head);
    dropInput(link);
    for (const signproto::AddressEntry& sign : addresses_) {
        const std::string packet = signproto::clearErrorsPacket(notation_, sign);
        sendPreamble(link);
        sendLinkText(link, packet);
    }
}

void SignCheck::clearErrors(SiteLink& link, std::istream& file) {
    std::string head(kHeaderReadLimit, '\0');
    file.clear();
    file.seekg(0);
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    file.clear();
    file.seekg(0);
    clearErrors(link, head);
}

CheckOutcome SignCheck::checkErrors(SiteLink& link, const SendJob& record, bool errorCheck) {
    dropInput(link);
    CheckOutcome out;
    if (errorCheck && !link.isWireless()) {
        pauseLink(link, kCheckPauseMs);
        showStatus(link, kStrCheckingErrors);
        for (const signproto::AddressEntry& sign : addresses_) {
            const std::string packet = signproto::readStatusPacket(notation_, sign);
            if (notation_ == signproto::Notation::Raw) sendPreamble(link);
            sendLinkText(link, packet);
            out.text += statusText(sign, readAnswer(link));
        }
    }
    // A kept socket error stands in for whatever the sign said: the file's
    // bytes did not all reach it.
    if (link.traits().keepsFailureForCheck && link.link->lastFailure().failed()) {
        out.text = link.link->failureText();
        link.link->clearFailure();
    }
    out.error = !out.text.empty();
    if (!out.error) out.text = resourceString(kStrStatusOk);
    out.logLine = record.fileName + "\t" + record.fileSizeText + "\t" + out.text + "\r\n";
    if (link.observer) link.observer->logLine(out.logLine);
    addresses_.clear();
    return out;
}

std::string statusText(const signproto::AddressEntry& sign, std::string_view answer) {
    const signproto::SignStatus status = signproto::decodeStatus(answer);
    const std::string prefix = std::string(sign.addressText()) + ":";
    if (!status.responded) return prefix + std::string(resourceString(kStrNoResponse));
    std::string text;
    for (signproto::StatusCondition c : status.conditions)
        text += prefix + std::string(resourceString(conditionText(c)));
    return text;
}

std::string capturePacketHeader(std::string_view fileHead) {
    const std::string_view head = withoutPreamble(fileHead);
    return std::string(head.substr(0, signproto::headerLength(head)));
}

std::string clockPacketFor(std::string_view packetHeader, std::time_t now, int hourOffset, bool twentyFourHour,
                           bool wireless) {
    const std::time_t when = now + static_cast<std::time_t>(hourOffset) * 3600;
    std::tm local{};
    localtime_r(&when, &local);
    const std::string packet = signproto::clockPacket(withoutPreamble(packetHeader), local, 0, twentyFourHour);
    if (!wireless) return packet;
    return signproto::toBracket(signproto::decode(packet));
}

void setClock(SiteLink& link, std::string_view packetHeader, int hourOffset, bool twentyFourHour) {
    const std::time_t now = link.loop ? link.loop->clock().now() : std::time(nullptr);
    const bool wireless = link.isWireless();
    const std::string packet = clockPacketFor(packetHeader, now, hourOffset, twentyFourHour, wireless);
    if (wireless && link.job) {
        sendLinkText(link, link.job->pagerHeaderBytes.value_or(link.job->pagerHeader));
    } else {
        sendPreamble(link);
    }
    sendLinkText(link, packet);
    if (wireless && link.traits().pagerClockTrailer && link.job)
        sendLinkText(link, link.job->pagerTrailerBytes.value_or(link.job->pagerTrailer));
}

}  // namespace vexil::txhub

/*
 * Does the calendar arithmetic and packet writing for a sign's clock and error status. addHours()
 * turns a broken-down time into seconds since 1970, adds the offset and splits the result again,
 * so carries into day, month and year come out of the day count. clockPacket() writes the shifted
 * time behind a given header, and its AddressEntry overload first builds that header.
 */
#include "signproto/packets.h"

#include <cstdint>

#include "signproto/control.h"
#include "signproto/packet_writer.h"

namespace vexil::signproto {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years run from March here, so a leap day falls at the very end; January and February count
    // with the year before.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days before the month, counted from March: April gives (153 * 1 + 2) / 5 = 31.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing: day 1460, the last of a leap year, gives 1459 / 365
    // = 3 and stays in its year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    // Division in C++ truncates towards zero; -1 / 12 must give -1 here, so that month -1 becomes
    // December of the year before.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::string twoDigits(int v) {
    std::string s(2, '0');
    s[0] = static_cast<char>('0' + (v / 10) % 10);
    s[1] = static_cast<char>('0' + v % 10);
    return s;
}

}  // namespace

std::tm addHours(const std::tm& local, int hours) {
    // Month first, so that a month out of 0-11 moves the year.
    const std::int64_t mon = local.tm_mon;
    const std::int64_t year = std::int64_t{local.tm_year} + 1900 + floorDiv(mon, 12);
    const std::int64_t month0 = mon - floorDiv(mon, 12) * 12;
    // Counting on from the first of the month lets a tm_mday of 0 or 32 run into the neighbouring
    // month.
    const std::int64_t day0 = daysFromCivil(year, month0 + 1, 1) + local.tm_mday - 1;
    const std::int64_t secs = day0 * 86400 + std::int64_t{local.tm_hour} * 3600 + std::int64_t{local.tm_min} * 60 +
                              local.tm_sec + std::int64_t{hours} * 3600;
    // Rounding down keeps the rest within 0-86399 before 1970 too: -3600 seconds is day -1 at
    // 23:00.
    const std::int64_t days = floorDiv(secs, 86400);
    const std::int64_t rest = secs - days * 86400;
    std::int64_t y = 0, m = 0, d = 0;
    civilFromDays(days, y, m, d);

    std::tm out{};
    out.tm_year = static_cast<int>(y - 1900);
    out.tm_mon = static_cast<int>(m - 1);
    out.tm_mday = static_cast<int>(d);
    out.tm_hour = static_cast<int>(rest / 3600);
    out.tm_min = static_cast<int>(rest / 60 % 60);
    out.tm_sec = static_cast<int>(rest % 60);
    // The second modulo serves negative days: day -5 gives -1, then 6, a Saturday.
    out.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
    out.tm_yday = static_cast<int>(days - daysFromCivil(y, 1, 1));
    out.tm_isdst = -1;
    return out;
}

std::string clockPacket(std::string_view header, const std::tm& local, int hourOffset, bool twentyFourHour) {
    const std::tm t = addHours(local, hourOffset);
    PacketWriter w(detectNotation(header));
    w.beginWithHeader(header);
    w.command(twentyFourHour ? "E'M" : "E'S");
    w.nextCommand();
    w.command("E " + twoDigits(t.tm_hour) + twoDigits(t.tm_min));
    w.nextCommand();
    std::string day = "E&";
    // Sunday, tm_wday 0, becomes 1, and 0x30 makes it the digit '1'.
    day += static_cast<char>((t.tm_wday + 1) | 0x30);
    w.command(day);
    w.nextCommand();
    const int year = t.tm_year + 1900;
    w.command("E;" + twoDigits(t.tm_mon + 1) + twoDigits(t.tm_mday) + twoDigits(((year % 100) + 100) % 100));
    return w.finish();
}

std::string clockPacket(Notation n, const AddressEntry& sign, const std::tm& local, int hourOffset,
                        bool twentyFourHour) {
    std::string header;
    appendControl(header, n, kSoh);
    std::string head;
    head += sign.type;
    head += sign.addressText();
    header += encode(head, n);
    appendControl(header, n, kStx);
    return clockPacket(header, local, hourOffset, twentyFourHour);
}

std::string clearErrorsPacket(Notation n, const AddressEntry& sign) {
    return writePacket(n, sign.type, sign.addressText(), {"E4"});
}

std::string readStatusPacket(Notation n, const AddressEntry& sign) {
    return writePacket(n, sign.type, sign.addressText(), {"F*"});
}

}  // namespace vexil::signproto

/*
 * Checks the way from a site's section in a profile file to the records of a job's files.
 * readSiteSettings turns the section into typed values, with defaults for what is missing or out
 * of range. buildSendJobs then joins those settings with a parsed submission and the files that
 * jobFileNames picks from the job's folder. The small converters for data format, port name,
 * escapes and cap code are tested alone first, because the later tests rely on their results.
 */
#include "txhub/jobs/site_settings.h"

#include <gtest/gtest.h>

#include "tests/txhub/txhub_fixtures.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {
namespace {

using test::TempDir;
using test::writeFile;

// Anything not recognised falls back to 7 data bits and even parity, each judged on its own: "8"
// gives 8 bits with 'E', and "7O1" gives 'E' although it asks for odd.
TEST(SiteSettings, DataFormat) {
    struct Case {
        const char* format;
        int bits;
        char parity;
    };
    const Case cases[] = {{"8N1", 8, 'N'}, {"8n1", 8, 'N'}, {"7E2", 7, 'E'}, {"7O1", 7, 'E'},
                          {"", 7, 'E'},    {"8", 8, 'E'},   {"7N2", 7, 'N'}, {"9X", 7, 'E'}};
    for (const Case& c : cases) {
        EXPECT_EQ(dataBitsFromFormat(c.format), c.bits) << c.format;
        EXPECT_EQ(parityFromFormat(c.format), c.parity) << c.format;
    }
}

// Names match in any letter case but otherwise exactly, so the trailing blank in "COM2 " makes it
// unknown. Unknown names give code 1, the same as COM1.
TEST(SiteSettings, PortNames) {
    struct Case {
        const char* port;
        int code;
    };
    const Case cases[] = {{"COM1", 1}, {"com2", 2}, {"Com3", 3}, {"COM4", 4}, {"COM5", 1},  {"LPT1", 5},
                          {"lpt2", 6}, {"LPT3", 7}, {"LPT4", 1}, {"", 1},     {"COM2 ", 1}, {"garbage", 1}};
    for (const Case& c : cases) EXPECT_EQ(portCodeFromName(c.port), c.code) << c.port;
}

// A backslash takes up to three decimal digits, as long as the value fits in a byte: "\\300" stops
// at 30 and leaves a "0", and "\\1234" is 123, which is '{', followed by "4". Without digits it
// gives a zero byte, except that a doubled backslash gives one backslash.
TEST(SiteSettings, HeaderEscapes) {
    struct Case {
        std::string stored;
        std::string bytes;
    };
    // Expected texts with a zero byte carry their length, as they would otherwise end at it. Some
    // literals are split so that a following digit is not read as part of the hex escape.
    const Case cases[] = {
        {"\\2\\48A", std::string("\x02\x30\x41", 3)},
        {"\\300", std::string("\x1e"
                              "0",
                              2)},
        {"\\\\", "\\"},
        {"\\255", "\xff"},
        {"\\256", std::string("\x19"
                              "6",
                              2)},
        {"\\0", std::string(1, '\0')},
        {"\\x", std::string("\0x", 2)},
        {"ab\\", std::string("ab\0", 3)},
        {"\\1234", std::string("{4", 2)},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeHeaderEscapes(c.stored), c.bytes) << c.stored;
}

TEST(SiteSettings, OnlyTheFirstCapCodeIsReplaced) {
    EXPECT_EQ(replaceCapCode("A[CAP CODE]B[CAP CODE]", "777"), "A777B[CAP CODE]");
    EXPECT_EQ(replaceCapCode("none", "777"), "none");
}

// No input may fail or leave a value unset. In bad.ini each number is unusable in its own way: not
// a number, zero, negative, or above the highest port; each gives the default and not the nearest
// allowed value.
TEST(SiteSettings, MissingFileSectionOrGarbageGiveDefaults) {
    TempDir dir;
    writeFile(dir / "garbage.ini", std::string("\x01\x02[[[\n=\n==x\n[Shop\nPort\n"));
    writeFile(dir / "bad.ini", "[Shop]\nBaud Rate=fast\nPacketSize=0\nPacketDelay=-2\nIPPort=99999\n");
    for (const char* name : {"missing.ini", "garbage.ini", "bad.ini"}) {
        const SiteSettings s = readSiteSettings(ProfileFile(dir / name), "Shop");
        EXPECT_EQ(s.baudRate, 9600) << name;
        EXPECT_EQ(s.packetDelay, 3) << name;
        EXPECT_EQ(s.packetSize, 150) << name;
        EXPECT_EQ(s.portCode, 1) << name;
        EXPECT_EQ(s.dataBits, 7) << name;
        EXPECT_EQ(s.parity, 'E') << name;
        EXPECT_EQ(s.modem + s.wireless + s.tcpip, 0) << name;
        EXPECT_EQ(s.ipPort, 3001) << name;
    }
}

// Both sections ask for wireless and give a header, but the one with a modem must come back with
// an empty header. Escapes are decoded on reading, so \13 becomes a carriage return, while the cap
// code mark stays for buildSendJobs to replace.
TEST(SiteSettings, PagerHeaderIsReadOnlyForWirelessWithoutModem) {
    TempDir dir;
    writeFile(dir / "locbook.ini",
              "[Pager]\r\nWireless=1\r\nPager Header=\\2[CAP CODE]\\13\r\nPager Trailer=\\3\r\nPort=com3\r\n"
              "Data Format=8N1\r\nBaud Rate=2400\r\nPacketSize=80\r\nPacketDelay=5\r\n"
              "[PagerModem]\r\nWireless=1\r\nModem=1\r\nPager Header=\\2\r\nModem Init String=ATZ\r\n"
              "Carrier Phone Number=5550000\r\nDial Prefix=9,\r\n");
    const ProfileFile locbook(dir / "locbook.ini");
    const SiteSettings pager = readSiteSettings(locbook, "pager");
    EXPECT_EQ(pager.pagerHeader, "\x02[CAP CODE]\x0d");
    EXPECT_EQ(pager.pagerTrailer, "\x03");
    EXPECT_EQ(pager.portCode, 3);
    EXPECT_EQ(pager.dataBits, 8);
    EXPECT_EQ(pager.parity, 'N');
    EXPECT_EQ(pager.baudRate, 2400);
    EXPECT_EQ(pager.packetSize, 80);
    EXPECT_EQ(pager.packetDelay, 5);
    const SiteSettings modem = readSiteSettings(locbook, "PagerModem");
    EXPECT_EQ(modem.pagerHeader, "");
    EXPECT_EQ(modem.modemInitString, "ATZ");
    EXPECT_EQ(modem.carrierPhoneNumber, "5550000");
    EXPECT_EQ(modem.dialPrefix, "9,");
}

TEST(SiteSettings, TextValuesAreCutAt99Bytes) {
    TempDir dir;
    writeFile(dir / "locbook.ini", "[S]\nDial Prefix=" + std::string(150, 'x') + "\n");
    EXPECT_EQ(readSiteSettings(ProfileFile(dir / "locbook.ini"), "S").dialPrefix, std::string(99, 'x'));
}

// One submission is built twice, with a wireless TCP/IP site and with default settings, to show
// which fields depend on the site. The receipt, the notes and the folder named like a message must
// not become records, which leaves three.
TEST(SendJob, RecordsCarryTheSubmissionAndTheSite) {
    TempDir dir;
    const auto folder = dir / "12";
    writeFile(folder / "run.seq", "12345");
    writeFile(folder / "b.ezt", "xy");
    writeFile(folder / "a.ezg", "");
    writeFile(folder / "receipt.bp", "r");
    writeFile(folder / "notes.txt", "n");
    std::filesystem::create_directory(folder / "d.ezd");

    SiteSettings site;
    site.wireless = 1;
    site.tcpip = 1;
    // The length is given because of the zero byte: 1 + 10 for the mark + 1 + 4 makes 16.
    site.pagerHeader = std::string("\x02[CAP CODE]\0tail", 16);
    site.pagerTrailer = "[CAP CODE]/[CAP CODE]";
    const Submission s = parseSubmission("12 \"Main St\" \"Net\" \"10.0.0.5\" 1 8 17 3");
    const auto records = buildSendJobs(s, 12, site, folder);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->fileName, "run.seq");
    EXPECT_EQ(records[1]->fileName, "a.ezg");
    EXPECT_EQ(records[2]->fileName, "b.ezt");
    EXPECT_EQ(records[0]->fileSize, 5);
    EXPECT_EQ(records[0]->fileSizeText, "5");
    EXPECT_EQ(records[1]->fileSize, 0);
    const SendJob& r = *records[2];
    EXPECT_EQ(r.jobNumber, 12);
    EXPECT_EQ(r.jobNumberText, "12");
    EXPECT_EQ(r.siteName, "Main St");
    EXPECT_EQ(r.profileName, "Net");
    EXPECT_EQ(r.ipAddress, "10.0.0.5");
    EXPECT_EQ(r.errorCheck, 1);
    EXPECT_EQ(r.startHour, "8");
    EXPECT_EQ(r.stopHour, "17");
    EXPECT_EQ(r.signTypeCode, "3");
    EXPECT_EQ(r.bytesSent, 0);
    // The mark's 10 bytes give way to the 8 of the address, so 16 becomes 14, and what follows the
    // zero byte is kept.
    EXPECT_EQ(r.pagerHeader, std::string("\x02"
                                         "10.0.0.5\0tail",
                                         14));
    // The bytes form ends before the zero byte, so "tail" is not part of it.
    EXPECT_EQ(r.pagerHeaderBytes, "\x02"
                                  "10.0.0.5");
    // Just the first mark is replaced, as in replaceCapCode above.
    EXPECT_EQ(r.pagerTrailerBytes, "10.0.0.5/[CAP CODE]");
    EXPECT_EQ(jobListRow(12, s), "12\tMain St\t10.0.0.5");

    // Not TCP/IP: the address is not the IP address; not wireless: no header bytes.
    const auto plain = buildSendJobs(s, 12, SiteSettings{}, folder);
    EXPECT_EQ(plain[0]->ipAddress, "127.0.0.1");
    // There is no value at all here, which is not the same as a header of zero length.
    EXPECT_FALSE(plain[0]->pagerHeaderBytes.has_value());
    EXPECT_EQ(plain[0]->pagerHeader, "");
}

// The site's values come from one read of the section; each must read as
// the profile's own look-up of that key gives it: names in any letter case
// and with blanks around them, quotes taken off, the first line of a
// duplicated key and the first section of a duplicated name, numbers with a
// sign and trailing text, values cut at 99 bytes.
TEST(SiteSettings, EachValueReadsAsTheProfileReadsItsKey) {
    TempDir dir;
    // The second [NET] must not be merged into the first: its Wireless=1 is ignored and wireless
    // stays 0. Likewise the first IPPORT wins over 3003, and the Modem line is a comment, so modem
    // stays 0.
    writeFile(dir / "locbook.ini",
              "[other]\r\nTCPIP=0\r\n"
              "[ Net ]\r\n  tcpip = +1x\r\nIPPORT=\"3002\"\r\nipport=3003\r\nbaud rate=19200 baud\r\n"
              "port=Com4\r\nDATA FORMAT = 8n1\r\n; Modem=1\r\nModem Init String=\"AT&F\"\r\n"
              "Dial Prefix=" +
                  std::string(120, 'p') +
                  "\r\nCarrier Phone Number=\r\nPacketDelay=-2\r\n"
                  "[NET]\r\nWireless=1\r\n");
    const ProfileFile locbook(dir / "locbook.ini");
    const SiteSettings s = readSiteSettings(locbook, "net");
    EXPECT_EQ(s.tcpip, 1);
    EXPECT_EQ(s.ipPort, 3002);
    EXPECT_EQ(s.baudRate, 19200);
    EXPECT_EQ(s.portCode, 4);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, 'N');
    EXPECT_EQ(s.modem, 0);
    EXPECT_EQ(s.wireless, 0);
    // The range check still applies after the look-up: -2 gives the default of 3.
    EXPECT_EQ(s.packetDelay, 3);
    EXPECT_EQ(s.modemInitString, "AT&F");
    EXPECT_EQ(s.carrierPhoneNumber, "");
    EXPECT_EQ(s.dialPrefix, std::string(99, 'p'));
    // The same as a read of each key on its own.
    const auto text = [&](const char* key) { return locbook.getString("net", key, "", kSiteValueBuffer); };
    // The keys are spelled differently here than in the file, so these reads also depend on names
    // matching in any letter case.
    EXPECT_EQ(s.tcpip, locbook.getInt("net", "TCPIP", 0));
    EXPECT_EQ(s.ipPort, locbook.getInt("net", "IPPort", 3001));
    EXPECT_EQ(s.modemInitString, text("Modem Init String"));
    EXPECT_EQ(s.dialPrefix, text("Dial Prefix"));
}

// Of each fixed file one spelling is kept, while the messages are all listed. Capitals come before
// small letters in byte order, so RUN.SEQ beats run.seq and Config.TBL beats config.tbl, whatever
// order the folder is read in.
TEST(SendJob, TheFirstOfTwoSpellingsOfAFixedFileInByteOrderIsTaken) {
    TempDir dir;
    // The test needs a file system that tells letter case apart; otherwise the two spellings would
    // be one file.
    for (const char* name : {"run.seq", "RUN.SEQ", "config.tbl", "Config.TBL", "b.ezt", "A.EZT"})
        writeFile(dir / name, "x");
    EXPECT_EQ(jobFileNames(dir.path()), (std::vector<std::string>{"Config.TBL", "RUN.SEQ", "A.EZT", "b.ezt"}));
}

// config.tbl and run.seq lead by rule, not by name, as a.ez would sort before both. The fixed
// names must match in full, so run.seq2 is left out, while x.ezt.bak fits the message pattern. A
// missing folder gives an empty list, not an error.
TEST(SendJob, FileOrderIsConfigRunThenMessagesByName) {
    TempDir dir;
    for (const char* name : {"z.ezt", "config.tbl", "m.EZG", "run.seq", "a.ez", "x.ezt.bak", "run.seq2"})
        writeFile(dir / name, "x");
    EXPECT_EQ(jobFileNames(dir.path()),
              (std::vector<std::string>{"config.tbl", "run.seq", "a.ez", "m.EZG", "x.ezt.bak", "z.ezt"}));
    EXPECT_TRUE(jobFileNames(dir / "missing").empty());
}

}  // namespace
}  // namespace vexil::txhub

// The rewrite of "config.tbl": the slot arithmetic, the codes of each kind of
// entry in each notation with a checksum that stays right, and the files of
// a job folder.
#include "txhub/engine/file_convert.h"

#include <csignal>
#include <functional>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "signproto/memory_config.h"
#include "signproto/notation.h"
#include "signproto/packet_writer.h"
#include "tests/support/calendar.h"
#include "tests/support/files.h"
#include "txhub/jobs/job_folder.h"

namespace vexil::txhub {
namespace {

namespace fs = std::filesystem;

// 5 March 2005 at the given hour, as the conversion takes its time.
std::tm at(int hour, int minute) { return test_support::civilTime(2005, 3, 5, hour, minute); }

TEST(TimeSlot, StartSlotsFromHourMinuteAndOffset) {
    struct Case {
        int hour, minute, offset, slot;
    };
    const Case cases[] = {
        {14, 37, 0, 0x57},                    // 14 x 6 + 3 - 1 = 86, plus 1 for the 7
        {14, 35, 0, 0x56},                    // a last digit of 5 is not above 5
        {0, 5, 0, 0x8F},                      // slot -1 is the day's last
        {0, 0, 0, 0x8F},   {0, 6, 0, 0x00},   // rounded up out of -1: never past 8F
        {23, 59, 0, 0x8F}, {22, 0, 2, 0x8F},  // (22 + 2) x 6 - 1 = 143
        {23, 0, 2, 0x06},                     // 149 is lowered by 143
        {5, 0, -10, 0x8F},                    // a negative slot becomes 143
    };
    for (const Case& c : cases)
        EXPECT_EQ(startSlot(c.hour, c.minute, c.offset), c.slot) << c.hour << ":" << c.minute << " +" << c.offset;
    EXPECT_EQ(keepSlot(300), 300 - 2 * 143);
    EXPECT_EQ(slotCode(0x8F), "8F");
    EXPECT_EQ(slotCode(5), "05");
}

TEST(HourOffset, ReadAsAtoiReadsIt) {
    EXPECT_EQ(hourOffsetOf("2"), 2);
    EXPECT_EQ(hourOffsetOf(" -3x"), -3);
    EXPECT_EQ(hourOffsetOf("abc"), 0);
    EXPECT_EQ(hourOffsetOf(""), 0);
}

// A configuration packet: SOH Z00 STX "E$" entries ETX checksum EOT, written
// in notation `n` with its correct checksum.
std::string configPacket(const std::vector<std::string>& entries, signproto::Notation n) {
    std::string command = "E$";
    for (const auto& e : entries) command += e;
    std::string out;
    signproto::appendControl(out, n, 0x01);
    out += "Z00";
    signproto::appendControl(out, n, 0x02);
    out += command;
    signproto::appendControl(out, n, 0x03);
    out += signproto::checksumText(signproto::checksum(command));
    signproto::appendControl(out, n, 0x04);
    return out;
}

// The entries' codes and whether the checksum matches the command's bytes.
struct Parsed {
    std::vector<std::string> codes;  // start + stop of each entry's last four data bytes
    bool checksumRight = false;
};

Parsed parse(const std::string& packet) {
    Parsed p;
    const auto config = signproto::parseMemoryConfig(packet);
    if (!config) return p;
    for (const auto& e : config->entries) p.codes.push_back(e.data.substr(5, 4));
    const std::string decoded = signproto::decode(packet);
    const std::size_t from = decoded.find("E$");
    const std::size_t to = decoded.find('\x03');
    if (config->hasChecksum && from != std::string::npos && to != std::string::npos)
        p.checksumRight =
            config->checksumValid && config->checksum == signproto::checksum(decoded.substr(from, to - from));
    return p;
}

TEST(ConfigPacket, CodesOfEachKindOfEntryInEveryNotation) {
    const std::vector<std::string> entries = {
        "AAU0100E010",  // "E0": slot 0x57 at 14:37, stop 0x57 + 0x10 + 1 = 0x68
        "BAU0100e002",  // either case of the E: stop 0x57 + 2 + 1
        "CAU0100fe22",  // "FE" in any case stays, as does its stop code
        "DAU010012 5",  // anything else becomes "FF"
        "EBU0100E010",  // not a text file: copied
        "FAU01008F7F",  // a start that is a slot already is not "E0" either
    };
    const std::vector<std::string> expected = {"5768", "575A", "fe22", "FF 5", "E010", "FF7F"};
    for (auto n : {signproto::Notation::Raw, signproto::Notation::Underscore, signproto::Notation::Bracket}) {
        const std::string packet = configPacket(entries, n);
        const std::string out = convertConfigPacket(packet, at(14, 37), 0);
        const Parsed p = parse(out);
        EXPECT_EQ(p.codes, expected) << out;
        EXPECT_TRUE(p.checksumRight) << out;
        EXPECT_EQ(out.size(), packet.size());
    }
    // Near the day's end the stop runs past 8F and is lowered by 143:
    // 0x8E + 0x7F + 1 = 270 becomes 127.
    const Parsed late =
        parse(convertConfigPacket(configPacket({"AAU0100E07F"}, signproto::Notation::Raw), at(23, 50), 0));
    EXPECT_EQ(late.codes, std::vector<std::string>{"8E7F"});
}

TEST(ConfigPacket, UnderscoreEntriesWithEscapedBytesStayAValidPacket) {
    // The label and file type written as "_41" ('A'): the entry is read as
    // the sign reads it, one byte per escape.
    const std::string packet =
        "_01Z00_02E$_41_41U0100E010_03" + signproto::checksumText(signproto::checksum("E$AAU0100E010")) + "_04";
    const std::string out = convertConfigPacket(packet, at(14, 37), 0);
    EXPECT_EQ(out,
              "_01Z00_02E$_41_41U01005768_03" + signproto::checksumText(signproto::checksum("E$AAU01005768")) + "_04");
}

TEST(ConfigPacket, WithoutAConfigurationTheBytesStay) {
    const std::string text = std::string("\x01Z00\x02"
                                         "AAhello\x04");
    EXPECT_EQ(convertConfigPacket(text, at(14, 37), 0), text);
}

// Keeps what the conversion tells the operator.
class RecordingPrompt final : public OperatorPrompt {
public:
    void showError(std::string_view text) override { messages.emplace_back(text); }
    void showMessage(std::string_view text, MessageIcon) override { messages.emplace_back(text); }
    void askYesNo(std::string_view, std::string_view, std::function<void(bool)> answer) override { answer(false); }
    BusyAnswer askAbortRetryIgnore(std::string_view) override { return BusyAnswer::Abort; }
    std::vector<std::string> messages;
};

class JobFolder : public ::testing::Test {
protected:
    ~JobFolder() override { EXPECT_TRUE(prompt_.messages.empty()); }

    void write(const std::string& name, const std::string& bytes) { test_support::writeFile(folder_ / name, bytes); }
    std::string read(const std::string& name) { return readWholeFile(folder_ / name).value_or("<missing>"); }

    test_support::TempDir dir_{"engchecks-job"};
    fs::path folder_ = dir_.path();
    RecordingPrompt prompt_;
    const std::string packet_ = configPacket({"AAU0100E010"}, signproto::Notation::Raw);
};

TEST_F(JobFolder, WithoutRunSeqTheConfigurationIsSentAsItIs) {
    write("config.tbl", packet_);
    EXPECT_EQ(convertJobFiles(folder_, "config.tbl", at(14, 37), 0, prompt_), ConvertResult::NoSequence);
    EXPECT_EQ(read("config.tbl"), packet_);
}

TEST_F(JobFolder, WithRunSeqTheConfigurationIsRewrittenAndConfigOldGoes) {
    write("config.tbl", packet_);
    write("run.seq", "seq");
    write("config.old", "stale");
    EXPECT_EQ(convertJobFiles(folder_, "CONFIG.TBL", at(14, 37), 0, prompt_), ConvertResult::Converted);
    EXPECT_EQ(parse(read("config.tbl")).codes, std::vector<std::string>{"5768"});
    EXPECT_FALSE(fs::exists(folder_ / "config.old"));
    EXPECT_EQ(read("run.seq"), "seq");
}

TEST_F(JobFolder, OnlyTheConfigurationsOwnRecordConvertsSoCodesAreNotRewrittenTwice) {
    write("config.tbl", packet_);
    write("run.seq", "seq");
    ASSERT_EQ(convertJobFiles(folder_, "config.tbl", at(14, 37), 0, prompt_), ConvertResult::Converted);
    const std::string once = read("config.tbl");
    EXPECT_EQ(convertJobFiles(folder_, "run.seq", at(15, 0), 0, prompt_), ConvertResult::NoConfig);
    EXPECT_EQ(convertJobFiles(folder_, "a.ezt", at(15, 0), 0, prompt_), ConvertResult::NoConfig);
    EXPECT_EQ(read("config.tbl"), once);
}

TEST_F(JobFolder, AConfigOldLeftWithoutConfigTblIsTakenUpAgain) {
    write("config.old", packet_);
    write("run.seq", "seq");
    EXPECT_EQ(convertJobFiles(folder_, "config.tbl", at(14, 37), 0, prompt_), ConvertResult::Converted);
    EXPECT_EQ(parse(read("config.tbl")).codes, std::vector<std::string>{"5768"});
    EXPECT_FALSE(fs::exists(folder_ / "config.old"));
}

TEST_F(JobFolder, ARewriteThatCannotBeWrittenKeepsConfigOldAndSaysSo) {
    // A file size limit of one byte makes the new configuration's write fail
    // where a folder's permissions would not stop root.
    write("config.tbl", packet_);
    write("run.seq", "seq");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const ConvertResult result = convertJobFiles(folder_, "config.tbl", at(14, 37), 0, prompt_);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, ConvertResult::WriteFailed);
    EXPECT_EQ(read("config.old"), packet_) << "the job's configuration is kept";
    EXPECT_FALSE(fs::exists(folder_ / "config.tbl"));
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"Could Not Open CONFIG.OLD for Writing"});
    prompt_.messages.clear();
}

TEST_F(JobFolder, NoConfigurationMeansNothingToDo) {
    write("run.seq", "seq");
    EXPECT_EQ(convertJobFiles(folder_, "config.tbl", at(14, 37), 0, prompt_), ConvertResult::NoConfig);
    EXPECT_FALSE(fs::exists(folder_ / "config.tbl"));
}

}  // namespace
}  // namespace vexil::txhub

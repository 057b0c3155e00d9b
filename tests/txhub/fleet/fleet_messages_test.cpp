// The fleet's messages as the hub reads them, and the ids it keeps: what a
// job message may bring (names, data, ids), and the file of ids across a
// restart, with its days and its bound.
#include "txhub/fleet/fleet_messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/txhub/txhub_fixtures.h"
#include "txhub/fleet/broker_client.h"
#include "txhub/fleet/job_ids.h"

namespace vexil::txhub::fleet {
namespace {

using test::TempDir;
using ::testing::HasSubstr;

// Each sample goes out through toBase64 and back through fromBase64. Lengths 0 to 4 meet every
// padding case: "f" needs two '=', "fo" one, "foo" none, and "foob" starts a new group. The
// refused texts break the format in different ways: a length that is not a multiple of four, a
// character outside the alphabet, a blank inside.
TEST(FleetMessages, Base64GivesBackEveryByteAndRefusesWhatIsNot) {
    // The padding's lengths, and bytes of every value.
    std::string all;
    // The counter is an int because a char could never reach 256, and the loop would not end.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    for (const std::string& bytes :
         {std::string(), std::string("f"), std::string("fo"), std::string("foo"), std::string("foob"), all}) {
        const auto back = fromBase64(toBase64(bytes));
        ASSERT_TRUE(back) << bytes.size();
        EXPECT_EQ(*back, bytes);
    }
    // Fixed texts pin the encoding itself, which a round trip alone cannot: "foo" gives Zm9v, and
    // the last "b" gives Yg with two padding characters.
    EXPECT_EQ(toBase64("foob"), "Zm9vYg==");
    EXPECT_EQ(*fromBase64("Zm9vYg=="), "foob");
    for (const char* wrong : {"Zm9", "Zm9v!A==", "Zm 9v"}) EXPECT_FALSE(fromBase64(wrong)) << wrong;
}

// Each payload must either be taken whole or be refused with a problem that names the cause. The
// cases match on a fragment of that text, so rewording a problem in readJobMessage can fail this
// test without any change in what is refused.
TEST(FleetMessages, AJobMessageIsTakenOnlyWithPlainNamesAUsableIdAndBase64Data) {
    struct Case {
        std::string payload;
        std::string problem;  // empty: taken
    };
    // The quotes are part of the value, which goes into the JSON as it is. The literal is split
    // after \x02 because the A's that follow are hex digits and would be read as part of the
    // escape.
    const std::string data = "\"" +
                             toBase64("\x01Z00\x02"
                                      "AAHI\x04") +
                             "\"";
    // The id and name are pasted in without escaping, so the cases write JSON escapes themselves:
    // four backslashes in the source are two in the payload and one in the name, and \\t in an id
    // becomes a real tab once parsed.
    auto job = [&](const std::string& id, const std::string& name) {
        return "{\"id\": \"" + id +
               "\", \"submission\": \"0 \\\"S\\\" \\\"Net\\\" \\\"1\\\" 1 0 0 0\", \"files\": "
               "[{\"name\": \"" +
               name + "\", \"data\": " + data + "}]}";
    };
    // Refused payloads differ from a good one mainly in the part under test. An id of 65
    // characters is too long. "!!!!" has a valid length, so its characters are what fails. Empty
    // data is valid base64, so the two files called m.ezt get as far as the check for a repeated
    // name.
    const Case cases[] = {
        {job("a-1", "msg.ezt"), ""},
        {job("a-1", "../msg.ezt"), "not a plain file name"},
        {job("a-1", "/tmp/msg.ezt"), "not a plain file name"},
        {job("a-1", "sub/msg.ezt"), "not a plain file name"},
        {job("a-1", "sub\\\\msg.ezt"), "not a plain file name"},
        {job("a-1", ".."), "not a plain file name"},
        {job("a-1", ""), "not a plain file name"},
        {job("a-1", "m\\u0001.ezt"), "not a plain file name"},
        {job("", "msg.ezt"), "\"id\""},
        {job(std::string(65, 'x'), "msg.ezt"), "\"id\""},
        {job("tab\\there", "msg.ezt"), "\"id\""},
        {"{\"id\": \"a\", \"submission\": \"x\", \"files\": [{\"name\": \"m.ezt\", \"data\": \"!!!!\"}]}", "base64"},
        {"{\"id\": \"a\", \"submission\": \"x\", \"files\": [{\"name\": \"m.ezt\", \"data\": \"\"}, "
         "{\"name\": \"m.ezt\", \"data\": \"\"}]}",
         "given twice"},
        {"{\"id\": \"a\", \"submission\": \"x\", \"files\": []}", "no \"files\""},
        {"{\"id\": \"a\", \"files\": [{\"name\": \"m.ezt\", \"data\": \"\"}]}", "no \"submission\""},
        {"[1, 2]", "not a JSON object"},
        {"{\"id\": \"a\"", "not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string problem, id;
        // The id comes back through its own pointer, apart from the message; the call further down
        // passes null for it, so a caller may leave it out.
        const auto message = readJobMessage(c.payload, &problem, &id);
        if (c.problem.empty()) {
            ASSERT_TRUE(message) << c.payload << ": " << problem;
            EXPECT_EQ(message->files.at(0).bytes, "\x01Z00\x02"
                                                  "AAHI\x04");
        } else {
            EXPECT_FALSE(message) << c.payload;
            EXPECT_THAT(problem, HasSubstr(c.problem)) << c.payload;
        }
    }
    // The files of one job hold at most kMaxJobBytes together.
    const std::string big = toBase64(std::string(kMaxJobBytes / 2 + 1, 'x'));
    std::string problem;
    // Each file is just over half the limit and would fit alone. Together they hold at least
    // kMaxJobBytes + 1 bytes, so the refusal can come only from the sum.
    EXPECT_FALSE(readJobMessage("{\"id\": \"a\", \"submission\": \"x\", \"files\": [{\"name\": \"a\", \"data\": \"" +
                                    big + "\"}, {\"name\": \"b\", \"data\": \"" + big + "\"}]}",
                                &problem, nullptr));
    EXPECT_THAT(problem, HasSubstr("more than"));
}

// An event is written by eventText and read by readEventMessage, so both must agree on the names
// of the fields and of the event. States are compared as exact text, which also fixes the order of
// the keys and the lack of blanks.
TEST(FleetMessages, EventsAndStatesReadBackAsTheHubWroteThem) {
    const auto e = readEventMessage(eventText({"id-9", 12, JobEvent::Failed, "a.ezt: Socket Error: 111"}));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->id, "id-9");
    EXPECT_EQ(e->job, 12);
    EXPECT_EQ(e->event, JobEvent::Failed);
    EXPECT_EQ(e->text, "a.ezt: Socket Error: 111");
    // A text in the suite's single-byte set becomes UTF-8.
    EXPECT_THAT(eventText({"i", 1, JobEvent::Sent, "Caf\xE9"}), HasSubstr("Caf\xC3\xA9"));
    // An offline state drops the status it was given, so no stale queue is shown for a hub that is
    // gone.
    EXPECT_EQ(stateText(false, "{\"queue\": {}}"), "{\"online\":false}");
    // Just "queue" and "active" are carried over from the status; "other" is left out, and
    // "online" is added.
    EXPECT_EQ(stateText(true, "{\"queue\": {\"jobs\": []}, \"active\": {\"job\": \"\"}, \"other\": 1}"),
              "{\"active\":{\"job\":\"\"},\"online\":true,\"queue\":{\"jobs\":[]}}");
    // The hub's name is the level before the last, and it is given only when the last level is the
    // kind asked for; otherwise the result is empty.
    EXPECT_EQ(hubOfTopic("vexil/hubs/north/state", "state"), "north");
    EXPECT_EQ(hubOfTopic("vexil/hubs/north/jobs", "state"), "");
    // A result means a problem, so a good name gives none. The name becomes one level of a topic:
    // a '/' would split it, and '+' and '#' are wildcards in MQTT.
    EXPECT_FALSE(hubNameProblem("depot-7.north_1"));
    for (const char* wrong : {"", "a/b", "a+b", "#", "a b"}) EXPECT_TRUE(hubNameProblem(wrong)) << wrong;
}

// The port must be plain digits from 1 to 65535, so a sign or trailing letters are refused, and
// there is no default for a missing port. The brackets keep the colons of an IPv6 address apart
// from the one before the port, and they are not stored in setup.host.
TEST(BrokerAddress, IsHostAndPortWithIpv6InBrackets) {
    struct Case {
        const char* text;
        const char* host;  // null: refused
        int port;
    };
    const Case cases[] = {
        {"127.0.0.1:1883", "127.0.0.1", 1883},
        {"broker.example.net:8883", "broker.example.net", 8883},
        {"[::1]:1883", "::1", 1883},
        {"b:65535", "b", 65535},
        {"b", nullptr, 0},
        {"b:", nullptr, 0},
        {":1883", nullptr, 0},
        {"b:0", nullptr, 0},
        {"b:65536", nullptr, 0},
        {"b:+1", nullptr, 0},
        {"b:18x", nullptr, 0},
        {"[::1]1883", nullptr, 0},
    };
    for (const Case& c : cases) {
        BrokerSetup setup;
        std::string error;
        const bool ok = parseBrokerAddress(c.text, setup, &error);
        EXPECT_EQ(ok, c.host != nullptr) << c.text;
        // After a refusal just the error is checked, so nothing here relies on what setup holds
        // then.
        if (!ok) {
            EXPECT_THAT(error, HasSubstr("HOST:PORT")) << c.text;
            continue;
        }
        EXPECT_EQ(setup.host, c.host);
        EXPECT_EQ(setup.port, c.port);
    }
}

// Three ids get the same age of 40 days but different states, so the state alone decides which one
// is forgotten: "old" has ended as Sent and goes, while "still" and "queued" stay.
TEST(JobIdsFile, KeepsEachIdAcrossARestartAndForgetsEndedOnesAfterTheirDays) {
    TempDir home;
    const std::time_t now = 1'800'000'000;
    const std::time_t day = 24 * 3600;
    {
        // The block ends this object before the next one opens the same folder, so what is found
        // later must have come from the file.
        JobIds ids(home.path());
        ASSERT_TRUE(ids.taking("old", 1, "1 \"S\"", now - 40 * day));
        ASSERT_TRUE(ids.setState("old", JobIds::State::Sent, now - 40 * day));
        // The tab and the line break must come back unchanged, so the file has to keep them apart
        // from its own layout.
        ASSERT_TRUE(ids.taking("still", 2, "2 \"S\"\twith a tab\nand a line", now - 40 * day));
        ASSERT_TRUE(ids.taking("queued", 3, "3", now - 40 * day));
        ASSERT_TRUE(ids.setState("queued", JobIds::State::Queued, now - 40 * day));
        // The refused second call must also leave the entry alone: the submission read back below
        // is the first one, not "9".
        EXPECT_FALSE(ids.taking("still", 9, "9", now)) << "an id is taken once";
        ASSERT_TRUE(ids.taking("new", 4, "4", now));
    }
    JobIds again(home.path());
    EXPECT_EQ(again.find("old"), nullptr) << "an ended id goes after its days";
    ASSERT_NE(again.find("still"), nullptr) << "an id being taken stays, however old";
    EXPECT_EQ(again.find("still")->submission, "2 \"S\"\twith a tab\nand a line");
    EXPECT_EQ(again.find("still")->state, JobIds::State::Taking);
    // This look-up goes by job number and leads back to the id, the reverse of find.
    ASSERT_NE(again.queuedJob(3), nullptr);
    EXPECT_EQ(again.queuedJob(3)->id, "queued");
    EXPECT_EQ(again.find("new")->job, 4);
    // The drop must reach the file at once, since the next line reads it with a new object while
    // this one is still open.
    ASSERT_TRUE(again.drop("new"));
    EXPECT_EQ(JobIds(home.path()).find("new"), nullptr);
}

// The bound counts ended ids only. With a bound of 10, the 15 failed ids e0 to e14 shrink to e5 to
// e14, and the queued one comes on top, which makes 11 entries.
TEST(JobIdsFile, HoldsAtMostItsBoundOfEndedIdsAndNeverDropsAQueuedOne) {
    TempDir home;
    constexpr std::size_t kBound = 10;
    JobIds ids(home.path(), kBound);
    const std::time_t now = 1'800'000'000;
    ASSERT_TRUE(ids.taking("first-queued", 1, "1", now));
    ASSERT_TRUE(ids.setState("first-queued", JobIds::State::Queued, now));
    // All ids carry the same time, so which is oldest must follow from the order they were taken
    // in, not from their time stamps.
    for (std::size_t i = 0; i < kBound + 5; ++i) {
        const std::string id = "e" + std::to_string(i);
        ASSERT_TRUE(ids.taking(id, 2, "2", now));
        ASSERT_TRUE(ids.setState(id, JobIds::State::Failed, now));
    }
    EXPECT_EQ(ids.entries().size(), kBound + 1);
    EXPECT_NE(ids.find("first-queued"), nullptr);
    EXPECT_EQ(ids.find("e0"), nullptr) << "the oldest ended ids go first";
    EXPECT_NE(ids.find("e" + std::to_string(kBound + 4)), nullptr);
    // A second object reads the file while the first is open, which shows that the dropped ids are
    // gone from the disk as well as from memory.
    EXPECT_EQ(JobIds(home.path(), kBound).entries().size(), kBound + 1) << "as written";
}

}  // namespace
}  // namespace vexil::txhub::fleet

#include "txhub/jobs/link_kind.h"

#include <gtest/gtest.h>

#include "txhub/jobs/send_job.h"
#include "txhub/jobs/site_settings.h"

namespace vexil::txhub {
namespace {

SendJob site(int tcpip, int portCode) {
    SendJob job;
    job.tcpip = tcpip;
    job.portCode = portCode;
    return job;
}

// One table for what a site's TCP/IP flag and port code name: the link's
// kind, the port code's name (the job view) and the port the link holds
// (the status bar and the serial link's messages).
TEST(LinkKind, KindAndPortNamesOfASite) {
    struct Case {
        int tcpip, portCode;
        LinkKind kind;
        const char* codeName;
        const char* linkPort;
    };
    const Case cases[] = {
        {0, 1, LinkKind::Serial, "COM1", "COM1"},  {0, 4, LinkKind::Serial, "COM4", "COM4"},
        {0, 5, LinkKind::Printer, "LPT1", "LPT1"}, {0, 6, LinkKind::Printer, "LPT2", "LPT2"},
        {0, 7, LinkKind::Printer, "LPT3", "LPT3"}, {0, 8, LinkKind::Serial, "", "COM8"},
        {0, 0, LinkKind::Serial, "", "COM0"},      {1, 2, LinkKind::Tcp, "COM2", ""},
        {1, 6, LinkKind::Tcp, "LPT2", ""},         {3, 0, LinkKind::Tcp, "", ""},
    };
    for (const Case& c : cases) {
        const SendJob job = site(c.tcpip, c.portCode);
        SCOPED_TRACE(::testing::Message() << "tcpip " << c.tcpip << ", port " << c.portCode);
        EXPECT_EQ(linkKindOf(job), c.kind);
        EXPECT_EQ(linkKindOf(c.tcpip, c.portCode), c.kind);
        EXPECT_EQ(portCodeName(c.portCode), c.codeName);
        EXPECT_EQ(linkPortName(job), c.linkPort);
        EXPECT_EQ(isPortCode(c.portCode), c.portCode >= 1 && c.portCode <= 7);
    }
}

TEST(LinkKind, SiteSettingsReadThePortNamesBack) {
    for (int code = 1; code <= kLastPortCode; ++code) {
        EXPECT_EQ(portCodeFromName(portCodeName(code)), code) << code;
    }
}

}  // namespace
}  // namespace vexil::txhub

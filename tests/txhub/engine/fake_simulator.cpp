// A stand-in for the sign simulator, started by the simulator link's tests:
// "fake_simulator -class NAME" registers NAME, writes what a copy-data
// message brings to the file named by $FAKE_SIMULATOR_OUT (the code on the
// first line, then the data), and exits after the following "show" request or
// after 30 seconds.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/message_port.h"
#include "platform/poll_loop.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "-class") != 0) return 2;
    const char* out = std::getenv("FAKE_SIMULATOR_OUT");
    if (!out) return 2;
    vexil::PollLoop loop;
    auto port = vexil::MessagePort::registerClass(argv[2], loop, [&](const vexil::PortMessage& m) -> std::int64_t {
        if (m.kind == vexil::MessageKind::Show) {
            loop.quit(0);
            return 1;
        }
        const std::string tmp = std::string(out) + ".tmp";
        {
            std::ofstream f(tmp, std::ios::binary);
            f << "code=" << m.dwData << " wParam=" << m.wParam << "\n" << m.data;
        }
        std::filesystem::rename(tmp, out);
        return 1;
    });
    if (!port) return 1;
    const auto timeout = loop.startTimer(30'000, [&] { loop.quit(3); });
    const int code = loop.run();
    loop.stopTimer(timeout);
    return code;
}

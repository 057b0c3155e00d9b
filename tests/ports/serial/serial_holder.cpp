// The other program of the serial tests: opens one port through the library
// (device map from VEXIL_PORTS) and reports on stdout
//   "status <code> lock <1 if its lock file exists, else 0>"
// then, by the second argument:
//   hold  keeps the port until stdin ends, then closes it;
//   exit  ends the process at once without closing (the library's exit
//         handler must release the port).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "ports/serial/serial_library.h"
#include "ports/serial/serial_lock.h"
#include "ports/serial/serial_posix_driver.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: serial_holder PORT-INDEX hold|exit\n");
        return 2;
    }
    using namespace vexil::ports::serial;
    SerialPort* port = openPort(std::atoi(argv[1]), 9600, 'N', 8, 1);
    int locked = 0;
    if (PosixPortState* st = posixState(*port); st && !st->device.lockFile().empty())
        locked = ::access(st->device.lockFile().c_str(), F_OK) == 0 ? 1 : 0;
    std::printf("status %d lock %d\n", port->status(), locked);
    std::fflush(stdout);
    if (std::strcmp(argv[2], "exit") == 0) std::exit(0);
    char buf[64];
    while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {}
    port->close();
    return 0;
}

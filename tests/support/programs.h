// The suite's built programs, for tests that start them as real processes.
// Header only (the child process itself is in child_process.cpp).
//
//   binDir      the folder of the built programs: $VEXIL_BIN_DIR (CTest sets
//               it for every test), else the current folder.
//   runProgram  starts `program` with `args` (ChildProcess, output in
//               `scratch`/run.out and run.err), waits for its end and
//               returns its exit status and what it wrote. The status is -1
//               when it did not end within `limit` (real time); the program
//               is killed then.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vexil::test_support {

inline std::filesystem::path binDir() {
    const char* bin = std::getenv("VEXIL_BIN_DIR");
    return bin ? std::filesystem::path(bin) : std::filesystem::current_path();
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline RunResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const std::filesystem::path& scratch,
                            std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    ChildProcess p(program, args, scratch / "run.out", scratch / "run.err");
    RunResult r;
    r.status = p.wait(limit);
    r.out = p.stdoutText();
    r.err = p.stderrText();
    return r;
}

}  // namespace vexil::test_support

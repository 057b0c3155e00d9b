#include "txhub/app/log_viewer.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace vexil::txhub {

std::string dailyLogName(const std::tm& local) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d%02d%02d.log", (local.tm_mon + 1) % 100, local.tm_mday % 100,
                  ((local.tm_year % 100) + 100) % 100);
    return name;
}

std::vector<std::string> splitLogLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            lines.push_back(std::move(line));
            line.clear();
        } else if (c != '\n') {
            line.push_back(c);
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

LoadedLog loadLogFile(const std::filesystem::path& file, std::size_t limit) {
    LoadedLog out;
    std::ifstream in(file, std::ios::binary);
    if (!in) return out;
    out.opened = true;
    std::error_code ec;
    out.fileSize = std::filesystem::file_size(file, ec);
    if (ec) out.fileSize = 0;
    std::string data(limit, '\0');
    in.read(data.data(), static_cast<std::streamsize>(limit));
    data.resize(static_cast<std::size_t>(in.gcount()));
    out.truncated = in.peek() != std::char_traits<char>::eof();
    for (char& c : data) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\t' && c != '\r' && c != '\n') || b == 0x7F) {
            c = '.';
            out.notText = true;
        }
    }
    out.lines = splitLogLines(data);
    for (std::string& line : out.lines)
        if (line.size() > kLogLineLimit) {
            line.resize(kLogLineLimit);
            line += "...";
            out.linesCut = true;
        }
    if (out.truncated)
        out.lines.push_back("[Only the first " + std::to_string(limit / 1024) + " KiB of this " +
                            std::to_string(out.fileSize) + "-byte file are shown.]");
    if (out.notText) out.lines.push_back("[This file holds bytes that are not text; they are shown as dots.]");
    if (out.linesCut)
        out.lines.push_back("[Lines longer than " + std::to_string(kLogLineLimit) + " characters are cut.]");
    return out;
}

bool takeLogTurn(EventLoop& loop, AppFlags& flags) {
    while (flags.writingLog()) {
        if (loop.quitting()) return false;
        loop.waitFor(100);
    }
    if (loop.quitting()) return false;
    flags.setWritingLog(true);
    return true;
}

}  // namespace vexil::txhub

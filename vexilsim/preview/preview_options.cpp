#include "vexilsim/preview/preview_options.h"

#include <charconv>

#include "vexilsim/model/display_limits.h"

namespace vexil::sim {

namespace {

template <typename T>
std::optional<T> parseNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    if (text.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return value;
}

/// Screen images beyond this many pixels are refused (about 130 MB of
/// colour copy at 4 bytes a pixel).
constexpr long long kMaxScreenPixels = 32LL << 20;

}  // namespace

std::optional<std::tm> parseLocalTime(std::string_view text) {
    // Exactly "YYYY-MM-DD HH:MM:SS".
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto field = [&](std::size_t pos, std::size_t len) { return parseNumber<int>(text.substr(pos, len)); };
    const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    if (*year < 1900 || *month < 1 || *month > 12 || *day < 1 || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    const int monthDays = kDays[*month - 1] + (*month == 2 && leap ? 1 : 0);
    if (*day > monthDays) return std::nullopt;
    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    tm.tm_isdst = -1;
    return tm;
}

namespace {

// Each step below returns the error message of the command line, or an
// empty string when the word was taken.

std::string addPayload(PreviewOptions& o, std::string_view arg, bool optionsEnded) {
    if (arg == "-") return "'-' is not a payload file (standard input is not read)";
    if (!optionsEnded && !arg.empty() && arg.front() == '-') return "unknown option " + std::string(arg);
    o.payloads.emplace_back(std::string(arg));
    return {};
}

/// "--name" or "--name=value", without the dashes.
struct OptionWord {
    std::string_view name;
    std::optional<std::string_view> inlineValue;
};

OptionWord splitOption(std::string_view arg) {
    OptionWord w{arg.substr(2), std::nullopt};
    if (const auto eq = w.name.find('='); eq != std::string_view::npos) {
        w.inlineValue = w.name.substr(eq + 1);
        w.name = w.name.substr(0, eq);
    }
    return w;
}

/// The options without a value.
bool isFlagOption(std::string_view name) {
    return name == "24hour" || name == "dots" || name == "help" || name == "version";
}

void setFlag(PreviewOptions& o, std::string_view name) {
    if (name == "24hour") o.twentyFourHour = true;
    if (name == "dots") o.dots = true;
    if (name == "help") o.help = true;
    if (name == "version") o.version = true;
}

std::string setDisplay(PreviewOptions& o, std::string_view value) {
    auto display = parseDisplayConfig(value);
    if (!display)
        return "malformed display text '" + std::string(value) +
               "' (expected NAME,COLUMNS,ROWS,COLOURS,MODEMASK,FEATUREMASK,FONTMASK)";
    if (auto problem = displayProblem(*display))
        return "display text '" + std::string(value) + "' cannot be shown: " + *problem;
    o.display = *display;
    return {};
}

std::string setValueOption(PreviewOptions& o, std::string_view name, std::string_view value) {
    if (name == "display") return setDisplay(o, value);
    if (name == "zoom") {
        const auto zoom = parseNumber<int>(value);
        if (!zoom || *zoom < 0 || *zoom > kPreviewMaxZoom)
            return "--zoom takes a number from 0 to " + std::to_string(kPreviewMaxZoom);
        o.zoom = *zoom;
    } else if (name == "frames") {
        const auto frames = parseNumber<long>(value);
        if (!frames || *frames < 1 || *frames > kPreviewMaxFrames)
            return "--frames takes a number from 1 to " + std::to_string(kPreviewMaxFrames);
        o.frames = *frames;
    } else if (name == "time") {
        o.time = parseLocalTime(value);
        if (!o.time) return "--time takes a local time \"YYYY-MM-DD HH:MM:SS\", not '" + std::string(value) + "'";
    } else if (name == "seed") {
        o.seed = parseNumber<std::uint64_t>(value);
        if (!o.seed) return "--seed takes a decimal number, not '" + std::string(value) + "'";
    } else if (name == "png") {
        if (value.empty()) return "--png needs a file name";
        o.png = std::filesystem::path(std::string(value));
    } else if (name == "gif") {
        if (value.empty()) return "--gif needs a file name";
        o.gif = std::filesystem::path(std::string(value));
    } else {
        return "unknown option --" + std::string(name);
    }
    return {};
}

/// What only the whole command line shows: no payload, nothing to write, a
/// screen image too large.
std::string wholeLineProblem(const PreviewOptions& o) {
    if (o.payloads.empty()) return "no payload file given";
    if (!o.png && !o.gif && !o.dots) return "nothing to write: give --png FILE, --gif FILE or --dots";
    const long long pitch = o.zoom + 1;
    const long long width = ((o.display.columns + 7LL) / 8 * 8) * pitch;
    const long long height = o.display.rows * pitch;
    if (width * height > kMaxScreenPixels) return "the screen image would be too large: lower --zoom";
    if (o.gif && (width > 65535 || height > 65535)) return "the screen image is too large for a GIF: lower --zoom";
    return {};
}

}  // namespace

PreviewOptions parsePreviewOptions(std::span<const std::string_view> args) {
    PreviewOptions o;
    auto error = [&o](std::string message) {
        if (o.error.empty()) o.error = std::move(message);
        return o;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.substr(0, 2) != "--") {
            if (std::string problem = addPayload(o, arg, optionsEnded); !problem.empty()) return error(problem);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionWord word = splitOption(arg);
        if (isFlagOption(word.name)) {
            if (word.inlineValue) return error("option --" + std::string(word.name) + " takes no value");
            setFlag(o, word.name);
            continue;
        }
        std::string_view value;
        if (word.inlineValue) {
            value = *word.inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return error("option --" + std::string(word.name) + " needs a value");
        }
        if (std::string problem = setValueOption(o, word.name, value); !problem.empty()) return error(problem);
    }
    if (o.help || o.version) return o;
    if (std::string problem = wholeLineProblem(o); !problem.empty()) return error(problem);
    return o;
}

std::string previewUsage() {
    return "Usage: vexilsim-render [--display TEXT] [--zoom N] [--frames N]\n"
           "                       [--time \"YYYY-MM-DD HH:MM:SS\"] [--24hour] [--seed N]\n"
           "                       [--png FILE] [--gif FILE] [--dots] PAYLOAD...\n"
           "       vexilsim-render --help | --version\n"
           "\n"
           "Plays sign packets on a simulated display without a window and writes\n"
           "what the display shows.\n"
           "\n"
           "  --display TEXT  the display: NAME,COLUMNS,ROWS,COLOURS,MODEMASK,FEATUREMASK,FONTMASK\n"
           "                  (default: Vexil Q410,120,24,3,3FFF,3FF,77)\n"
           "  --zoom N        dot pitch minus one, 0 to 31 (default 5)\n"
           "  --frames N      frames of 10 ms to play (default 1)\n"
           "  --time T        the local time of the time and date insertions (default now)\n"
           "  --24hour        the time in 24-hour form\n"
           "  --seed N        seed of the random choices (default: from the time)\n"
           "  --png FILE      the last frame's screen image as PNG\n"
           "  --gif FILE      all frames as an animated GIF\n"
           "  --dots          the last frame's dots on standard output\n"
           "  --help          this text\n"
           "  --version       the program's name and version\n"
           "\n"
           "The first PAYLOAD file replaces the sign's memory, each further one adds to it.\n";
}

}  // namespace vexil::sim

/*
 * Turns the words of a command line into a PreviewOptions, stopping at the first problem and
 * leaving its message in the error field. cli::read sorts the words into items by the option
 * table, and a loop hands flags, valued options and operands to small steps that fill the result.
 * Checks that depend on several options together run after the loop. Time text has its own parser,
 * which also checks the calendar.
 */
#include "vexilsim/preview/preview_options.h"

#include "platform/command_line.h"
#include "platform/number_text.h"
#include "vexilsim/model/display_limits.h"

namespace vexil::sim {

namespace {

/// Screen images beyond this many pixels are refused (about 130 MB of
/// colour copy at 4 bytes a pixel).
constexpr long long kMaxScreenPixels = 32LL << 20;

}  // namespace

// The length and separators are tested first, so every substr below lies inside the text.
std::optional<std::tm> parseLocalTime(std::string_view text) {
    // Exactly "YYYY-MM-DD HH:MM:SS".
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto field = [&](std::size_t pos, std::size_t len) { return parseInteger<int>(text.substr(pos, len)); };
    const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // The month has to be known to lie in 1 to 12 before it indexes kDays below. Second 60 is
    // refused, so a leap second does not parse.
    if (*year < 1900 || *month < 1 || *month > 12 || *day < 1 || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    // February 2024 gives 28 + 1 = 29 days; February 1900, divisible by 100 but not by 400, keeps
    // 28.
    const int monthDays = kDays[*month - 1] + (*month == 2 && leap ? 1 : 0);
    if (*day > monthDays) return std::nullopt;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 2024-03-05 becomes tm_year 124, tm_mon
    // 2 and tm_mday 5.
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    // A negative value leaves it to mktime to work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    return tm;
}

namespace {

// Each step below returns the error message of the command line, or an
// empty string when the word was taken.

std::string addPayload(PreviewOptions& o, std::string_view arg) {
    if (arg == "-") return "'-' is not a payload file (standard input is not read)";
    o.payloads.emplace_back(std::string(arg));
    return {};
}

// Entries marked true are passed to setValueOption, the rest to setFlag. Both silently pass over a
// name they have no branch for, so a new entry needs a branch there as well.
constexpr cli::Option kOptions[] = {
    {"display", true}, {"zoom", true}, {"frames", true}, {"time", true}, {"seed", true}, {"png", true},
    {"gif", true},     {"24hour"},     {"dots"},         {"help"},       {"version"},
};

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
    // The display is assigned only after both checks, so a refused text leaves the earlier
    // configuration in place.
    if (auto problem = displayProblem(*display))
        return "display text '" + std::string(value) + "' cannot be shown: " + *problem;
    o.display = *display;
    return {};
}

// A repeated option overwrites the earlier value, so the last one wins, but a bad earlier one
// still ends the parse. Payloads, in contrast, add up in the order given.
std::string setValueOption(PreviewOptions& o, std::string_view name, std::string_view value) {
    if (name == "display") return setDisplay(o, value);
    if (name == "zoom") {
        const auto zoom = parseInteger<int>(value, 0, kPreviewMaxZoom);
        if (!zoom) return "--zoom takes a number from 0 to " + std::to_string(kPreviewMaxZoom);
        o.zoom = *zoom;
    } else if (name == "frames") {
        const auto frames = parseInteger<long>(value, 1, kPreviewMaxFrames);
        if (!frames) return "--frames takes a number from 1 to " + std::to_string(kPreviewMaxFrames);
        o.frames = *frames;
    } else if (name == "time") {
        // A failed parse leaves the field empty, which otherwise means the current time; only the
        // message returned next tells the two apart.
        o.time = parseLocalTime(value);
        if (!o.time) return "--time takes a local time \"YYYY-MM-DD HH:MM:SS\", not '" + std::string(value) + "'";
    } else if (name == "seed") {
        o.seed = parseInteger<std::uint64_t>(value);
        if (!o.seed) return "--seed takes a decimal number, not '" + std::string(value) + "'";
    } else if (name == "png") {
        // An empty name would still set the optional, and wholeLineProblem would then count it as
        // an output.
        if (value.empty()) return "--png needs a file name";
        o.png = std::filesystem::path(std::string(value));
    } else if (name == "gif") {
        if (value.empty()) return "--gif needs a file name";
        o.gif = std::filesystem::path(std::string(value));
    }
    return {};
}

/// What only the whole command line shows: no payload, nothing to write, a
/// screen image too large.
std::string wholeLineProblem(const PreviewOptions& o) {
    if (o.payloads.empty()) return "no payload file given";
    if (!o.png && !o.gif && !o.dots) return "nothing to write: give --png FILE, --gif FILE or --dots";
    // Each dot takes zoom + 1 pixels, so zoom 0 still draws one pixel a dot. Columns are first
    // rounded up to a multiple of eight: 121 become 128, which at zoom 5 makes 128 * 6 = 768
    // pixels. The long long arithmetic keeps the product below from overflowing an int.
    const long long pitch = o.zoom + 1;
    const long long width = ((o.display.columns + 7LL) / 8 * 8) * pitch;
    const long long height = o.display.rows * pitch;
    if (width * height > kMaxScreenPixels) return "the screen image would be too large: lower --zoom";
    // GIF stores its sizes in 16 bits, and GifWriter::open refuses larger ones. A narrow image can
    // pass the pixel limit above and still fail here: 8 x 70000 is only 560000 pixels.
    if (o.gif && (width > 65535 || height > 65535)) return "the screen image is too large for a GIF: lower --zoom";
    return {};
}

}  // namespace

PreviewOptions parsePreviewOptions(std::span<const std::string_view> args) {
    PreviewOptions o;
    // Returns a copy of the options as filled so far, so the words before the bad one have already
    // taken effect in the result.
    auto error = [&o](std::string message) {
        if (o.error.empty()) o.error = std::move(message);
        return o;
    };
    for (const cli::Item& item : cli::read(args, kOptions, {})) {
        const std::string spelled(item.spelled());
        switch (item.kind) {
        case cli::Item::Kind::Option:
            if (!item.option->takesValue) {
                setFlag(o, item.option->name);
            } else if (std::string problem = setValueOption(o, item.option->name, *item.value); !problem.empty()) {
                return error(problem);
            }
            break;
        case cli::Item::Kind::Operand:
            if (std::string problem = addPayload(o, item.word); !problem.empty()) return error(problem);
            break;
        case cli::Item::Kind::EndOfOptions: break;  // the words after it are payloads
        case cli::Item::Kind::Unknown: return error("unknown option " + spelled);
        case cli::Item::Kind::MissingValue: return error("option " + spelled + " needs a value");
        case cli::Item::Kind::UnwantedValue: return error("option " + spelled + " takes no value");
        }
    }
    // Help and version need neither payload nor output, so the whole-line check is skipped for
    // them. A malformed word anywhere on the line still gives an error, because the loop has been
    // through every item by now.
    if (o.help || o.version) return o;
    if (std::string problem = wholeLineProblem(o); !problem.empty()) return error(problem);
    return o;
}

// The limits and defaults are typed into this text by hand, such as zoom 0 to 31 with default 5,
// so they must be changed together with kPreviewMaxZoom and the initial values in PreviewOptions.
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

/*
 * Turns command-line arguments into a request, and a failed job into the display texts and the
 * block that carries it to another process. A job comes in through requestOf or, on the receiving
 * side, through jobOfHandOver; both check its number with isJobNumber, so they accept the same
 * numbers. handOverData and jobOfHandOver must agree on the block's layout.
 */
#include "txhub/errorbox/notice.h"

#include <algorithm>
#include <vector>

#include "platform/command_line.h"

namespace vexil::errorbox {

namespace {

// A job number as txhub writes it: digits only, a few of them.
bool isJobNumber(std::string_view text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Request requestOf(int argc, const char* const* argv) {
    static constexpr cli::Option kOptions[] = {{"help", false, 'h'}, {"version"}, {"job", true}, {"site", true}};
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const std::vector<cli::Item> items = cli::read(args, kOptions, {});
    if (items.empty()) return {};
    const Request wrong{Start::Wrong, std::nullopt};
    // Only the first item is tested here; a --help or --version after a job option is refused in
    // the loop below.
    if (items.front().kind == cli::Item::Kind::Option && items.front().option->name == "help")
        return items.size() == 1 ? Request{Start::Usage, std::nullopt} : wrong;
    if (items.front().kind == cli::Item::Kind::Option && items.front().option->name == "version")
        return items.size() == 1 ? Request{Start::Version, std::nullopt} : wrong;
    std::optional<std::string_view> number, site;
    for (const cli::Item& item : items) {
        if (item.kind != cli::Item::Kind::Option) return wrong;
        const bool isJob = item.option->name == "job";
        if (!isJob && item.option->name != "site") return wrong;
        std::optional<std::string_view>& slot = isJob ? number : site;
        // A slot filled with an empty value still counts as filled, so a repeated option is
        // refused even then.
        if (slot) return wrong;
        slot = item.value.value_or("");
    }
    if (!number || !isJobNumber(*number)) return wrong;
    return {Start::Show, FailedJob{std::string(*number), std::string(site.value_or(""))}};
}

std::string jobLine(const FailedJob& job) {
    std::string line = "Job #" + job.number;
    if (!job.site.empty()) line += " to " + job.site;
    return line;
}

std::string notificationBody(const std::optional<FailedJob>& job) {
    std::string body = job ? jobLine(*job) + "\n" : std::string();
    return body.append(kBody);
}

std::string handOverData(const std::optional<FailedJob>& job) {
    return job ? job->number + '\t' + job->site : std::string();
}

std::optional<FailedJob> jobOfHandOver(std::string_view data) {
    // Only the first tab splits, so a tab inside the site survives. Without a tab, substr takes
    // the whole block as the number and the site stays empty.
    const std::size_t tab = data.find('\t');
    const std::string_view number = data.substr(0, tab);
    if (!isJobNumber(number)) return std::nullopt;
    return FailedJob{std::string(number),
                     tab == std::string_view::npos ? std::string() : std::string(data.substr(tab + 1))};
}

}  // namespace vexil::errorbox

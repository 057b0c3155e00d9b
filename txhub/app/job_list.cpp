/*
 * Keeps the rows, their selection and the numbers of the jobs being sent, and calls one listener
 * after changes. A row is tied to its job only by the number parsed from its text, so the active
 * marks are looked up on request and stay right when deletions shift the rows.
 */
#include "txhub/app/job_list.h"

#include <algorithm>

#include "txhub/jobs/submission.h"

namespace vexil::txhub {

void JobList::addRow(std::string text) {
    rows_.push_back(Row{std::move(text), false});
    changed();
}

void JobList::deleteRow(std::size_t index) {
    if (index >= rows_.size()) return;
    // Later rows move down by one, so a caller deleting several indexes has to go from the last to
    // the first.
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    changed();
}

std::optional<std::size_t> JobList::findJob(int jobNumber) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (jobNumberOf(rows_[i].text) == jobNumber) return i;
    return std::nullopt;
}

bool JobList::deleteRowOfJob(int jobNumber) {
    auto at = findJob(jobNumber);
    if (!at) return false;
    deleteRow(*at);
    return true;
}

void JobList::setSelected(std::size_t index, bool selected) {
    // An unchanged state is not reported, so a window that sets the selection again from within
    // the listener starts no endless round.
    if (index >= rows_.size() || rows_[index].selected == selected) return;
    rows_[index].selected = selected;
    changed();
}

void JobList::selectAll() {
    for (Row& r : rows_) r.selected = true;
    changed();
}

std::vector<std::size_t> JobList::selectedRows() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].selected) out.push_back(i);
    return out;
}

void JobList::setActiveJobs(std::vector<int> jobNumbers) {
    // Sorting serves both the comparison, where {7, 3} equals a stored {3, 7}, and the binary
    // search in isActive.
    std::sort(jobNumbers.begin(), jobNumbers.end());
    if (jobNumbers == activeJobs_) return;
    activeJobs_ = std::move(jobNumbers);
    changed();
}

bool JobList::isActive(std::size_t index) const {
    return index < rows_.size() &&
           std::binary_search(activeJobs_.begin(), activeJobs_.end(), jobNumberOf(rows_[index].text));
}

int JobList::jobNumberOf(const std::string& rowText) {
    // Without a TAB find gives npos and the whole text is parsed.
    return atoiField(std::string_view(rowText).substr(0, rowText.find('\t')));
}

}  // namespace vexil::txhub

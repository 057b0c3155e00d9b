// The "Present Job List" (control 1000): one row per queued job, text
// "<job number> TAB <site name> TAB <address>", with a multiple selection.
// Rows and the send queue are kept apart; a row is found again by the number
// before its first TAB. The window mirrors this model and reports the
// operator's selection back into it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexil::txhub {

class JobList {
public:
    /// Runs after every change of rows or selection.
    using Listener = std::function<void()>;

    void setListener(Listener listener) { listener_ = std::move(listener); }

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const std::string& row(std::size_t index) const { return rows_.at(index).text; }
    bool isSelected(std::size_t index) const { return rows_.at(index).selected; }

    void addRow(std::string text);
    /// Deletes row `index`; an index past the end does nothing.
    void deleteRow(std::size_t index);
    /// Deletes the first row of job `jobNumber`; false when there is none.
    bool deleteRowOfJob(int jobNumber);
    /// Index of the first row of `jobNumber`.
    std::optional<std::size_t> findJob(int jobNumber) const;

    void setSelected(std::size_t index, bool selected);
    void selectAll();
    /// Selected row indexes in ascending order.
    std::vector<std::size_t> selectedRows() const;

    /// The jobs being sent now (several with Parallel Links above 1): their
    /// rows are marked active. Tells the listener only when the marks change.
    void setActiveJobs(std::vector<int> jobNumbers);
    /// Row `index` is of a job being sent (setActiveJobs).
    bool isActive(std::size_t index) const;

    /// The job number of a row: the leading number before its first TAB.
    static int jobNumberOf(const std::string& rowText);

private:
    struct Row {
        std::string text;
        bool selected = false;
    };
    void changed() {
        if (listener_) listener_();
    }
    std::vector<Row> rows_;
    std::vector<int> activeJobs_;
    Listener listener_;
};

}  // namespace vexil::txhub

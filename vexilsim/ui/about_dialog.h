// The About dialog (100): the program's icon beside the file description
// (in bold), legal notice, file version (after the word "Version") and
// special-build text of the program's version information (made by the
// build, version_info.h) in controls 1000-1003, and OK; a fixed size that
// fits its texts with the style's margins. Holding the left mouse
// button on the dialog for more than 9.999 s and less than 12 s replaces
// the legal notice with a credits line; any other press starts the timing
// afresh.
#pragma once

#include <array>
#include <string_view>

#include <QDialog>
#include <QElapsedTimer>

#include "vexilsim/model/operator_texts.h"  // kCreditsLine

class QLabel;

namespace vexil::sim {

/// The four strings of the version information, in control order.
struct VersionStrings {
    std::string_view fileDescription;
    std::string_view legalNotice;
    std::string_view fileVersion;
    std::string_view specialBuild;
};
/// This build's strings.
VersionStrings versionStrings();

class AboutDialog final : public QDialog {
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    /// Control 1000 + i (i = 0 .. 3).
    QLabel* control(int id) const;

    /// The end of a press held for `heldMs` milliseconds (the mouse events
    /// measure it; tests call this directly).
    void pressReleased(qint64 heldMs);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::array<QLabel*, 4> controls_{};
    QElapsedTimer held_;
};

}  // namespace vexil::sim

// The About box ("About VexilNET Communications Manager"): the product line,
// the maker's notice, the build's version, and OK.
#pragma once

#include <QDialog>

namespace vexil::txhub {

class AboutDialog final : public QDialog {
public:
    explicit AboutDialog(QWidget* parent);
};

/// The version of this build ("2.0.0").
const char* buildVersion();

}  // namespace vexil::txhub

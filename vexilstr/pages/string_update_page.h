// The string-update page (dialog 112): the sign address.
#pragma once

#include "vexilstr/pages/page_logic.h"

namespace vexil::str::pages {

namespace strpage {
inline constexpr int kDialog = 112;
inline constexpr int kSignAddress = 201;
inline constexpr int kGroup = -1;
inline constexpr int kLabel = -2;
}  // namespace strpage

const DialogTemplate& stringUpdateDialog();

class StringUpdatePage final : public PageLogic {
public:
    StringUpdatePage();
    /// Shows the first object's SignAddress; the page opens clean.
    void initDialog(std::span<com::IUnknown* const> objects) override;
    /// Writes the address to each object while the page is dirty: digits
    /// only (else the numeric-value message) and 0 to 255 (else the range
    /// message); an empty edit fails without a word. E_FAIL on failure.
    com::HRESULT apply(std::span<com::IUnknown* const> objects) override;
    void textChanged(int id, std::string text) override;
};

namespace about {
inline constexpr int kDialog = 118;
inline constexpr int kLogo = -1;  ///< bitmap 204
inline constexpr int kText = -2;
inline constexpr int kLogoBitmap = 204;
}  // namespace about

const DialogTemplate& aboutDialog();

}  // namespace vexil::str::pages

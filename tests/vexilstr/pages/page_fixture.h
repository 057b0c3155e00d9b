// A real control (the object shell, in this process) and a page's logic
// whose window is a recording of what the page asked to show.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "vexilstr/control_object.h"
#include "vexilstr/pages/page_logic.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str::test {

using namespace vexil::com;

inline Ref<IVexilStringUpdateCtrl> newControl() {
    Ref<IVexilStringUpdateCtrl> c;
    EXPECT_EQ(createControl(IID_IVexilStringUpdateCtrl, c.putVoid()), S_OK);
    return c;
}

/// What a page showed: its message boxes, and how often it redrew.
struct RecordingView final : pages::PageView {
    void refresh() override { ++refreshes; }
    void warn(std::string_view text, std::string_view caption) override {
        messages.emplace_back(text);
        captions.emplace_back(caption);
    }
    void setVisible(bool) override {}
    void setGeometry(pages::PixelRect) override {}
    int refreshes = 0;
    std::vector<std::string> messages, captions;
};

/// A page's logic with a recording window and the site's status calls.
struct PageUnderTest {
    explicit PageUnderTest(std::unique_ptr<pages::PageLogic> l) : logic(std::move(l)) {
        logic->setView(&view);
        logic->setStatusListener([this](std::uint32_t f) { status.push_back(f); });
    }
    void open(IUnknown* object) {
        IUnknown* objects[] = {object};
        logic->initDialog(objects);
    }
    HRESULT apply(std::vector<IUnknown*> objects) { return logic->apply(objects); }
    pages::ItemState& item(int id) { return logic->dialog().item(id); }

    std::unique_ptr<pages::PageLogic> logic;
    RecordingView view;
    std::vector<std::uint32_t> status;
};

inline std::u16string stringOf(HRESULT (IVexilStringUpdateCtrl::*get)(BSTR*), IVexilStringUpdateCtrl& c) {
    Bstr b;
    (c.*get)(b.put());
    return b.view() ? std::u16string(*b.view()) : u"<null>";
}

}  // namespace vexil::str::test

// The framework's window object: what it does to a real window while it is bound to it, and what
// it leaves behind when it lets go.
#include <doctest/doctest.h>
#include "framework/Window.h"

#include <memory>
#include <string>
#include <type_traits>

namespace {
using WindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, decltype(&DestroyWindow)>;

// An edit control: its class answers messages that the default window procedure does not.
WindowHandle MakeEdit() {
    return WindowHandle(
        CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr),
        &DestroyWindow);
}

LRESULT Limit(HWND edit) { return SendMessageW(edit, EM_GETLIMITTEXT, 0, 0); }

// Counts what reaches the object, and passes everything on.
class Counting : public CWindow {
public:
    int seen = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == EM_SETLIMITTEXT) ++seen;
        return CWindow::WindowProc(msg, wp, lp);
    }
};
}  // namespace

TEST_CASE("window object: it routes a window's messages and passes them to the class's own procedure") {
    const WindowHandle edit = MakeEdit();
    REQUIRE(edit);
    Counting object;
    REQUIRE(object.SubclassWindow(edit.get()));
    CHECK(CWindow::FromHandle(edit.get()) == &object);
    SendMessageW(edit.get(), EM_SETLIMITTEXT, 7, 0);
    CHECK_MESSAGE(object.seen == 1, "the message reached the object");
    CHECK_MESSAGE(Limit(edit.get()) == 7, "and the edit control's own procedure");
}

TEST_CASE("window object: letting go of a window, or ending while it lives, gives it back its own procedure") {
    struct Case {
        const char* how;
        bool byDestructor;
    };
    for (const Case& c : {Case{"UnsubclassWindow", false}, Case{"the object ending first", true}}) {
        INFO(std::string(c.how));
        const WindowHandle edit = MakeEdit();
        REQUIRE(edit);
        const LONG_PTR own = GetWindowLongPtrW(edit.get(), GWLP_WNDPROC);
        {
            Counting object;
            REQUIRE(object.SubclassWindow(edit.get()));
            REQUIRE(GetWindowLongPtrW(edit.get(), GWLP_WNDPROC) != own);
            if (!c.byDestructor) {
                CHECK(object.UnsubclassWindow() == edit.get());
                CHECK(object.GetSafeHwnd() == nullptr);
            }
        }
        CHECK_MESSAGE(GetWindowLongPtrW(edit.get(), GWLP_WNDPROC) == own, "the class's procedure is back in place");
        CHECK(CWindow::FromHandle(edit.get()) == nullptr);
        SendMessageW(edit.get(), EM_SETLIMITTEXT, 9, 0);
        CHECK_MESSAGE(Limit(edit.get()) == 9, "the edit control answers as an edit control");
    }
}

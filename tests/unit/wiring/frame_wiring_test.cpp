// The real frame around the main window: its title follows the window's at
// once, whoever sets it.
#include "tests/unit/app/mainwnd_fixture.h"

#include "platform/widget.h"
#include "platform/window.h"

#include <QApplication>

namespace {

// Finds the top-level widget around the surface that carries hwnd by going through the
// application's widgets; null when no surface has that handle.
QWidget* frameOf(HWND hwnd) {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* surface = qobject_cast<SurfaceWidget*>(w); surface && surface->hwnd() == hwnd)
            return surface->window();
    return nullptr;
}

TEST_F(MainWindowTest, FrameTitleFollowsTheWindowTitleAtOnce) {
    WriteSettings("HOST=Near\n[Near]\nPhone=127.0.0.1\nnetwork=2\nTITLE=Near host\n");
    MainWindowParams params{SW_HIDE, true};
    hwnd = CreateWindowOf("KelvaneSpyClass", kMainTitle, nullptr, &params);
    ASSERT_NE(hwnd, nullptr);
    QWidget* frame = frameOf(hwnd);
    ASSERT_NE(frame, nullptr);
    // TITLE from the host's section has already replaced kMainTitle when creation returns.
    EXPECT_EQ(frame->windowTitle().toStdString(), "Near host");
    SetWindowText(hwnd, "Set by the host");
    // No messages are pumped in between, so the frame must change before SetWindowText returns.
    EXPECT_EQ(frame->windowTitle().toStdString(), "Set by the host");
}

} // namespace

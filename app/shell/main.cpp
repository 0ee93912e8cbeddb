// Program entry: register the main window class, create the window and run
// the message loop until the window is closed.
#include "platform/widget.h"
#include "platform/window.h"

#include <QApplication>

namespace {

LRESULT MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    (void)wParam;
    (void)lParam;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!RegisterWindowClass("KelvaneClass", MainWindowProc)) return 1;
    HWND hwnd = CreateWindowOf("KelvaneClass", "Kelvane", nullptr, nullptr);
    if (!hwnd) return 1;
    auto* widget = new SurfaceWidget(hwnd);
    widget->setWindowTitle("Kelvane");
    widget->resize(640, 400);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return RunMessageLoop();
}

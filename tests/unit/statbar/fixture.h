// A parent window that records what the bar sends it, and helpers to read
// the bar's pixels.
#pragma once
#include "statbar/record.h"
#include "statbar/statbar.h"

#include "platform/dc.h"
#include "platform/window.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

struct ParentMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A static inside an inline function is one object for the whole program, so every test file that
// includes this header shares the same log. `SetUp` empties it so that no test sees another's
// messages.
inline std::vector<ParentMessage>& parentLog() {
    static std::vector<ParentMessage> log;
    return log;
}

// Other messages, such as those from creating and sizing the window, are left out, so tests can
// check the exact number of entries.
inline LRESULT ParentProc(HWND, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COMMAND || msg == STATBAR_INPUTCHAR) parentLog().push_back({msg, w, l});
    return 0;
}

class StatbarTest : public testing::Test {
  protected:
    static constexpr int kWidth = 1200, kHeight = 400;

    void SetUp() override {
        RegisterWindowClass("StatbarTestParent", ParentProc);
        parentLog().clear();
        parent = CreateWindowOf("StatbarTestParent", "parent", nullptr, nullptr);
        SetClientSize(parent, kWidth, kHeight);
    }
    // Pumping afterwards uses up messages still queued, so they cannot turn up in the next test's
    // log.
    void TearDown() override {
        DestroyWindow(parent);
        PumpMessages();
    }

    // 308 is the command the parent receives when the bar is clicked, until a test sets another.
    HWND makeBar(int inputBox = 0) {
        bar = CreateStatbar(parent, 417, STATBAR_STYLE_VISIBLE, 308, inputBox);
        return bar;
    }
    // The reference points into the bar's own data, so it must not be used once the bar is
    // destroyed.
    StatusBarRecord& rec() { return *static_cast<StatusBarRecord*>(GetWindowData(bar)); }
    const QImage& pixels() { return *WindowBackBuffer(bar); }
    void setText(int pane, const char* text) {
        SendMessage(bar, STATBAR_SETPANE, WPARAM(pane), LPARAM(text));
    }

    // Pixels that are neither the face colour nor a frame line, in the rows
    // where texts are drawn, between x0 and x1.
    int inkBetween(int x0, int x1) {
        // The columns are clamped to the image, so a range beyond the edge counts as 0. Everything
        // that is not face grey counts, pictures and lights included.
        const QImage& img = pixels();
        int n = 0;
        int top = rec().inputBoxHeight + 4 * rec().border;
        int bottom = rec().totalHeight - 2 * rec().border;
        for (int y = top; y < bottom; ++y)
            for (int x = std::max(0, x0); x < std::min(x1, img.width()); ++x)
                n += img.pixel(x, y) != qRgb(192, 192, 192);
        return n;
    }
    // The right and bottom edges are not included, and nothing is clamped, so the area must lie
    // inside the image.
    int countColor(QRgb color, RECT area) {
        const QImage& img = pixels();
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += img.pixel(x, y) == color;
        return n;
    }

    HWND parent = nullptr;
    HWND bar = nullptr;
};

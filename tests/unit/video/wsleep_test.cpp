/*
 * Checks that WSleep keeps dispatching window messages while it waits, and that ten waits can be
 * nested but not an eleventh. Both tests drive it with posted WM_USER messages, whose handler
 * either counts them or starts a further wait one level deeper. The nesting test and its window
 * procedure share the counters declared between them.
 */
#include "platform/window.h"
#include "video/wsleep.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(WSleep, WaitsWhileDispatching) {
    static int ticks = 0;
    RegisterWindowClass("WSleepTick", [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == WM_USER) ++ticks;
        return 0;
    });
    HWND w = CreateWindowOf("WSleepTick", "", nullptr, nullptr);
    PostMessage(w, WM_USER, 0, 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WSleep(60, 0), 1);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_GE(ms.count(), 55);
    EXPECT_EQ(ticks, 1) << "messages were dispatched during the wait";
    DestroyWindow(w);
}

// Each level starts a nested wait from a message dispatched by the one
// below; the eleventh finds every slot busy.
int depth = 0;
// Stays at -1 until the eleventh wait has returned; the test pumps until it is no longer negative.
int eleventh = -1;
HWND nester = nullptr;

LRESULT NestProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_USER) return 0;
    if (++depth <= 10) {
        // Posted before the wait, so that the wait below dispatches it and enters this procedure
        // again.
        PostMessage(hwnd, WM_USER, 0, 0);
        WSleep(depth == 10 ? 50 : 400, 0);
    } else {
        eleventh = WSleep(500, 0);
    }
    return 0;
}

TEST(WSleep, TenNestedWaitsAndTheEleventhReturnsAtOnce) {
    RegisterWindowClass("WSleepNest", NestProc);
    nester = CreateWindowOf("WSleepNest", "", nullptr, nullptr);
    PostMessage(nester, WM_USER, 0, 0);
    auto start = std::chrono::steady_clock::now();
    while (eleventh < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        PumpFor(10);
    EXPECT_EQ(eleventh, 0);
    EXPECT_EQ(WSleep(0, 99), 0) << "no wait holds that timer";
    // Every wait ends; afterwards a wait works again.
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20) &&
           WSleep(10, 0) == 0) {
    }
    EXPECT_EQ(WSleep(10, 0), 1);
    DestroyWindow(nester);
}

} // namespace

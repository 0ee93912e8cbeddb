/*
 * Tests the window and message layer within one process: sends, posts, timers, painting, pumping,
 * quitting and destruction. Window procedures are plain functions, so TestProc writes what it
 * receives to a global log and then calls a global hook, through which a test adds its own
 * handler; many tests pump until the log shows the expected entry. WaitingProc serves the close
 * tests, where a handler pumps messages itself while a window is being closed.
 */
#include "platform/window.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The log prints msg - WM_USER, so MSG_A appears as "msg 10", MSG_B as "msg 11" and MSG_C as "msg
// 12".
enum : UINT { MSG_A = WM_USER + 10, MSG_B, MSG_C, MSG_NESTED, MSG_ECHO };

std::vector<std::string> events;
std::function<void(HWND, UINT, WPARAM)> onMessage;

LRESULT TestProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
        return 0;
    case WM_TIMER:
        events.push_back("timer " + std::to_string(w));
        break;
    case WM_PAINT:
        events.push_back("paint");
        ValidateRect(hwnd);
        break;
    case MSG_ECHO:
        return LRESULT(w * 2 + l);
    default:
        // msg is unsigned, so a message below WM_USER such as WM_KEYDOWN wraps to a large number;
        // the keyboard test forms its expected text with the same subtraction.
        events.push_back("msg " + std::to_string(msg - WM_USER) + " " + std::to_string(w));
    }
    if (onMessage) onMessage(hwnd, msg, w);
    return 0;
}

class WindowTest : public testing::Test {
  protected:
    void SetUp() override {
        RegisterWindowClass("TestClass", TestProc);
        events.clear();
        onMessage = nullptr;
        hwnd = CreateWindowOf("TestClass", "t", nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override {
        // Hooks may capture locals of the test body, which are gone by now, so the hook is cleared
        // before anything is destroyed or pumped.
        onMessage = nullptr;
        DestroyWindow(hwnd);
        PumpMessages();
    }
    // Pumps until pred holds or a generous time-out passes.
    bool pumpUntil(const std::function<bool()>& pred) { return PumpUntilTrue(pred); }
    int count(const std::string& e) { return int(std::count(events.begin(), events.end(), e)); }
    HWND hwnd = nullptr;
};

TEST_F(WindowTest, SendIsSynchronousAndReentrant) {
    onMessage = [](HWND h, UINT msg, WPARAM w) {
        // Each call sends the next number before it logs its own end: 0 enters 1, 2 and 3, then
        // the ends unwind from 3 to 0.
        if (msg == MSG_A && w < 3) SendMessage(h, MSG_A, w + 1, 0);
        if (msg == MSG_A) events.push_back("end " + std::to_string(w));
    };
    SendMessage(hwnd, MSG_A, 0, 0);
    std::vector<std::string> want = {"msg 10 0", "msg 10 1", "msg 10 2", "msg 10 3",
                                     "end 3",    "end 2",    "end 1",    "end 0"};
    EXPECT_EQ(events, want);
    EXPECT_EQ(SendMessage(hwnd, MSG_ECHO, 20, 2), 42);
}

TEST_F(WindowTest, PostArrivesAfterTheCurrentHandler) {
    onMessage = [](HWND h, UINT msg, WPARAM) {
        if (msg == MSG_A) {
            PostMessage(h, MSG_B, 0, 0);
            events.push_back("A done");
        }
    };
    PostMessage(hwnd, MSG_A, 0, 0);
    EXPECT_TRUE(events.empty()) << "a post must not run before the loop";
    ASSERT_TRUE(pumpUntil([&] { return count("msg 11 0") == 1; }));
    std::vector<std::string> want = {"msg 10 0", "A done", "msg 11 0"};
    EXPECT_EQ(events, want);
}

TEST_F(WindowTest, PostedMessagesKeepTheirOrder) {
    for (int i = 0; i < 50; ++i)
        PostMessage(hwnd, MSG_C, WPARAM(i), 0);
    ASSERT_TRUE(pumpUntil([&] { return events.size() == 50; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(events[size_t(i)], "msg 12 " + std::to_string(i));
}

TEST_F(WindowTest, TimersFireByNumberAndStop) {
    SetTimer(hwnd, 4, 10);
    SetTimer(hwnd, 7, 15);
    ASSERT_TRUE(pumpUntil([&] { return count("timer 4") >= 2 && count("timer 7") >= 2; }));
    EXPECT_TRUE(KillTimer(hwnd, 4));
    EXPECT_FALSE(KillTimer(hwnd, 4));
    int fours = count("timer 4");
    // Timer 7 serves as the clock here: while it runs on to 5 ticks, a timer 4 still alive would
    // have fired too.
    ASSERT_TRUE(pumpUntil([&] { return count("timer 7") >= 5; }));
    EXPECT_EQ(count("timer 4"), fours) << "a killed timer must not fire again";
    KillTimer(hwnd, 7);
}

TEST_F(WindowTest, NestedPumpKeepsTimersAndPostsFlowing) {
    bool sawTimer = false, sawPost = false;
    onMessage = [&](HWND h, UINT msg, WPARAM) {
        if (msg == WM_TIMER) sawTimer = true;
        if (msg == MSG_B) sawPost = true;
        if (msg != MSG_NESTED) return;
        // A long operation inside a handler: it ticks and waits.
        SetTimer(h, 3, 10);
        PostMessage(h, MSG_B, 0, 0);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The 10 s limit keeps a pump that delivers nothing from hanging the test; the flags
        // checked afterwards then report it.
        while (!(sawTimer && sawPost) && std::chrono::steady_clock::now() < end)
            PumpFor(5);
        KillTimer(h, 3);
        events.push_back("nested done");
    };
    SendMessage(hwnd, MSG_NESTED, 0, 0);
    EXPECT_TRUE(sawTimer);
    EXPECT_TRUE(sawPost);
    EXPECT_EQ(events.back(), "nested done");
}

TEST_F(WindowTest, QuitEndsTheNestedPumpAndIsReported) {
    bool pumpResult = true;
    onMessage = [&](HWND, UINT msg, WPARAM) {
        if (msg != MSG_NESTED) return;
        PostQuitMessage(5);
        pumpResult = PumpFor(10000); // must return at once, not after 10 s
    };
    auto start = std::chrono::steady_clock::now();
    SendMessage(hwnd, MSG_NESTED, 0, 0);
    EXPECT_FALSE(pumpResult);
    EXPECT_TRUE(QuitPending());
    // The pending quit survives this pump; RunMessageLoop then returns its code 5 and clears it,
    // so later tests can pump again.
    EXPECT_FALSE(PumpMessages());
    EXPECT_EQ(RunMessageLoop(), 5);
    EXPECT_FALSE(QuitPending());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
}

TEST_F(WindowTest, RunMessageLoopDispatchesUntilQuit) {
    onMessage = [](HWND, UINT msg, WPARAM) {
        if (msg == MSG_C) PostQuitMessage(0);
    };
    // MSG_A is queued ahead of the message that quits, so it must have been handled when the loop
    // returns.
    PostMessage(hwnd, MSG_A, 0, 0);
    PostMessage(hwnd, MSG_C, 0, 0);
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_EQ(count("msg 10 0"), 1);
}

TEST_F(WindowTest, KeyboardOnlyPumpLeavesOtherMessagesQueued) {
    PostMessage(hwnd, MSG_A, 0, 0);
    PostMessage(hwnd, WM_KEYDOWN, 0x41, 0);
    // The key was posted second but is delivered alone; 0x41 is the 65 in its log entry. MSG_A
    // stays queued until a full pump.
    PumpMessages(PumpMode::KeyboardOnly);
    EXPECT_EQ(count("msg " + std::to_string(WM_KEYDOWN - WM_USER) + " 65"), 1);
    EXPECT_EQ(count("msg 10 0"), 0);
    ASSERT_TRUE(pumpUntil([&] { return count("msg 10 0") == 1; }));
}

TEST_F(WindowTest, CrossThreadSendBlocksUntilHandled) {
    std::atomic<LRESULT> result{-1};
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        // The window belongs to the test thread, so this call returns only once that thread pumps.
        // Joining before pumping would deadlock. The result, 10 * 2 + 1 = 21, is stored before the
        // flag that the test waits for.
        result = SendMessage(hwnd, MSG_ECHO, 10, 1);
        returned = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return returned.load(); }));
    sender.join();
    EXPECT_EQ(result.load(), 21);
}

TEST_F(WindowTest, ManyInvalidationsPaintOnce) {
    SetClientSize(hwnd, 100, 100);
    for (int i = 0; i < 100; ++i) {
        RECT r{0, i, 10, i + 1};
        InvalidateRect(hwnd, &r);
    }
    RECT u;
    // Asked before pumping, since the paint handler validates the window and empties the update
    // region.
    ASSERT_TRUE(GetUpdateRect(hwnd, &u));
    EXPECT_EQ(u.top, 0);
    EXPECT_EQ(u.bottom, 100);
    PumpFor(20);
    EXPECT_EQ(count("paint"), 1);
}

TEST_F(WindowTest, DestroyedWindowGetsNothing) {
    // Both a queued message and a running timer exist when the window goes; neither may reach
    // TestProc afterwards.
    PostMessage(hwnd, MSG_A, 0, 0);
    SetTimer(hwnd, 1, 1);
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    PumpFor(20);
    EXPECT_TRUE(events.empty());
    // Gives TearDown a live window to destroy.
    hwnd = CreateWindowOf("TestClass", "t", nullptr, nullptr);
}

TEST_F(WindowTest, ChildrenDieWithTheirParent) {
    HWND child = CreateWindowOf("TestClass", "c", hwnd, nullptr);
    ASSERT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), hwnd);
    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(child));
    hwnd = CreateWindowOf("TestClass", "t", nullptr, nullptr);
}

// A handler that waits in nested pumps, as long operations do; the close
// arrives inside the wait.
struct NestedWait {
    std::vector<std::string> log;
    bool pumpEnded = false;
};
// WaitingProc writes through this on WM_DESTROY too, so it must stay set until the last window of
// a test is gone.
NestedWait* nested = nullptr;

LRESULT WaitingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM) {
    switch (msg) {
    case WM_DESTROY:
        nested->log.push_back("destroy");
        break;
    case WM_CLOSE:
        // Inside a running MSG_NESTED handler this does not end the window yet; it is marked as
        // closing and destroyed once that handler returns.
        DestroyWindow(hwnd);
        break;
    case MSG_NESTED: {
        // w carries the handle of the window to close; 0 means the handler's own.
        HWND target = w ? reinterpret_cast<HWND>(w) : hwnd;
        PostMessage(target, WM_CLOSE, 0, 0);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end)
            if (!PumpFor(20)) break;
        nested->pumpEnded = std::chrono::steady_clock::now() < end;
        nested->log.push_back(IsWindow(hwnd) && WindowClosing(target) ? "wait ended, closing"
                                                                      : "wait ended");
        nested->log.push_back(PumpInterrupted() ? "interrupted" : "free");
        break;
    }
    }
    return 0;
}

TEST(NestedClose, WindowEndsWhenItsOutermostHandlerReturns) {
    RegisterWindowClass("WaitingClass", WaitingProc);
    NestedWait state;
    nested = &state;
    HWND h = CreateWindowOf("WaitingClass", "w", nullptr, nullptr);
    HWND child = CreateWindowOf("WaitingClass", "c", h, nullptr);
    SendMessage(h, MSG_NESTED, 0, 0);
    EXPECT_TRUE(state.pumpEnded) << "the nested wait ran to its time-out";
    // The two destroy entries, for the window and its child, come after the handler's own, so
    // nothing was destroyed under it.
    EXPECT_EQ(state.log, (std::vector<std::string>{"wait ended, closing", "interrupted", "destroy",
                                                   "destroy"}));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(PumpInterrupted());
    nested = nullptr;
}

TEST(NestedClose, ParentWaitsForAChildsHandler) {
    RegisterWindowClass("WaitingClass", WaitingProc);
    NestedWait state;
    nested = &state;
    HWND parent = CreateWindowOf("WaitingClass", "p", nullptr, nullptr);
    HWND child = CreateWindowOf("WaitingClass", "c", parent, nullptr);
    // The child's handler waits; the close is for its parent.
    SendMessage(child, MSG_NESTED, WPARAM(parent), 0);
    EXPECT_TRUE(state.pumpEnded);
    EXPECT_EQ(state.log, (std::vector<std::string>{"wait ended, closing", "interrupted", "destroy",
                                                   "destroy"}));
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    nested = nullptr;
}

TEST(NestedClose, CloseOutsideAnyHandlerIsAtOnce) {
    RegisterWindowClass("WaitingClass", WaitingProc);
    NestedWait state;
    nested = &state;
    HWND h = CreateWindowOf("WaitingClass", "w", nullptr, nullptr);
    SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(state.log, std::vector<std::string>{"destroy"});
    nested = nullptr;
}

TEST(WindowClass, UnknownClassCreatesNothingAndNamesIgnoreCase) {
    EXPECT_EQ(CreateWindowOf("NoSuchClass", "", nullptr, nullptr), nullptr);
    RegisterWindowClass("MixedCase", TestProc);
    HWND h = CreateWindowOf("MIXEDCASE", "x", nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // The name comes back as registered, not as asked for.
    EXPECT_STREQ(GetClassName(h), "MixedCase");
    DestroyWindow(h);
}

} // namespace

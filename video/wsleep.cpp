/*
 * Blocks the caller for a time while still pumping messages. The timer's message re-enters WSleep
 * with its id, which marks the slot as fired, and the waiting loop then ends. The first wait
 * creates the shared table and its window; the last one out destroys both.
 */
#include "video/wsleep.h"

#include "platform/window.h"

#include <algorithm>

namespace {

constexpr int kSlots = 10;
// Pump ticks are short so a wait ends close to its time.
constexpr int kTickMs = 5;
const char kSleepClass[] = "ZelSleepClass";

struct SleepSlot {
    // 0 marks a free slot, so ids start at 1: slot 0 uses timer 1.
    UINT timerId;
    int fired;
};

struct SleepTable {
    SleepSlot slots[kSlots];
    int users;
    HWND timerWindow; // owns the wait timers
};

SleepTable* table = nullptr;

LRESULT SleepWindowProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_TIMER) WSleep(0, UINT(wParam));
    return 0;
}

bool OpenTable() {
    if (table) return true;
    RegisterWindowClass(kSleepClass, SleepWindowProc);
    HWND w = CreateWindowOf(kSleepClass, "", nullptr, nullptr);
    if (!w) return false;
    table = new SleepTable{};
    table->timerWindow = w;
    return true;
}

void CloseTable() {
    DestroyWindow(table->timerWindow);
    delete table;
    table = nullptr;
}

int TimerFired(UINT id) {
    if (!table) return 0;
    // A window timer repeats until killed; this makes it fire once.
    KillTimer(table->timerWindow, id);
    for (SleepSlot& s : table->slots) {
        if (s.timerId == id) {
            s.fired = 1;
            return 1;
        }
    }
    return 0;
}

} // namespace

int WSleep(int milliseconds, UINT timerId) {
    if (timerId != 0) return TimerFired(timerId);
    if (!OpenTable()) return 0;
    int index = -1;
    for (int i = 0; i < kSlots && index < 0; ++i)
        if (table->slots[i].timerId == 0) index = i;
    if (index < 0) {
        if (table->users == 0) CloseTable();
        return 0;
    }
    // Slot numbers make the timer identifiers: unique among the waits.
    UINT id = UINT(index + 1);
    // A zero or negative time becomes 1 ms. On failure the table closes only if no outer wait is
    // using it.
    if (!SetTimer(table->timerWindow, id, UINT(std::max(milliseconds, 1)))) {
        if (table->users == 0) CloseTable();
        return 0;
    }
    table->slots[index] = SleepSlot{id, 0};
    table->users++;
    // A nested wait runs inside this pump, so an outer wait whose time is up returns only after
    // the inner one.
    while (!table->slots[index].fired) {
        if (!PumpFor(kTickMs)) break; // a quit ends the wait and stays pending
    }
    KillTimer(table->timerWindow, id);
    table->slots[index] = SleepSlot{};
    if (--table->users == 0) CloseTable();
    return 1;
}

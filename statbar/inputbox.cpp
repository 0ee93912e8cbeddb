/*
 * Runs the status bar's input box as a window procedure around its window text. A typed character
 * is either posted to the bar's parent or edits the text; the widget gets the first chance to
 * edit, and typeChar does it only when the widget declines. Setting the text writes both the
 * window text and the widget, so that they agree. The class has to be registered before a box is
 * created.
 */
#include "statbar/inputbox.h"

#include "statbar/widgets.h"

#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr const char* kBoxClass = "ZELSTATINPUT";

// What the box passes to the program instead of keeping: every control
// character except backspace.
bool goesToParent(unsigned ch) {
    // Tab (9), Enter (13) and Escape (27) go to the parent; backspace (8) stays and edits.
    return ch < 32 && ch != 8;
}

void typeChar(HWND box, unsigned ch) {
    if (InputBoxWidgetType(box, ch)) return; // the widget edits and reports back
    std::string text = GetWindowText(box);
    // Editing without the widget works at the end of the text only: backspace drops the last byte,
    // and a full box ignores further characters.
    if (ch == 8) {
        if (!text.empty()) text.pop_back();
    } else if (ch >= 32 && ch != 127 && ch <= 255 && text.size() < size_t(kInputBoxMax)) {
        text.push_back(char(ch));
    }
    SetWindowText(box, text.c_str());
}

void setText(HWND box, const char* text) {
    // Null empties the box. strnlen reads at most kInputBoxMax bytes, so longer text is cut there.
    std::string t = text ? std::string(text, strnlen(text, kInputBoxMax)) : std::string();
    SetWindowText(box, t.c_str());
    InputBoxWidgetSetText(box, t.c_str());
}

LRESULT getText(HWND box, WPARAM size, char* out) {
    if (!out || size == 0) return 0;
    std::string t = GetWindowText(box);
    // One byte is kept for the terminator: "hello" with size 4 copies "hel" and returns 3.
    size_t n = std::min(t.size(), size_t(size) - 1);
    std::memcpy(out, t.data(), n);
    out[n] = 0;
    return LRESULT(n);
}

} // namespace

void RegisterStatusInputBoxClass() {
    RegisterWindowClass(kBoxClass, StatusInputBoxProc);
}

HWND CreateStatusInputBox(HWND bar, const LogFont& font) {
    HWND box = CreateWindowOf(kBoxClass, "", bar, nullptr);
    if (box) CreateInputBoxWidget(box, bar, font);
    return box;
}

void PlaceStatusInputBox(HWND box, const StatusBarRecord* rec, int barWidth) {
    // Six pixels are left on each side; a bar narrower than 12 gives width 0, not a negative one.
    int width = std::max(0, barWidth - 12);
    MoveWindowTo(box, 6, rec->inputTop, width, rec->inputHeight);
    SetClientSize(box, width, rec->inputHeight);
}

LRESULT StatusInputBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CHAR: {
        unsigned ch = unsigned(wParam) & 0xff;
        // Two steps up, since the box's parent is the bar. The message is posted, so typing does
        // not wait for the receiver.
        if (goesToParent(ch))
            PostMessage(GetParent(GetParent(hwnd)), STATBAR_INPUTCHAR, ch, LPARAM(hwnd));
        else
            typeChar(hwnd, ch);
        return 0;
    }
    case WM_SETTEXT:
        setText(hwnd, reinterpret_cast<const char*>(lParam));
        return 1;
    case WM_GETTEXT:
        return getText(hwnd, wParam, reinterpret_cast<char*>(lParam));
    }
    return 0;
}

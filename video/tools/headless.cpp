/*
 * Runs the terminal emulator without a visible window and turns its final state into text.
 * HeadlessCreate allocates the records and cell buffers, sets up the recording windows and resets
 * the terminal; HeadlessFeed then passes host bytes to the emulator and, if notifications are
 * recorded, pumps messages after each block. The window procedures find their HeadlessTerminal
 * through the window data and append what arrives to it. HeadlessDump reads the cells and these
 * records, so it belongs after the feeding and before HeadlessDestroy, which frees them.
 */
#include "video/tools/headless.h"

#include "video/unicode_cells.h"

#include "video/notify.h"
#include "video/session_view.h"
#include "video/zelvideo.h"

#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kNotifyClass = "ZelvideoHeadlessNotify";
constexpr const char* kStatusClass = "ZelvideoHeadlessStatus";
constexpr UINT kStatusSetText = WM_USER + 1;

// Keeps one notification in arrival order. For NOTIFY_SEND_STRING lParam is a pointer, so its text
// is copied here and the record does not depend on the sender's buffer later.
void Record(HeadlessTerminal* t, int id, LPARAM lParam) {
    HeadlessNotification n{id, static_cast<long long>(lParam), {}};
    if (id == NOTIFY_SEND_STRING && lParam) n.text = reinterpret_cast<const char*>(lParam);
    // Copies the buffer but leaves printLength as it is, unlike NOTIFY_PRINTER below, which goes
    // through HeadlessTakePrinterBuffer and sets it to 0.
    if (id == NOTIFY_PRINT_BUFFER_FULL) {
        EmulatorState* es = t->es;
        t->printer.append(reinterpret_cast<const char*>(es->printBuffer),
                          size_t(std::clamp(es->printLength, 0, int(sizeof(es->printBuffer)))));
    }
    if (id == NOTIFY_PRINTER) HeadlessTakePrinterBuffer(t);
    t->notifications.push_back(std::move(n));
}

LRESULT NotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* t = static_cast<HeadlessTerminal*>(GetWindowData(hwnd));
    if (msg == WM_COMMAND && t) Record(t, int(LOWORD(wParam)), lParam);
    return 0;
}

LRESULT StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* t = static_cast<HeadlessTerminal*>(GetWindowData(hwnd));
    // wParam is the field and lParam its text; a null text is recorded as an empty string, so
    // clearing a field shows up too.
    if (msg == kStatusSetText && t)
        t->statusTexts.emplace_back(int(wParam),
                                    lParam ? reinterpret_cast<const char*>(lParam) : "");
    return 0;
}

void RegisterOnce() {
    // Each flag keeps the result of its registration, so a class that failed is tried again on the
    // next call and one that succeeded is not registered twice.
    static bool done = false;
    if (!done) done = RegisterWindowClass(kNotifyClass, NotifyProc);
    static bool statusDone = false;
    if (!statusDone) statusDone = RegisterWindowClass(kStatusClass, StatusProc);
}

// The headless terminal stands in for the session record.
HWND HeadlessStatusBar(const SessionRecord* session) {
    // Undoes the cast in AttachStatusBar. It holds only while ctx->session points to a
    // HeadlessTerminal, never to a real SessionRecord.
    return reinterpret_cast<const HeadlessTerminal*>(session)->statusWindow;
}

void AttachStatusBar(HeadlessTerminal* t) {
    RegisterOnce();
    t->statusWindow = CreateWindowOf(kStatusClass, "", nullptr, nullptr);
    // Without a window neither the session nor the view is set, and the terminal goes on without a
    // status bar.
    if (!t->statusWindow) return;
    SetWindowData(t->statusWindow, t);
    t->ctx->session = reinterpret_cast<SessionRecord*>(t);
    SessionView view{};
    view.statusBar = HeadlessStatusBar;
    SetSessionView(&view);
}

// The main program's reset sequence before a session.
void ResetTerminal(TerminalContext* ctx, int rows, int cols) {
    EmulatorState* es = ctx->emulator;
    ctx->chars = ctx->charsBase;
    ctx->attrs = ctx->attrsBase;
    ctx->viewBackLines = 0;
    ctx->scrollPos = 0;
    ctx->caretVisible = 1;
    SetEmulatorMode(es, ctx->emulationSetting);
    // Chosen before the calls below, since SetEmulatorDefaults takes the blank attribute as an
    // argument.
    ctx->blankAttr = ctx->emulationSetting == EMU_SCO_ANSI ? kNormalAttrSco : kNormalAttrVt;
    SetEmulatorDefaults(ctx, int(ctx->blankAttr), rows, cols, ctx->scrollLines);
    SetEmulatorMode(es, ctx->emulationSetting);
    ClearTheScreen(ctx);
    SetEmulatorCursor(ctx, 0, 0);
    // Set last, so that autoWrap decides whatever the calls above left in wrapMode.
    es->wrapMode = ctx->autoWrap;
}

void DefaultPalette(TerminalContext* ctx) {
    static const COLORREF ansi[8] = {RGB(0, 0, 0),     RGB(0, 0, 170),    RGB(0, 170, 0),
                                     RGB(0, 170, 170), RGB(170, 0, 0),    RGB(170, 0, 170),
                                     RGB(170, 85, 0),  RGB(170, 170, 170)};
    // The bright colours go to slots 16 to 23. 170 and 85 share no bits, so the OR acts as an
    // addition: 0 becomes 85, 170 becomes 255, and (170, 85, 0) becomes (255, 85, 85).
    for (int i = 0; i < 8; ++i) {
        ctx->palette[i] = ansi[i];
        ctx->palette[16 + i] = ansi[i] | RGB(85, 85, 85);
    }
    ctx->palette[8] = RGB(0, 0, 0);
    ctx->palette[9] = RGB(255, 255, 255);
    ctx->palette[10] = RGB(255, 255, 255);
    ctx->palette[11] = RGB(0, 255, 255);
    ctx->palette[12] = RGB(255, 255, 0);
    ctx->palette[13] = RGB(0, 0, 255);
    ctx->palette[14] = RGB(0, 0, 0);
    ctx->palette[15] = RGB(192, 192, 192);
}

} // namespace

HeadlessTerminal* HeadlessCreate(const HeadlessOptions& o) {
    // The braces zero the record, so after a failed allocation HeadlessDestroy sees null for
    // whatever was not made and can release the rest.
    auto* t = new (std::nothrow) HeadlessTerminal{};
    if (!t) return nullptr;
    t->ctx = new (std::nothrow) TerminalContext{};
    t->es = new (std::nothrow) EmulatorState{};
    t->chars = new (std::nothrow) unsigned char[kLiveCells]{};
    t->attrs = new (std::nothrow) CellAttr[kLiveCells]{};
    if (!t->ctx || !t->es || !t->chars || !t->attrs) {
        HeadlessDestroy(t);
        return nullptr;
    }
    TerminalContext* ctx = t->ctx;
    ctx->emulator = t->es;
    ctx->charsBase = ctx->chars = t->chars;
    ctx->attrsBase = ctx->attrs = t->attrs;
    // The limits hold for any caller, not just the dump tool with its own checks; a row must not
    // be wider than kRowStride.
    ctx->rows = std::clamp(o.rows, 1, kSavedRows);
    ctx->cols = std::clamp(o.cols, 1, kRowStride);
    ctx->emulationSetting = o.emulation;
    ctx->scrollLines = o.scrollLines;
    ctx->autoWrap = 1;
    ctx->blockCursor = 1;
    ctx->charWidth = 8;
    ctx->charHeight = 16;
    ctx->connected = 1;
    ctx->hasFocus = 1;
    DefaultPalette(ctx);
    t->es->fastScroll = o.fastScroll ? 1 : 0;
    t->es->altScreenAllowed = o.altScreen ? 1 : 0;
    t->es->reverseSwapsColors = o.reverseSwaps ? 1 : 0;
    t->es->utf8Mode = o.utf8 ? 1 : 0;
    t->es->xtermSequences = o.xtermSequences ? 1 : 0;
    // Both windows are set up before ResetTerminal, so that anything the reset sends to them is
    // recorded as well.
    if (o.recordNotifications) {
        RegisterOnce();
        t->notifyWindow = CreateWindowOf(kNotifyClass, "", nullptr, nullptr);
        if (t->notifyWindow) SetWindowData(t->notifyWindow, t);
    }
    t->es->hwndNotify = t->notifyWindow;
    if (o.statusBar) AttachStatusBar(t);
    ResetTerminal(ctx, ctx->rows, ctx->cols);
    return t;
}

void HeadlessDestroy(HeadlessTerminal* t) {
    if (!t) return;
    // Done first, while es and the windows still exist. heldData belongs to es and is released
    // with free, not delete, before es itself goes.
    if (t->es) {
        CloseEmulatorScreen(t->es);
        std::free(t->es->heldData);
    }
    if (t->notifyWindow) DestroyWindow(t->notifyWindow);
    // statusWindow is set only if AttachStatusBar installed the view, so the view is removed only
    // then, and before the window it hands out is destroyed.
    if (t->statusWindow) {
        SetSessionView(nullptr);
        DestroyWindow(t->statusWindow);
    }
    delete t->ctx;
    delete t->es;
    delete[] t->chars;
    delete[] t->attrs;
    delete t;
}

void HeadlessFeed(HeadlessTerminal* t, unsigned char* data, int length, int block) {
    // The step is at least 1, so the loop always advances. With length 10 and block 4 the emulator
    // gets 4, 4 and 2 bytes.
    if (block <= 0) block = std::max(length, 1);
    for (int off = 0; off < length; off += block) {
        SetEmulatorData(t->ctx, data + off, std::min(block, length - off));
        if (t->notifyWindow) PumpMessages();
    }
}

void HeadlessTakePrinterBuffer(HeadlessTerminal* t) {
    EmulatorState* es = t->es;
    // The clamp keeps a negative count from turning into a huge size_t and a large one from
    // reading past the buffer. Zeroing printLength afterwards means a second call adds nothing.
    int n = std::clamp(es->printLength, 0, int(sizeof(es->printBuffer)));
    t->printer.append(reinterpret_cast<const char*>(es->printBuffer), size_t(n));
    es->printLength = 0;
}

std::string CEscape(const std::string& bytes) {
    std::string out;
    char hex[8];
    // Taken as unsigned char so that bytes from 0x80 up stay positive: 0xE9 gives \xe9, not a
    // sign-extended number.
    for (unsigned char c : bytes) {
        switch (c) {
        case 0x1B:
            out += "\\e";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                out += char(c);
            } else {
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            }
        }
    }
    return out;
}

std::string HeadlessDump(HeadlessTerminal* t, const DumpFlags& flags) {
    TerminalContext* ctx = t->ctx;
    EmulatorState* es = t->es;
    // The loops use clamped sizes to stay inside the cell buffers, while the size line prints the
    // values as they are.
    int cols = std::clamp(es->activeCols, 0, kRowStride);
    int rows = std::clamp(ctx->rows, 0, kLiveRows);
    std::string out =
        "size " + std::to_string(ctx->rows) + " " + std::to_string(es->activeCols) + "\n";
    for (int r = 0; r < rows; ++r) {
        out += '|';
        for (int c = 0; c < cols; ++c) {
            unsigned char ch = ctx->chars[CellIndex(r, c)];
            // Only this branch looks at the attributes: a 'q' cell with ATTR_GRAPHICS but not
            // ATTR_PCGRAPH comes out as U+2500. Without UTF-8 the same cell is dumped as plain q.
            if (es->utf8Mode) {
                char bytes[4];
                int n = Utf8Encode(CellCodePoint(ctx, ch, ctx->attrs[CellIndex(r, c)]), bytes);
                out.append(bytes, size_t(n));
                continue;
            }
            // An empty cell prints as a space and a byte outside printable ASCII as '~', which
            // therefore also stands for a real tilde.
            out += ch == 0 ? ' ' : (ch >= 0x20 && ch <= 0x7E ? char(ch) : '~');
        }
        out += "|\n";
    }
    out += "cursor " + std::to_string(es->curRow) + " " + std::to_string(es->curCol) + "\n";
    if (flags.attrs) {
        char hex[16];
        for (int r = 0; r < rows; ++r) {
            out += "attrs " + std::to_string(r) + ":";
            for (int c = 0; c < cols; ++c) {
                std::snprintf(hex, sizeof hex, " %08x", unsigned(ctx->attrs[CellIndex(r, c)]));
                out += hex;
            }
            out += "\n";
        }
    }
    if (flags.notify) {
        for (const HeadlessNotification& n : t->notifications) {
            // Prints the copied text instead of lParam, an address that could differ from run to
            // run.
            if (n.id == NOTIFY_SEND_STRING)
                out += "notify 921 \"" + CEscape(n.text) + "\"\n";
            else
                out += "notify " + std::to_string(n.id) + " " + std::to_string(n.lParam) + "\n";
        }
        // Status texts follow all the notifications, so the dump does not show how the two were
        // interleaved.
        for (const auto& [field, text] : t->statusTexts)
            out += "status " + std::to_string(field) + " \"" + CEscape(text) + "\"\n";
    }
    if (flags.printer) {
        // Collects what is still waiting in the emulator's buffer. This changes t, but a second
        // dump prints the same text because the bytes have moved to t->printer.
        HeadlessTakePrinterBuffer(t);
        out += "printer \"" + CEscape(t->printer) + "\"\n";
    }
    return out;
}

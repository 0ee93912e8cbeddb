// The keyboard's output path: SendKeyText converts notation, SendKeyBytes
// applies line editing, new-line mode and echo, SendTypedChar queues typed
// characters so a nested call from the message pump keeps their order.
#include "app/keyboard/keyaccess.h"
#include "app/keyboard/keyout.h"
#include "app/keyboard/keystate.h"
#include "app/keyboard/keystring.h"
#include "app/keyboard/translate.h"
#include "platform/codepage.h"
#include "platform/window.h"
#include "video/utf8_decode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kKeyOutputSize = 512;
constexpr unsigned char ESC = 27, CSI = 155, SS3 = 143, CR = 13, LF = 10, BS = 8, DEL = 127;
const unsigned char crlf[2] = {CR, LF};

// A node is created in SendTypedChar and deleted there just before its character is sent; the
// context holds the list by its head.
struct KeyQueueNode {
    KeyQueueNode* next;
    unsigned char ch;
};

void showCaptured(TerminalContext* ctx, int kind, const char* text) {
    char shown[kKeyOutputSize];
    if (kind == KEY_SEND_ESCAPE_PREFIXED)
        std::snprintf(shown, sizeof shown, "^[%s", text);
    else
        std::snprintf(shown, sizeof shown, "%s", std::strcmp(text, "\x1b") == 0 ? "^[" : text);
    // SendMessage returns only after the window has handled the text, so a buffer on the stack is
    // enough.
    SendMessage(KeyboardStateOf(ctx)->keyCaptureWindow, WM_KEY_CAPTURE_TEXT, 0, LPARAM(shown));
}

// Kind 3 echo: bytes from "^c" pairs are shown only as a line end.
void echoControlOutput(TerminalContext* ctx, const unsigned char* out, const bool* pair, int n) {
    for (int i = 0; i < n; ++i) {
        if (!pair[i])
            KeyOut().showLocal(ctx, &out[i], 1);
        else if (out[i] == CR || out[i] == LF)
            KeyOut().showLocal(ctx, crlf, 2);
    }
}

// VT220 with 8-bit controls sends CSI and SS3 for ESC [ and ESC O.
int toEightBit(TerminalContext* ctx, unsigned char* out, int n) {
    // Shortens the sequence in place and returns the new length: ESC [ A is 3 bytes and becomes
    // CSI A with 2. Other emulations and other sequences keep their length and bytes.
    if (ctx->emulationSetting != 13 || !KeyEmulator(ctx)->c1Controls || n < 2) return n;
    if (out[1] != '[' && out[1] != 'O') return n;
    out[0] = out[1] == '[' ? CSI : SS3;
    std::memmove(out + 1, out + 2, std::size_t(n - 2));
    return n - 1;
}

// SCO-ANSI: ESC [ n z switches to window n instead of going to the host.
bool scoWindowSwitch(HWND window, TerminalContext* ctx, const unsigned char* out, int n) {
    if (KeyEmulator(ctx)->emulation != 3) return false;
    if (n < 3 || out[0] != ESC || out[1] != '[' || out[n - 1] != 'z') return false;
    int number = 0;
    // Reading stops at the first non-digit, so ESC [ 12z gives 12 and ESC [ z gives 0. Once the
    // number is above 100000 further digits are ignored, which keeps a long run from overflowing
    // the int.
    for (int i = 2; i < n && out[i] >= '0' && out[i] <= '9'; ++i)
        number = number > 100000 ? number : number * 10 + (out[i] - '0');
    HWND main = window ? window : KeySession(ctx)->hwndMain;
    if (main) SendMessage(main, WM_COMMAND, 936, LPARAM(number));
    return true;
}

// Sets *done when the bytes were used up by line editing; otherwise SendKeyBytes sends them on in
// the normal way, and the buffered line stays untouched.
int lineModeBytes(TerminalContext* ctx, const unsigned char* bytes, int n, bool* done) {
    EmulatorState* emu = KeyEmulator(ctx);
    *done = false;
    if (n == 1 && (bytes[0] == BS || bytes[0] == DEL)) {
        *done = true;
        // With an empty line there is nothing to erase, yet the key still counts as done and does
        // not reach the host.
        if (emu->lineModeLength > 0) {
            --emu->lineModeLength;
            KeyOut().showLocal(ctx, (const unsigned char*)"\b \b", 3);
        }
        return 0;
    }
    if (n <= 2 && bytes[0] == CR) {
        *done = true;
        char line[260];
        // The length is held to 0 through 255, so the line, CR, LF and the terminator need at most
        // 258 of the 260 bytes. The third byte copied is the terminator that sendHostString needs.
        int len = emu->lineModeLength < 0     ? 0
                  : emu->lineModeLength > 255 ? 255
                                              : emu->lineModeLength;
        std::memcpy(line, emu->lineModeBuffer, std::size_t(len));
        std::memcpy(line + len, "\r\n", 3);
        int r = KeyOut().sendHostString(ctx, line);
        emu->lineModeLength = 0;
        KeyOut().showLocal(ctx, crlf, 2);
        return r;
    }
    return 0;
}

} // namespace

// Returns 2 for the two control notations, 1 for other kinds and 0 when the text was a window
// switch. While a capture window is set, the text is only shown there: both branches return before
// anything is echoed, switched or sent.
int SendKeyText(HWND window, TerminalContext* ctx, int kind, const char* text) {
    if (!text) text = "";
    unsigned char out[kKeyOutputSize];
    bool pair[kKeyOutputSize];
    bool capturing = KeyboardStateOf(ctx)->keyCaptureWindow != nullptr;
    if (capturing) showCaptured(ctx, kind, text);
    if (kind == KEY_SEND_CONTROL_NOTATION || kind == KEY_SEND_ECHOED_CONTROL_NOTATION) {
        int n = ConvertControlKeyText(text, out, pair, kKeyOutputSize);
        if (capturing) return 2;
        // This echo needs the pair flags, which tell bytes written as "^c" from plain ones, so it
        // must happen here; SendKeyBytes sees only the bytes.
        if (kind == KEY_SEND_ECHOED_CONTROL_NOTATION && ctx->localEcho)
            echoControlOutput(ctx, out, pair, n);
        SendKeyBytes(ctx, out, n);
        return 2;
    }
    int n = ConvertPlainKeyText(kind, text, out, kKeyOutputSize);
    if (capturing) return 1;
    if (kind == KEY_SEND_ESCAPE_PREFIXED) {
        n = toEightBit(ctx, out, n);
        if (scoWindowSwitch(window, ctx, out, n)) return 0;
    }
    SendKeyBytes(ctx, out, n);
    return 1;
}

int SendKeyBytes(TerminalContext* ctx, const unsigned char* bytes, int n) {
    // An empty run is sent as a single NUL character.
    if (n <= 0 || !bytes) return SendTypedChar(ctx, 0);
    // Line mode comes first, because a backspace or a CR must edit or finish the local line
    // instead of going out alone.
    if (KeyEmulator(ctx)->lineMode) {
        bool done = false;
        int r = lineModeBytes(ctx, bytes, n, &done);
        if (done) return r;
    }
    int result = 0;
    if (ctx->connectionType == 1) {
        result = KeyOut().sendHostData(ctx, bytes, n);
    } else if (n == 1 && bytes[0] == CR) {
        // In new-line mode a single CR grows to five bytes, with CR and LF each set between NULs.
        static const unsigned char newLine[5] = {0, CR, 0, LF, 0};
        result = KeyEmulator(ctx)->newLineMode ? KeyOut().sendHostData(ctx, newLine, 5)
                                               : KeyOut().sendHostData(ctx, bytes, 1);
    } else {
        result = KeyOut().sendHostData(ctx, bytes, n);
        // Local display runs through the emulator, so sequences that begin with ESC or CSI are not
        // echoed; they would act on the screen instead of showing text.
        if (ctx->localEcho && bytes[0] != ESC && bytes[0] != CSI) KeyOut().showLocal(ctx, bytes, n);
    }
    if (ctx->localEcho && n == 1) {
        if (bytes[0] == BS || bytes[0] == DEL)
            KeyOut().showLocal(ctx, (const unsigned char*)" \b", 2);
        if (bytes[0] == CR) KeyOut().showLocal(ctx, crlf, 2);
    }
    // Messages dispatched here may bring another key and so a nested send; the queue in
    // SendTypedChar allows for that.
    KeyOut().pumpMessages(ctx);
    return result;
}

int SendTypedChar(TerminalContext* ctx, unsigned char ch) {
    EmulatorState* emu = KeyEmulator(ctx);
    if (emu->lineMode) {
        // The position is put back to 0 before the write when it is out of range, so the write
        // below falls between 0 and 254.
        if (emu->lineModeLength >= 255 || emu->lineModeLength < 0) emu->lineModeLength = 0;
        emu->lineModeBuffer[emu->lineModeLength++] = ch;
        KeyOut().showLocal(ctx, &ch, 1);
        return 0;
    }
    // A node that cannot be had loses the character, nothing more.
    KeyQueueNode* node = new (std::nothrow) KeyQueueNode{nullptr, ch};
    if (node) {
        KeyQueueNode* last = static_cast<KeyQueueNode*>(ctx->keyQueueHead);
        while (last && last->next)
            last = last->next;
        if (last)
            last->next = node;
        else
            ctx->keyQueueHead = node;
        ++ctx->keyQueueCount;
    }
    // A nested call leaves its character in the list and returns 0. If 'b' arrives while 'a' is
    // being sent, the outer loop below finds 'b' next and sends it after 'a'.
    if (ctx->keyQueueBusy) return 0;
    ctx->keyQueueBusy = 1;
    int result = 0;
    while (ctx->keyQueueHead) {
        KeyQueueNode* first = static_cast<KeyQueueNode*>(ctx->keyQueueHead);
        // The node is unlinked and freed before the send, since the send may lead back here and
        // append to the list.
        ctx->keyQueueHead = first->next;
        --ctx->keyQueueCount;
        unsigned char b = first->ch;
        delete first;
        result = KeyOut().sendHostByte(ctx, b);
    }
    ctx->keyQueueBusy = 0;
    return result;
}

int SendTypedCharacter(TerminalContext* ctx, unsigned char ch) {
    // In UTF-8 mode a byte from 0x80 up is read as code page 1252 and encoded: 0xE9 becomes C3 A9,
    // queued as two characters. The result is that of the last byte sent.
    if (!KeyEmulator(ctx)->utf8Mode || ch < 0x80) return SendTypedChar(ctx, ch);
    char bytes[4];
    int n = Utf8Encode(ByteToUnicode(ch, CodePage::Cp1252), bytes);
    int result = 0;
    for (int i = 0; i < n; ++i)
        result = SendTypedChar(ctx, static_cast<unsigned char>(bytes[i]));
    return result;
}

// libzelstat: the status bar at the bottom of the main window.
//
// The bar is a child window of class "ZELSTAT" with nine panes (pictures and
// texts), four indicator lights drawn over the light picture, and an optional
// one-line input box above the bar. The program creates it once per main
// window, fills it with STATBAR_SETPANE and asks StatusGetSize for its height
// to lay out the terminal area. Everything runs on the window thread.
//
// Left to right the bar shows: picture panes 1, 2, 7 and 8, text panes 3, 4
// and 5 (each as wide as its text), picture pane 9 with the lights, then the
// message pane 6 up to 37 pixels before the right edge. Text panes 3 to 5 are
// count x the font's average character width wide, so the bar's font is a
// fixed-pitch one (give STATBAR_SETFONT a fixed-pitch font as well).
//
// Texts are bytes in the Windows code page, as everywhere in the program.
//
// What the main window does with it:
//   start-up   bar = CreateStatbar(hwnd, 417, STATBAR_STYLE_VISIBLE, 308, TBI);
//              status height = StatusGetSize(bar) + one border; load the
//              pictures with LoadStatusPicture and set panes 1, 2, 7, 8, 9
//   WM_SIZE    SendMessage(bar, WM_SIZE, 0, 0), then lay out the terminal
//   texts      SendMessage(bar, STATBAR_SETPANE, 3..6, LPARAM(text))
//   LED bits   SendMessage(bar, STATBAR_SETLIGHTS, bits, 0)
//   308        the bar already cleared pane 6; the command clears it again
//   1025       from the input box: wParam the character, lParam the box
//   shut-down  DestroyWindow(bar) (or the main window), then delete the
//              pictures it showed
//
// Linking: the window seam (platform/) is a static library and a program
// has one copy of it; libzelstat uses the program's copy and does not carry
// its own. Link the program with zelstat (platform follows from it).
#pragma once
#include "platform/dc.h"
#include "platform/types.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// Messages to the bar.
enum : UINT {
    // wParam: pane 1 to 9. lParam: for the text panes 3 to 6 a NUL-ended text
    // (copied at once; nullptr or "" clears the pane; panes 3, 4 and 5 keep 8
    // bytes, pane 6 keeps 82, the rest is cut); for the picture panes 1, 2, 7,
    // 8 and 9 a StatusPicture* (nullptr: empty slot). The bar never frees a
    // picture: the caller keeps it alive while it is shown, and deletes the
    // previous one after replacing it. The pane is drawn at once; when a text
    // changes the width of its pane (always possible for 3, 4 and 5) the
    // whole bar is drawn, since the panes to its right move. Returns 1, or 0
    // for a pane number out of range.
    STATBAR_SETPANE = 1025,
    // wParam: the HFONT to draw with from now on (stays the caller's; it must
    // outlive the bar or be replaced first); 0 returns to the bar's own font.
    // The text and bar heights follow the new font: ask StatusGetSize again
    // and lay out the terminal area. The input box keeps its font.
    STATBAR_SETFONT = 1029,
    // wParam: the command sent to the parent when the bar is clicked.
    STATBAR_SETCOMMAND = 1030,
    // wParam: indicator bits, lights 1 to 4 in bits 0 to 3 (higher bits are
    // ignored). Pane 9 is drawn again at once.
    STATBAR_SETLIGHTS = 1032,
};

// Posted by the input box to the bar's parent for every control character
// typed into it other than backspace (0 to 7 and 9 to 31, Enter is 13):
// wParam the character, lParam the input box window. The number is the main
// window's WM_USER + 1, the message its floating input window uses too.
enum : UINT { STATBAR_INPUTCHAR = 1025 };

// What the bar does on its own:
// - WM_SIZE (the parent passes its own WM_SIZE on; parameters unused): moves
//   the bar to the bottom of the parent's client area, full width, with the
//   total height, and draws it.
// - WM_LBUTTONDOWN: clears pane 6 and sends WM_COMMAND with wParam = the
//   click command (lParam 0) to the parent.
// - WM_PAINT: draws the whole bar.
// - WM_DESTROY: frees the bar's record, its own font and its brush (never the
//   pictures or a font given with STATBAR_SETFONT).

// ---------------------------------------------------------------------------
// Panes, as the main program uses them.
enum : int {
    STATBAR_PANE_CONNECTED = 1, // picture: 321 connected / 320 not connected
    STATBAR_PANE_FTP = 2,       // picture: 322 FTP server running / 323 not
    STATBAR_PANE_EMULATION = 3, // text: emulation name
    STATBAR_PANE_LINE = 4,      // text: "Modem" or "TCP/IP"
    STATBAR_PANE_CLOCK = 5,     // text: clock or connect time ("00:00" wide when empty)
    STATBAR_PANE_MESSAGE = 6,   // text: the message line
    STATBAR_PANE_PRINTER = 7,   // picture: 324 print data waiting / 323 otherwise
    STATBAR_PANE_HOLD = 8,      // picture: 325 paused, 326 encrypted login, 327 normal
    STATBAR_PANE_LIGHTS = 9,    // picture 328; the lights are drawn over it
};

enum : int {
    STATBAR_TEXT_MAX = 8,     // panes 3, 4 and 5
    STATBAR_MESSAGE_MAX = 82, // pane 6
};

// The style bit that shows the bar (Windows' visible style).
enum : unsigned long { STATBAR_STYLE_VISIBLE = 0x10000000ul };

// ---------------------------------------------------------------------------
// Pictures for the picture panes: small 24-bit top-down bitmaps.
enum : int {
    STATBAR_PIC_NOT_CONNECTED = 320,
    STATBAR_PIC_CONNECTED = 321,
    STATBAR_PIC_FTP_RUNNING = 322,
    STATBAR_PIC_OFF = 323, // FTP server not running; no print data waiting
    STATBAR_PIC_PRINT_WAITING = 324,
    STATBAR_PIC_PAUSED = 325,
    STATBAR_PIC_ENCRYPTED = 326,
    STATBAR_PIC_NORMAL = 327,
    STATBAR_PIC_LIGHTS = 328, // the dark panel the four lights light up
};

enum : int { STATBAR_PIC_MAX_WIDTH = 64, STATBAR_PIC_MAX_HEIGHT = 32 };

// header describes bits: biWidth x -biHeight (top-down), 24 bits per pixel,
// rows padded to 4 bytes. A picture is drawn centred in its slot (slots are
// 24, 24, 24, 34 and 46 pixels wide for panes 1, 2, 7, 8, 9) and cut to it.
struct StatusPicture {
    BitmapInfoHeader header;
    std::uint8_t bits[((STATBAR_PIC_MAX_WIDTH * 3 + 3) / 4 * 4) * STATBAR_PIC_MAX_HEIGHT];
};

// The bar's own pictures 320 to 328; nullptr for any other number. Every call
// makes a new picture; the caller frees it with DeleteStatusPicture.
StatusPicture* LoadStatusPicture(int id);
void DeleteStatusPicture(StatusPicture* picture);

// ---------------------------------------------------------------------------
// Registers the class on first use and creates the bar as a child of parent,
// placed at the bottom of the parent's client area (GetClientRect(parent)).
// id is the child window number (the main program passes 417), style
// STATBAR_STYLE_VISIBLE shows it (the main program passes it), command is
// the click command (308). With
// inputBox 1 the bar gets the input box (the program's TBI setting). When the
// parent is shown by a widget (WindowWidget(parent), whose coordinates are
// the parent's client coordinates), the bar and its input box get widgets of
// their own inside it; the bar's widget takes no keyboard focus. Without a
// widget (tests) everything works the same, headless, into the back buffer.
// Returns the bar, or nullptr when it cannot be created.
HWND CreateStatbar(HWND parent, int id, unsigned long style, UINT command, int inputBox);

// The total height in pixels: the bar plus the input box, if any. 0 for a
// window that is not a bar.
int StatusGetSize(HWND bar);

// The input box window, or nullptr when the bar has none. Its text (at most
// 255 bytes) is read with GetWindowText or WM_GETTEXT and set or cleared with
// WM_SETTEXT (lParam the text); printable WM_CHAR messages type into it and
// WM_CHAR 8 removes the last character.
HWND StatusGetInputBox(HWND bar);

// Sets one pane and draws it at once, as STATBAR_SETPANE does (which calls it
// with the bar's own record; record may be nullptr for that as well). value
// is the text or the StatusPicture*. Does nothing for a window that is not a
// bar or a pane out of range.
struct StatusBarRecord;
void SetStatbarText(HWND bar, int pane, LPARAM value, StatusBarRecord* record);

// The window procedure of class "ZELSTAT".
LRESULT StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

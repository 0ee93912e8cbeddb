// Basic types of the window seam: handles, message parameters, colours and
// rectangles with the same meaning (and message numbers) as Windows uses.
#pragma once
#include <cstdint>

// Supplies the types, packing helpers and message numbers that the window code shares. Two 16-bit
// values travel in one message parameter: the MAKE helpers pack them, and LOWORD and HIWORD take
// them apart again as unsigned numbers. A handle is a pointer to a type left incomplete here, so
// code with this header alone can pass it on and compare it but not look inside.
struct WindowRec;
using HWND = WindowRec*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT = unsigned int;
using COLORREF = std::uint32_t; // 0x00BBGGRR, red in the low byte

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Each part is cut to 8 bits, not clamped: 256 becomes 0. RGB(0x12, 0x34, 0x56) gives 0x00563412.
constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(r & 0xff) | (COLORREF(g & 0xff) << 8) | (COLORREF(b & 0xff) << 16);
}
constexpr int GetRValue(COLORREF c) {
    return int(c & 0xff);
}
constexpr int GetGValue(COLORREF c) {
    return int((c >> 8) & 0xff);
}
constexpr int GetBValue(COLORREF c) {
    return int((c >> 16) & 0xff);
}

struct RECT {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
    int x = 0, y = 0;
};

// Signed values survive as 16-bit two's complement: a high word of -120 is stored as 0xFF88.
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) {
    return WPARAM((lo & 0xffff) | ((hi & 0xffff) << 16));
}
constexpr LPARAM MAKELPARAM(unsigned lo, unsigned hi) {
    return LPARAM((lo & 0xffff) | ((hi & 0xffff) << 16));
}
constexpr unsigned LOWORD(std::uintptr_t v) {
    return unsigned(v & 0xffff);
}
// The result is 0 to 65535. For a signed half, cast it to a 16-bit signed type: 0xFF88 reads as
// 65416 here and as -120 after the cast.
constexpr unsigned HIWORD(std::uintptr_t v) {
    return unsigned((v >> 16) & 0xffff);
}

// Standard message numbers keep their public values.
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_COMMNOTIFY = 0x0044,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_DROPFILES = 0x0233,
    WM_USER = 0x0400,
};

// Tests a range, so unnamed numbers in it, such as 0x0103, count too.
constexpr bool IsKeyboardMessage(UINT m) {
    return m >= WM_KEYDOWN && m <= 0x0109;
}

// What the test process and its peer program agree on.
#pragma once
#include "platform/types.h"

constexpr const char* kPeerClass = "KelvaneClass";
constexpr const char* kProbeClass = "KelvaneProbe";
constexpr UINT kPeerPing = WM_USER + 1;    // peer answers the probe with kPeerPong
constexpr UINT kPeerPong = WM_USER + 2;    // wParam + 1, lParam + 1
constexpr UINT kPeerDouble = WM_USER + 3;  // result 2 * wParam + lParam
constexpr UINT kPeerRetitle = WM_USER + 4; // title becomes "title <wParam>"

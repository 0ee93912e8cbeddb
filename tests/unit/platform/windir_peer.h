// What the test process and its peer program agree on.
#pragma once
#include "platform/types.h"

constexpr const char* kPeerClass = "KelvaneClass";
constexpr const char* kProbeClass = "KelvaneProbe";
constexpr UINT kPeerPing = WM_USER + 1;    // peer answers the probe with kPeerPong
constexpr UINT kPeerPong = WM_USER + 2;    // wParam + 1, lParam + 1
constexpr UINT kPeerDouble = WM_USER + 3;  // result 2 * wParam + lParam
constexpr UINT kPeerRetitle = WM_USER + 4; // title becomes "title <wParam>"
constexpr UINT kPeerIgnored = WM_USER + 5; // a message no filter lets through

// The peer's class takes its three messages from outside, the probe its
// answer.
inline bool PeerTakesFromOutside(UINT msg, WPARAM, LPARAM) {
    return msg == kPeerPing || msg == kPeerDouble || msg == kPeerRetitle;
}
inline bool ProbeTakesFromOutside(UINT msg, WPARAM, LPARAM) {
    return msg == kPeerPong;
}

#include <cstdlib>
#include <filesystem>
#include <string>

// Window-directory tests list windows by class, so test processes running
// side by side must not share a directory: each binary takes its own
// runtime directory once, before its first window registers. Peers it starts
// inherit it.
inline void UsePrivateRuntimeDirectory() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* base = std::getenv("TMPDIR");
    std::string dir = std::string(base && *base ? base : "/tmp") + "/kelvane-windir-XXXXXX";
    if (!mkdtemp(dir.data())) return;
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    static std::string made = dir;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
}

/*
 * Limits what the host can make the window do. A host box is posted to the window and run later by
 * RunHostBox, with hostBoxShowing set from the post until the box closes; requests that meet the
 * flag are counted and dropped. OpenHostUrl passes a URL through the permission, the busy flag,
 * the rate limit, the scheme list and the browser setting, in that order, before it launches
 * anything.
 */
#include "app/shell/host_requests.h"

#include "app/net/telnet_address.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/settings/settings_file.h"
#include "app/shell/mainwnd_internal.h"
#include "app/tools/launch_url.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "video/context.h"

#include <chrono>

namespace {

constexpr long long kUrlIntervalMs = 1000;

std::function<long long()>& testClock() {
    static std::function<long long()> c;
    return c;
}

long long nowMs() {
    if (testClock()) return testClock()();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// While a box or a launch for the host is under way, the host's next
// request arrives inside its message loop: it must not open another.
struct HostBoxScope {
    explicit HostBoxScope(SessionRecord* s) : s(s) { s->hostBoxShowing = 1; }
    ~HostBoxScope() { s->hostBoxShowing = 0; }
    SessionRecord* s;
};

bool hostBoxBusy(SessionRecord* s) {
    if (!s->hostBoxShowing) return false;
    s->hostBoxesDropped++;
    SetStatusText("Host requests not shown while a message is open: %d", s->hostBoxesDropped);
    return true;
}

// Accepting a request 1000 ms or more after the last accepted one.
bool tooSoon(SessionRecord* s) {
    long long now = nowMs();
    // Zero means no request was accepted yet, so a clock reading of 0 is stored as 1. Dropped
    // requests leave the time alone: after one accepted at 5000, 5999 is dropped and 6000
    // accepted.
    if (s->lastHostUrlMs != 0 && now - s->lastHostUrlMs < kUrlIntervalMs) {
        s->hostUrlsDropped++;
        SetStatusText("Host URL requests dropped (one a second at most): %d", s->hostUrlsDropped);
        return true;
    }
    s->lastHostUrlMs = now == 0 ? 1 : now;
    return false;
}

std::string allowedSchemes(const SessionRecord* s) {
    char value[256];
    ProfileGetString(kTermSection, "URLSCHEMES", kDefaultHostUrlSchemes, value, sizeof value,
                     s->iniPath);
    return value;
}

} // namespace

void SetHostRequestClock(std::function<long long()> c) {
    testClock() = std::move(c);
}

void ShowHostBox(HWND hwnd, TerminalContext* ctx, int stringId, unsigned flags) {
    SessionRecord* s = ctx->session;
    if (hostBoxBusy(s)) return;
    // Set before posting, so a second request is held off while the message still waits in the
    // queue. A failed post clears it, or no host box would ever show again.
    s->hostBoxShowing = 1;
    if (!PostMessage(hwnd, WM_USER_HOST_BOX, WPARAM(stringId), LPARAM(flags)))
        s->hostBoxShowing = 0;
}

void HostSecurityViolation(HWND hwnd, TerminalContext* ctx) {
    ShowHostBox(hwnd, ctx, IDS_SECURITY_VIOLATION, MB_OK | MB_ICONERROR);
}

void RunHostBox(HWND hwnd, TerminalContext* ctx, WPARAM stringId, LPARAM flags) {
    SessionRecord* s = ctx->session;
    // Only the box posted above, and only the strings a host can cause.
    if (!s->hostBoxShowing) return;
    if (stringId == IDS_SECURITY_VIOLATION || stringId == IDS_PROGRAM_NOT_DEFINED)
        MessageBox(hwnd, LoadString(int(stringId)), kAppCaption, unsigned(flags) & 0xFF);
    // Cleared for an unknown string id as well, since the flag would otherwise block later
    // requests.
    s->hostBoxShowing = 0;
}

void OpenHostUrl(HWND hwnd, TerminalContext* ctx, const char* url) {
    SessionRecord* s = ctx->session;
    if (!url || !url[0]) return;
    if (!s->allowProgramCalls) {
        HostSecurityViolation(hwnd, ctx);
        return;
    }
    // The busy test comes first, so a request dropped there does not use up the interval. A URL
    // refused further down does use it up.
    if (hostBoxBusy(s) || tooSoon(s)) return;
    std::string why;
    if (!HostUrlAllowed(url, allowedSchemes(s), &why)) {
        SetStatusText("Host URL refused, %s: %s", why.c_str(), PrintableForMessage(url).c_str());
        return;
    }
    if (!s->browserProgram[0]) {
        ShowHostBox(hwnd, ctx, IDS_PROGRAM_NOT_DEFINED, MB_OK | MB_ICONWARNING);
        return;
    }
    // "Cannot launch" from LaunchUrl counts as the host's box.
    HostBoxScope scope(s);
    LaunchUrl(ctx, url);
}

/*
 * Answers a one-time password challenge on the screen with the help of an external calculator. The
 * challenge is cut from the row and put on the clipboard, and the calculator is started with it as
 * its argument. The clipboard is then polled until that process ends, and text that differs from
 * the challenge is sent to the host as the response.
 */
#include "app/tools/skey.h"

#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/start_program.h"
#include "app/session/strings.h"
#include "platform/clipboard.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdio>

namespace {

constexpr int kPollMs = 1000;

// An empty string counts as blank too.
bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

} // namespace

std::string SkeyChallengeAt(const std::string& line, int column) {
    if (blank(line)) return {};
    size_t at = line.find("s/key");
    // Skips the five characters of the marker and one separator, then takes nine: "s/key 98
    // ab1234" gives "98 ab1234". A row that ends at the marker gives "".
    if (at != std::string::npos) return at + 6 < line.size() ? line.substr(at + 6, 9) : "";
    at = line.find("otp-");
    // Here the marker belongs to the challenge, so the cut starts at it: "otp-md5 98 ab12345" is
    // exactly 18 characters.
    if (at != std::string::npos) return line.substr(at, 18);
    // The column matters only when neither marker is in the row.
    if (column < 0 || size_t(column) >= line.size()) return {};
    return line.substr(size_t(column), 9);
}

bool SkeyRespond(TerminalContext* ctx, const char* line, int column) {
    SessionRecord* s = ctx->session;
    std::string challenge = SkeyChallengeAt(line ? line : "", column);
    if (blank(challenge)) {
        MessageBox(s->hwndMain, LoadString(IDS_NO_CHALLENGE), kAppCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    // This also sets the baseline: later, clipboard text equal to the challenge means no answer
    // yet.
    SetClipboardText(challenge);
    std::string program = JoinPath(s->programDir, "winkey");
    int pid = 0;
    if (!StartProcess(program.c_str(), {challenge}, SW_SHOWNORMAL, &pid)) {
        char text[kPathSize + 32];
        std::snprintf(text, sizeof text, kCannotLaunchFormat, program.c_str());
        MessageBox(s->hwndMain, text, kAppCaption, MB_OK);
        return false;
    }
    // The window stays responsive while the calculator runs. An X11
    // clipboard goes with its owner, so the last answer seen while the
    // calculator was still there counts as well.
    std::string seen;
    while (ProcessRunning(pid)) {
        PumpFor(kPollMs);
        std::string now = GetClipboardText();
        // Later text replaces earlier text, so a corrected answer wins.
        if (!now.empty() && now != challenge) seen = now;
    }
    WaitForProcess(pid, 0, nullptr);
    std::string response = GetClipboardText();
    // The clipboard's final content comes first; seen is used only when it is empty.
    if (response.empty()) response = seen;
    // A calculator closed without an answer leaves the challenge or nothing.
    if (response.empty() || response == challenge) return false;
    // The CR ends the line, as pressing Enter would.
    response += '\r';
    SendHostText(ctx, reinterpret_cast<const unsigned char*>(response.data()), int(response.size()),
                 1);
    return true;
}

/*
 * Gives script tests a live session without a real host. The constructor ties the session's socket
 * to hostEnd through a socket pair and swaps the script services for fakes that hand out canned
 * answers and record launches. The fakes are plain functions and reach the fixture through the
 * file-wide current pointer, so only one ScriptSession can be alive at a time. Run writes its text
 * to a file, and RunFile sets up the state that RunScript needs around the call.
 */
#include "tests/unit/script/script_fixture.h"

#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/session/session_control.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

ScriptSession* current = nullptr;

// The question is recorded before the list is checked, so a question that finds no answer left,
// and returns 0, still shows up in questions.
int fakeReply(HWND, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    current->questions.push_back(s->promptText);
    current->defaults.push_back(s->promptDefault);
    if (current->answers.empty()) return 0;
    std::snprintf(s->promptAnswer, sizeof s->promptAnswer, "%s", current->answers.front().c_str());
    current->answers.erase(current->answers.begin());
    return 1;
}

// Nothing is started from a table case; EXEC's own test starts a real one.
int recordStart(const std::vector<std::string>& argv, int, int* pid) {
    current->started.push_back(argv);
    *pid = 0;
    return argv[0] != "nosuchprogram";
}

} // namespace

ScriptSession::ScriptSession() {
    current = this;
    char scratch[] = "/tmp/kelvane-script-test-XXXXXX";
    dir = mkdtemp(scratch) ? scratch : "";
    NetLoadLibrary(t.ctx);
    TelnetReset(t.ctx);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0) {
        t.s->netSocket = pair[0];
        NetGlobal().sessionSocket = pair[0];
        hostEnd = pair[1];
        ::fcntl(hostEnd, F_SETFL, O_NONBLOCK);
    }
    t.ctx->connectionType = CONNECTION_TCPIP;
    t.ctx->connected = 1;
    ScriptServices io{};
    io.reply = fakeReply;
    io.startProgram = recordStart;
    SetScriptServices(io);
}

ScriptSession::~ScriptSession() {
    SetScriptServices(DefaultScriptServices());
    if (t.ctx->connected) CloseConnection(t.window, t.ctx);
    NetUnloadLibrary(t.ctx);
    if (hostEnd >= 0) ::close(hostEnd);
    if (t.ctx->captureFile) std::fclose(t.ctx->captureFile);
    // The member t is destroyed after this body runs and still holds the context, so it must not
    // find a closed file there.
    t.ctx->captureFile = nullptr;
    FreeScriptState(t.s);
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    current = nullptr;
}

std::string ScriptSession::File(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

int ScriptSession::Run(const std::string& text) {
    return RunFile(File("run.scr", text));
}

int ScriptSession::RunFile(const std::string& path) {
    bool modem = t.ctx->connectionType == CONNECTION_MODEM;
    PrepareScriptRun(t.ctx, modem ? SCRIPT_KIND_MODEM : SCRIPT_KIND_TCPIP);
    NetSelectEvents(t.ctx, 0);
    // RunScript returns SCRIPT_ABORTED while this flag is 0, so it is raised for the run only.
    t.ctx->portReadSuspended = 1;
    int result = RunScript(t.window, t.ctx, path.c_str(), "");
    t.ctx->portReadSuspended = 0;
    return result;
}

void ScriptSession::HostSends(const std::string& bytes) {
    if (hostEnd >= 0) (void)!::write(hostEnd, bytes.data(), bytes.size());
}

std::string ScriptSession::Sent() {
    char buffer[4096];
    // hostEnd is non-blocking, so the loop ends when nothing is waiting instead of hanging.
    for (;;) {
        ssize_t n = hostEnd >= 0 ? ::read(hostEnd, buffer, sizeof buffer) : -1;
        if (n <= 0) break;
        sent.append(buffer, size_t(n));
    }
    return sent;
}

std::string ScriptSession::LastStatus() const {
    return t.statusTexts.empty() ? std::string() : t.statusTexts.back();
}

// The interpreter's services: the real program by default.
#include "app/net/session_log.h"
#include "app/script/script_internal.h"
#include "app/session/session_control.h"
#include "app/settings/settings_file.h"
#include "platform/process.h"
#include "video/wsleep.h"

#include <chrono>

namespace {

// Whole seconds from an arbitrary start: good for comparing with a deadline, not for telling the
// time of day. Changes to the system clock do not move it.
long long monotonicSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

void sleepPumping(TerminalContext*, int ms) {
    WSleep(ms, 0);
}

int startArgv(const std::vector<std::string>& argv, int showMode, int* pid) {
    // An empty list counts as not started; the test also protects argv.begin() + 1 and argv[0]
    // below.
    if (argv.empty()) return 0;
    std::vector<std::string> args(argv.begin() + 1, argv.end());
    return StartProcess(argv[0].c_str(), args, showMode, pid);
}

std::FILE* openForReading(const char* path) {
    return std::fopen(path, "r");
}

void sessionLog(HWND window, TerminalContext* ctx) {
    SessionLogToggle(window, ctx, 2);
}

ScriptServices current = DefaultScriptServices();

} // namespace

ScriptServices DefaultScriptServices() {
    ScriptServices s{};
    s.readByte = ScriptReadHostByte;
    s.waitTick = ScriptWaitTick;
    s.clockSeconds = monotonicSeconds;
    s.sleepMs = sleepPumping;
    s.reply = ScriptReply;
    s.startProgram = startArgv;
    s.openScript = openForReading;
    s.connectHost = ConnectCurrentHost;
    s.toggleSessionLog = sessionLog;
    s.writeProfile = SettingsWrite;
    return s;
}

// Returns the installed table itself, not a copy, so a reference kept by a caller sees a later
// SetScriptServices.
const ScriptServices& GetScriptServices() {
    return current;
}

// Replaces the whole table instead of adding to the earlier one: a member left null gets the
// default, not the function installed before. Passing ScriptServices{} therefore restores every
// default. Callers can use each member without testing it for null.
void SetScriptServices(const ScriptServices& services) {
    ScriptServices d = DefaultScriptServices();
    current = services;
    if (!current.readByte) current.readByte = d.readByte;
    if (!current.waitTick) current.waitTick = d.waitTick;
    if (!current.clockSeconds) current.clockSeconds = d.clockSeconds;
    if (!current.sleepMs) current.sleepMs = d.sleepMs;
    if (!current.reply) current.reply = d.reply;
    if (!current.startProgram) current.startProgram = d.startProgram;
    if (!current.openScript) current.openScript = d.openScript;
    if (!current.connectHost) current.connectHost = d.connectHost;
    if (!current.toggleSessionLog) current.toggleSessionLog = d.toggleSessionLog;
    if (!current.writeProfile) current.writeProfile = d.writeProfile;
}

/*
 * Runs an outside SSH client that forwards a local port to the host, and takes it down again.
 * Starting clears what an earlier attempt left, finds the program, writes a temporary
 * configuration file and launches the client with it. The client's window and process are kept in
 * one file-wide record, so a new start closes the previous client whichever context it came from.
 * The file name and the encryption status live in the session record, where stopping finds and
 * clears them.
 */
#include "app/net/ssh_client.h"

#include "app/net/net.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/start_program.h"
#include "app/session/strings.h"
#include "app/settings/settings_file.h"
#include "platform/bounded.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/windir.h"
#include "platform/window.h"
#include "video/context.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// The client of the current connection. Its window belongs to another
// process, so it is kept here rather than as a window of ours.
struct Client {
    // False means window holds nothing to close.
    bool known = false;
    ProgramWindow window;
};
Client client;

void errorBox(const char* text) {
    MessageBox(SessionWindow(), text, kAppCaption, MB_OK | MB_ICONERROR);
}

void showPicture(TerminalContext* ctx, int picture) {
    if (GetSessionHooks().showPicture)
        GetSessionHooks().showPicture(ctx, STATBAR_PANE_HOLD, picture);
}

// Reads sshTarget, so SshClientStart must fill that in first.
void writeConfiguration(const SessionRecord* s, const char* file) {
    SettingsWrite("Settings", "StartMinimized", "Yes", file);
    SettingsWrite("Connection", "HostName", s->sshHost, file);
    SettingsWrite("Connection", "Port", s->sshPort, file);
    SettingsWrite("Connection", "Cipher", SshCipherName(s->sshCipher), file);
    SettingsWrite("Local Forwardings", "NumForwardings", "1", file);
    SettingsWrite("Local Forwardings", "Forward1",
                  SshForwardLine(s->telnetPort, s->sshTarget).c_str(), file);
}

// Clearing the record at the end makes a second call harmless, so both start and stop can call
// this freely.
void closeClient() {
    if (!client.known) return;
    CloseProgramWindow(client.window);
    ForgetProcess(client.window.pid);
    client = Client{};
}

constexpr const char* kNotStarted = "F-Secure client could not be started!";

} // namespace

const char* SshCipherName(int cipher) {
    switch (cipher) {
    case 1:
        return "DES";
    case 2:
        return "3DES";
    default:
        return "Blowfish";
    }
}

// The same port is used at both ends: 23 and "host" give "Secure Telnet Connection:23:host:23".
std::string SshForwardLine(int telnetPort, const char* target) {
    std::string port = std::to_string(telnetPort);
    return "Secure Telnet Connection:" + port + ":" + target + ":" + port;
}

// A configured path is returned without a check, so a wrong one shows up only when the start
// fails. The adapter is returned only if it can be executed.
std::string SshClientProgram(const TerminalContext* ctx) {
    const SessionRecord* s = ctx->session;
    if (s->sshClientPath[0]) return s->sshClientPath;
    std::string adapter =
        JoinPath(s->programDir[0] ? s->programDir : ProgramDirectory(), kSshAdapterName);
    return ::access(adapter.c_str(), X_OK) == 0 ? adapter : std::string();
}

void SshClientStart(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // What a connect that failed before its disconnect left behind.
    if (s->sshConfigFile[0]) ::unlink(s->sshConfigFile);
    s->sshConfigFile[0] = '\0';
    closeClient();
    std::string program = SshClientProgram(ctx);
    if (program.empty()) return errorBox(kNotStarted);
    if (!s->socketLibrary) return;
    // A dotted address in phone is taken as the target; otherwise it is hostName.
    CopyBounded(s->sshTarget, sizeof s->sshTarget,
                NetIsDottedAddress(s->phone) ? s->phone : s->hostName);
    std::string file = MakeTempFile("ssh");
    if (file.empty()) return errorBox("Operation Failed!");
    writeConfiguration(s, file.c_str());
    // Remembered before the launch, so that SshClientStop or the next start can delete the file.
    CopyBounded(s->sshConfigFile, sizeof s->sshConfigFile, file.c_str());
    ProgramWindow window;
    if (StartProgram(ctx, program.c_str(), {file}, SW_SHOWMINNOACTIVE, &s->sshProcess, &window)) {
        // Set only after a successful start, so closeClient never acts on a window that was not
        // filled in.
        client.known = true;
        client.window = window;
        s->sshClientWindow = window.local;
        showPicture(ctx, STATBAR_PIC_ENCRYPTED);
        s->encryptedStatus = 1;
    } else {
        errorBox(kNotStarted);
        ::unlink(file.c_str());
    }
    // The client opens its forward before the telnet connection tries it.
    std::this_thread::sleep_for(std::chrono::milliseconds(kSshStartPauseMs));
}

// Works without a running client too: the file and window steps are skipped, while the picture and
// status still go back to normal.
void SshClientStop(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (s->sshConfigFile[0]) ::unlink(s->sshConfigFile);
    s->sshConfigFile[0] = '\0';
    closeClient();
    showPicture(ctx, STATBAR_PIC_NORMAL);
    s->encryptedStatus = 0;
    s->sshClientWindow = nullptr;
}

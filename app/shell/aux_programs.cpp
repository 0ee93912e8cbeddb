/*
 * Builds command lines for outside programs, starts them and reports failures in message boxes.
 * Editors come from a chain of sources, each giving an argument list where empty means that the
 * next source is tried. The FTP server is a toggle: the session's hwndFtpServer tells whether it
 * is on, and ftpServerProcess identifies the process to stop. Registering the telnet handler makes
 * sure that a desktop entry exists before pointing the scheme at it.
 */
#include "app/shell/aux_programs.h"

#include "app/session/program_args.h"
#include "app/session/session.h"
#include "app/session/strings.h"
#include "app/session/xdg.h"
#include "app/settings/setting_values.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/programs.h"
#include "app/shell/statusbar.h"
#include "app/tools/resolve.h"
#include "platform/atomic_file.h"
#include "platform/clipboard.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/window.h"
#include "video/context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kDesktopEntryName = "kelvane.desktop";
constexpr const char* kTelnetScheme = "x-scheme-handler/telnet";
constexpr const char* kFtpServerClass = "ftpdClass";
constexpr UINT kFtpRefocusTimer = 1;

void notDefined(TerminalContext* ctx) {
    MessageBox(ctx->session->hwndMain, LoadString(IDS_PROGRAM_NOT_DEFINED), kAppCaption,
               MB_OK | MB_ICONWARNING);
}

// No editor anywhere: the configured one is named, as a failed start would.
void cannotLaunchEditor(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // With no editor configured there is no name to put in the message, so the "not defined" text
    // is shown instead.
    if (!s->editorProgram[0]) return notDefined(ctx);
    char text[kPathSize + 32];
    std::snprintf(text, sizeof text, kCannotLaunchFormat, s->editorProgram);
    MessageBox(s->hwndMain, text, kAppCaption, MB_OK);
}

int startShown(TerminalContext* ctx, const std::vector<std::string>& argv) {
    if (argv.empty()) return 0;
    // The first element is the program and the rest are its arguments; the empty test above keeps
    // begin() + 1 valid.
    std::vector<std::string> rest(argv.begin() + 1, argv.end());
    return StartFromDirectory(ctx, argv[0].c_str(), rest, SW_SHOW, false);
}

// A command line from the environment ($VISUAL, $EDITOR), when it names a
// program that is there; these are terminal editors, so they get one.
std::vector<std::string> environmentEditor(const char* variable) {
    const char* value = std::getenv(variable);
    // A value of kPathSize characters or more is treated as if the variable were not set.
    if (!value || !*value || std::strlen(value) >= kPathSize) return {};
    std::vector<std::string> argv = SplitProgramArguments(value);
    if (argv.empty() || !ProgramInPath(argv[0])) return {};
    return argv;
}

std::vector<std::string> desktopEditor(const char* path) {
    std::string type = FileMimeType(path);
    // A file whose type is unknown is opened as plain text. A known type without a usable entry
    // gets a second try as plain text below, which is skipped when the first try was already that.
    if (type.empty()) type = "text/plain";
    std::vector<std::string> argv = DesktopEntryCommand(DefaultDesktopEntry(type), path);
    if (argv.empty() && type != "text/plain")
        argv = DesktopEntryCommand(DefaultDesktopEntry("text/plain"), path);
    return argv;
}

void registryError(TerminalContext* ctx, int code) {
    char text[64];
    std::snprintf(text, sizeof text, "Error %d processing Registry", code);
    MessageBox(ctx->session->hwndMain, text, kAppCaption, MB_OK | MB_ICONERROR);
}

// The program's path as the desktop entry's Exec wants it: quoted when it
// holds a character that would split or escape it.
std::string execPath(const std::string& path) {
    // A plain path is returned unquoted. One with a blank, such as /opt/my app/kelvane, is put in
    // double quotes, and inside them a quote, backslash, dollar or backtick gets a backslash
    // before it.
    if (path.find_first_of(" \t\"\\$`") == std::string::npos) return path;
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string desktopEntryText(const TerminalContext* ctx) {
    return "[Desktop Entry]\nType=Application\nName=Kelvane\nComment=Terminal client for telnet "
           "and serial hosts\nExec=" +
           execPath(JoinPath(ctx->session->programDir, "kelvane")) +
           " %u\nTerminal=false\nMimeType=x-scheme-handler/telnet;\nCategories=Network;"
           "TerminalEmulator;\n";
}

// Where the server listens: the address the session's socket uses, so the
// host can reach it, or the machine's own address when there is none.
std::string ftpServerAddress(TerminalContext* ctx) {
    std::string name, address;
    LocalHostIdentity(ctx, &name, &address);
    // The loopback address is the last resort, so the server is handed a non-empty address
    // argument.
    return address.empty() ? "127.0.0.1" : address;
}

void startFtpServer(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // A configured server program wins; otherwise kelftpd is taken from the program directory.
    std::string program = s->ftpServerProgram[0] ? std::string(s->ftpServerProgram)
                                                 : JoinPath(s->programDir, "kelftpd");
    ProgramWindow w;
    if (StartProgram(ctx, program.c_str(), {s->iniPath, ftpServerAddress(ctx)}, SW_SHOWMINIMIZED,
                     &s->ftpServerProcess, &w)) {
        // hwndFtpServer doubles as the "server is on" flag, so it must not stay null when the
        // server has no local window. The value 1 is just a marker and must not be used as a
        // window handle.
        s->hwndFtpServer = w.local ? w.local : reinterpret_cast<HWND>(1);
        BroadcastCommand(ctx, 301, 1);
        StartWindowTimer(s->hwndMain, kFtpRefocusTimer, 1);
    } else if (s->ftpServerRunning && FindProgramWindow(kFtpServerClass, &w)) {
        s->hwndFtpServer = reinterpret_cast<HWND>(1);
    } else {
        char text[kPathSize + 32];
        std::snprintf(text, sizeof text, kCannotLaunchFormat, program.c_str());
        MessageBox(s->hwndMain, text, kAppCaption, MB_OK);
        // Leaving here keeps hwndFtpServer null and the status picture unchanged, so the next
        // command tries to start the server again.
        return;
    }
    ShowStatusPicture(ctx, 2, 322);
}

void stopFtpServer(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    ShowStatusPicture(ctx, 2, 323);
    ProgramWindow w;
    int pid = int(s->ftpServerProcess.process);
    // The server this window started, else whichever one runs.
    bool ours = pid && FindWindowOfProcess(pid, &w);
    // The search by class runs only when the process has no window of its own; either search fills
    // w for the close below.
    if (ours || FindProgramWindow(kFtpServerClass, &w)) {
        CloseProgramWindow(w);
        BroadcastCommand(ctx, 301, 0);
        // It ends by itself once closed; its end is collected later.
        if (pid) ForgetProcess(pid);
    } else if (pid) {
        // The process has no window to close, so it is waited for with a time limit instead.
        WaitForProcess(pid, kStartTimeoutMs, nullptr);
    }
    // Both are cleared on every path, so the next FtpServerCommand starts a server instead of
    // stopping one.
    s->ftpServerProcess = ProcessRecord{};
    s->hwndFtpServer = nullptr;
}

} // namespace

std::vector<std::string> EditorCommand(const TerminalContext* ctx, const std::string& path) {
    // An empty list stays empty: adding the path to it would make the file itself look like the
    // program to run.
    auto withFile = [&path](std::vector<std::string> argv) {
        if (!argv.empty() && !path.empty()) argv.push_back(path);
        return argv;
    };
    std::vector<std::string> argv = SplitProgramArguments(ctx->session->editorProgram);
    if (!argv.empty() && ProgramInPath(argv[0])) return withFile(argv);
    // The path goes into DesktopEntryCommand, so withFile is not applied here; doing so would name
    // the file twice.
    argv = DesktopEntryCommand(DefaultDesktopEntry("text/plain"), path);
    if (!argv.empty()) return argv;
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        // The file is added before the terminal is wrapped around the command, so it belongs to
        // the editor's arguments.
        argv = InTerminalEmulator(withFile(environmentEditor(variable)));
        if (!argv.empty()) return argv;
    }
    return argv;
}

int OpenFileEditor(TerminalContext* ctx, const char* path) {
    // The desktop's choice for the file's type comes first here, while EditFile goes straight to
    // EditorCommand and so prefers the configured editor.
    std::vector<std::string> argv = desktopEditor(path);
    if (argv.empty()) argv = EditorCommand(ctx, path);
    // The comma expression shows the message and then returns 0, the value for "nothing started".
    if (argv.empty()) return cannotLaunchEditor(ctx), 0;
    return startShown(ctx, argv);
}

int EditFile(TerminalContext* ctx, const char* path) {
    std::vector<std::string> argv = EditorCommand(ctx, path ? path : "");
    if (argv.empty()) return cannotLaunchEditor(ctx), 0;
    return startShown(ctx, argv);
}

void StartEditorCommand(TerminalContext* ctx) {
    std::vector<std::string> argv = EditorCommand(ctx, "");
    if (argv.empty())
        cannotLaunchEditor(ctx);
    else
        startShown(ctx, argv);
}

void StartFtpClientCommand(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->ftpClientProgram[0]) {
        notDefined(ctx);
        return;
    }
    std::vector<std::string> args = SplitProgramArguments(s->ftpCommand);
    if (!StartProgram(ctx, s->ftpClientProgram, args, SW_SHOWNORMAL, &s->ftpClientProcess,
                      nullptr)) {
        char text[kPathSize + 32];
        std::snprintf(text, sizeof text, kCannotLaunchFormat, s->ftpClientProgram);
        MessageBox(s->hwndMain, text, kAppCaption, MB_OK);
        return;
    }
    // The client runs on by itself; its process is handed to ForgetProcess instead of being waited
    // for here.
    ForgetProcess(int(s->ftpClientProcess.process));
}

void StartUserPrinterCommand(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->printerProgram[0]) {
        notDefined(ctx);
        return;
    }
    std::vector<std::string> args;
    if (s->smartPrintFile[0]) args.push_back(s->smartPrintFile);
    StartFromDirectory(ctx, s->printerProgram, args, SW_SHOW, false);
    // The print file is used for one start: the next command runs the program without a file
    // unless smartPrintFile has been set again.
    s->smartPrintFile[0] = '\0';
}

void FtpServerCommand(TerminalContext* ctx) {
    if (ctx->session->hwndFtpServer)
        stopFtpServer(ctx);
    else
        startFtpServer(ctx);
}

void PasteLocalAddressCommand(TerminalContext* ctx, int form) {
    if (!ctx->connected || ctx->connectionType != CONNECTION_TCPIP) return;
    // A pasted FTP request needs a server for the host to reach, so form 0 starts one first. The
    // test matters because FtpServerCommand's toggle would stop a running server.
    if (form == 0 && !ctx->session->hwndFtpServer) startFtpServer(ctx);
    PasteLocalAddress(ctx, form);
}

void ShowClipboardCommand(TerminalContext* ctx) {
    // The desktop has no clipboard viewer program: the text is shown.
    std::string text = GetClipboardText();
    MessageBox(ctx->session->hwndMain, text.c_str(), "Clipboard", MB_OK | MB_ICONINFORMATION);
}

void FaqCommand(TerminalContext* ctx) {
    // The name is appended without a separator, so the directory text has to end in one.
    std::string faq = ShippedFilesDirectory(ctx->session->programDir) + "faq.txt";
    OpenFileEditor(ctx, faq.c_str());
}

const char* EnsureDesktopEntry(TerminalContext* ctx) {
    // Static because the caller gets a pointer into it; that pointer holds until the next call
    // changes the string.
    static std::string path;
    std::string dir = UserApplicationsDirectory();
    path = JoinPath(dir, kDesktopEntryName);
    struct stat st;
    // An existing entry is left as it is, so changes the user made to it survive, and a moved
    // program does not update its Exec line.
    if (stat(path.c_str(), &st) == 0) return path.c_str();
    std::string parent = DirectoryPart(dir);
    // The results are not checked: a directory that already exists makes mkdir fail harmlessly,
    // and a real failure shows up when the file is written. Just these two levels are created.
    mkdir(parent.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    // The cleared path is the failure signal, which SetTelnetHandlerCommand tests by looking at
    // the first character.
    if (!ReplaceFileAtomically(path.c_str(), desktopEntryText(ctx), true)) path.clear();
    return path.c_str();
}

int SetTelnetHandlerCommand(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    std::string old;
    int rc = RunForOutput({"xdg-mime", "query", "default", kTelnetScheme}, &old);
    if (rc != 0) {
        registryError(ctx, rc);
        return 0;
    }
    // Only the first line is kept, so "old.desktop\n" is shown as "old.desktop". Without a newline
    // find gives npos and the whole text stays.
    old = old.substr(0, old.find('\n'));
    char ask[1200];
    // Cutting the old value to 512 characters leaves room in ask for the new value and the
    // question, which would otherwise be lost from the end.
    std::snprintf(ask, sizeof ask, "Old Value->%s\nNew Value->%s\n\nSelect OK to change!",
                  old.substr(0, 512).c_str(), kDesktopEntryName);
    if (MessageBox(s->hwndMain, ask, kAppCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return 0;
    std::string ignored;
    // The order matters: the entry has to be in place before xdg-mime is told to use it, and the
    // || skips that call when the entry could not be written.
    if (!*EnsureDesktopEntry(ctx) ||
        RunForOutput({"xdg-mime", "default", kDesktopEntryName, kTelnetScheme}, &ignored) != 0) {
        MessageBox(s->hwndMain, "Set key value failed!", kAppCaption, MB_OK);
        return 0;
    }
    return 1;
}

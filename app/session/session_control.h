// The session controller: opens and closes the connection of the main
// window, moves received bytes to the emulator and typed bytes to the host,
// and shows progress on the status bar. The record is in session.h.
//
// What the main window does for it: SessionAttach(ctx) once the context
// exists (and SessionAttach(nullptr) before it goes); SetSessionHooks with
// the services below; its lines with RegisterTransport; the lines' own
// messages (1124, 1125, WM_COMMNOTIFY) to their transport's receive; timer 6
// killed, then TelnetWatchdogTick; a close while networkCallActive is set
// calls NetCancel() and waits for the WM_CLOSE the lookup posts; at exit
// NetUnloadLibrary and TraceClose.
#pragma once
#include "app/session/transport.h"
#include "app/session/window_messages.h"
#include "platform/types.h"
#include "statbar/statbar.h"

struct TerminalContext;

// Services of other parts of the program that the connect and disconnect
// sequences call. The main window installs them; a missing one is skipped.
// The line itself is the transport's (transport.h).
struct SessionHooks {
    void (*resetKeySets)(TerminalContext* ctx);
    int (*loadHost)(TerminalContext* ctx); // load and apply the current host
    void (*setMapping)(TerminalContext* ctx, int on);
    void (*discardScreen)(TerminalContext* ctx);
    void (*resetTerminal)(HWND window, TerminalContext* ctx); // Reset Terminal command
    void (*showPicture)(TerminalContext* ctx, int field, int picture);
    void (*menusConnected)(TerminalContext* ctx, int connected);
    void (*openPhoneDirectory)(HWND window);
    int (*getNumLock)();
    void (*setNumLock)(int on);
    void (*showLiveScreen)(TerminalContext* ctx); // leave the scroll-back view
    // Script interpreter: -1 aborted, -2 file error, 2 wait for a program.
    int (*runScript)(HWND window, TerminalContext* ctx, const char* path);
    // A script started by a SmartButton or a door; its result as runScript's.
    int (*runButtonScript)(HWND window, TerminalContext* ctx, const char* path);
    // Opens path in the user's editor; 1 when one started.
    int (*openFileEditor)(TerminalContext* ctx, const char* path);
    // File chooser titled by string number, starting at path; false on cancel.
    bool (*chooseFile)(HWND window, int titleId, char* path, int size);
    // The same for a file to be written (the chooser says "Save").
    bool (*chooseSaveFile)(HWND window, int titleId, char* path, int size);
    void (*checkMenuItem)(TerminalContext* ctx, int command, int checked);
    // What the settings dialogs ask of the main window's frame.
    void (*rebuildStatusBar)(HWND window, TerminalContext* ctx);
    void (*applyScreenSize)(HWND window, TerminalContext* ctx, int rows, int cols);
    void (*showToolbar)(TerminalContext* ctx, int on); // creates or destroys it
    // Opens path in the user's editor (the Edit buttons); 1 when it started.
    int (*editFile)(TerminalContext* ctx, const char* path);
    // A menu item grayed (enabled 0) or enabled again.
    void (*enableMenuItem)(TerminalContext* ctx, int command, int enabled);
};
void SetSessionHooks(const SessionHooks& hooks);
const SessionHooks& GetSessionHooks();

// The program has one session window; the controller and the transports
// reach it through these.
void SessionAttach(TerminalContext* ctx);
TerminalContext* SessionContext();
HWND SessionWindow();

int ConnectCurrentHost(HWND window, TerminalContext* ctx);
// 1 or 2 connected (2: a script waits for a program), 0 failed.
int OpenConnection(HWND window, TerminalContext* ctx);
// The modem hang-up result, 0 for TCP/IP.
int CloseConnection(HWND window, TerminalContext* ctx);
void AbortConnect(HWND window, TerminalContext* ctx);
// The Disconnect command: refuses while QUICK bit 1 holds the line.
int DisconnectCommand(HWND window, TerminalContext* ctx);
// PREFIX + Phone + SUFFIX, the letters P of SUFFIX replaced by the PIN when
// PINFLAG is on and a PIN is set. Cut to size.
void BuildDialString(const TerminalContext* ctx, char* out, int size);

void ShowReceivedData(HWND window, const unsigned char* bytes, int length);
int SendHostByte(TerminalContext* ctx, unsigned char byte);
int SendHostString(TerminalContext* ctx, const char* text);
int SendHostData(TerminalContext* ctx, const unsigned char* bytes, int length);
int SendHostText(TerminalContext* ctx, const unsigned char* bytes, int length, int echo);
void PauseDisplay(HWND window, TerminalContext* ctx, int on);
int RunLoginScript(HWND window, TerminalContext* ctx, const char* path);

void SetStatusText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Clears the message pane (the empty text).
void ClearStatusText();
void SetStatusField(int field, const char* text);
void ShowLocalMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

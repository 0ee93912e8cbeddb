// The session controller: opens and closes the connection of the main
// window, moves received bytes to the emulator and typed bytes to the host,
// and shows progress on the status bar. The record is in session.h.
//
// What the main window does for it: SessionAttach(ctx) once the context
// exists (and SessionAttach(nullptr) before it goes); SetSessionHooks with
// the services below; messages 1124 and 1125 to SessionNetMessage; timer 6
// killed, then TelnetWatchdogTick; a close while networkCallActive is set
// calls NetCancel() and waits for the WM_CLOSE the lookup posts; at exit
// NetUnloadLibrary and TraceClose.
#pragma once
#include "platform/types.h"

struct TerminalContext;

// Status bar messages and panes used here.
enum : UINT { WM_STATUS_SET = 1025 };
enum : int {
    STATUS_PICTURE_CONNECT = 1,
    STATUS_EMULATION = 3,
    STATUS_LINE = 4,
    STATUS_CLOCK = 5,
    STATUS_MESSAGE = 6,
    STATUS_PICTURE_PAUSE = 8
};
// Window timers this Part starts.
enum : UINT { TIMER_CLOSE_AFTER_DISCONNECT = 2, TIMER_WAIT_PROGRAM = 3, TIMER_BLINK = 4 };
// Connection types of the terminal context.
enum : int { CONNECTION_MODEM = 1, CONNECTION_TCPIP = 2 };

// Services of other parts of the program that the connect and disconnect
// sequences call. The main window installs them; a missing one is skipped
// (or, for the modem and the script, fails as noted).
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
    // Modem line (all missing: a modem connect fails).
    int (*modemOpen)(HWND window, TerminalContext* ctx);
    int (*modemDial)(TerminalContext* ctx, const char* number); // 1 connected
    int (*modemHangUp)(TerminalContext* ctx);
    void (*modemAbortDial)(TerminalContext* ctx);
    void (*modemDirectMode)(TerminalContext* ctx);
    int (*modemWrite)(TerminalContext* ctx, const unsigned char* bytes, int count);
    // File chooser titled by string number, starting at path; false on cancel.
    bool (*chooseFile)(HWND window, int titleId, char* path, int size);
    // The same for a file to be written (the chooser says "Save").
    bool (*chooseSaveFile)(HWND window, int titleId, char* path, int size);
    void (*checkMenuItem)(TerminalContext* ctx, int command, int checked);
    // Opens path in the user's editor (the Edit buttons); 1 when it started.
    int (*editFile)(TerminalContext* ctx, const char* path);
};
void SetSessionHooks(const SessionHooks& hooks);
const SessionHooks& GetSessionHooks();

// Picture numbers of status pane 1 and 8.
enum : int {
    PICTURE_CONNECTED = 1,
    PICTURE_NOT_CONNECTED = 0,
    PICTURE_PAUSED = 2,
    PICTURE_NORMAL = 3,
    PICTURE_ENCRYPTED = 326
};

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
// The socket and lookup messages (1124, 1125) of the main window.
void SessionNetMessage(HWND window, TerminalContext* ctx, UINT message, WPARAM wParam,
                       LPARAM lParam);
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

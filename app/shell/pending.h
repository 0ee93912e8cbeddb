// Stand-ins for functions of other folders that the main window calls and
// that are not in the tree yet. Each group names the folder it waits for;
// a group goes away when the real functions land. The stand-ins do nothing
// harmful: they change no file and report "not done" where a result is asked.
//
// Awaited:
//   video/ (terminal library): CreateTTYInfo, DestroyTTYInfo, ResetTTYScreen,
//     SizeTTY, SetTTYFocus, KillTTYFocus, SetTheCursor,
//     SetEmulatorCursor, ClearTheScreen, BlankScreen,
//     CloseEmulatorScreen, BuildLocatorReport, SetSessionView
//     hookup
//   app/shell/session.cpp, app/net/: ConnectCurrentHost, CloseConnection,
//     AbortConnect, DisconnectCommand, SendHostString, SetStatusText,
//     SetStatusField, PauseDisplay, NetSocketEvent, NetLookupDone,
//     NetUnload, TelnetSendWindowSize
//   command line and program windows: ParseCommandLine,
//     EnumProgramWindows, StartAnotherCopy, SwitchToListedWindow
//   platform/process.h: StartProgram
//   other parts: SendFloatingInput (floating input), ScriptEvent (scripts),
//     FillToolbar/CreateToolbar/ApplyMenuLockdown (menus and toolbar),
//     SelectDefaultPrinter, FlushPrinterData, StopPrinterLogging (printing),
//     LoadEncryptedLogin/UnloadEncryptedLogin (encrypted login),
//     InitTapi/ShutdownTapi, EndDde, CloseTraceFile/CloseSessionLog,
//     FindProgramWindow (window directory), ChildProcessRunning (processes),
//     ReopenModemPort (modem), StartPendingTransfer, StartTransferCommand,
//     ToggleAsciiReceive, CollectDroppedFiles (transfers), TrackMousePopup (menus),
//     TelnetBinaryWatchdog (telnet)
//   keyboard: KeyboardKeyDown, KeyboardKeyUp, KeyboardChar, KeyboardSendCode,
//     SetNumLock, GetNumLock
#pragma once
#include "app/shell/session.h"
#include "platform/dc.h"
#include "video/context.h"
#include "video/font.h"
#include "video/logo.h"
#include "video/render.h"
#include "video/scrollback_view.h"
#include "video/selection.h"

#include <string>
#include <vector>

// Every stand-in called, by name, newest last: what the window asked of the
// missing folders (tests read it; real functions do not add to it).
std::vector<std::string>& PendingCalls();
bool PendingCalled(const char* name);

// ---- video/ ---------------------------------------------------------------
int CreateTTYInfo(HWND hwnd, TerminalContext* ctx);
int DestroyTTYInfo(HWND hwnd, TerminalContext* ctx);
int ResetTTYScreen(HWND hwnd, TerminalContext* ctx);
int SizeTTY(HWND hwnd, TerminalContext* ctx, int clientHeight, int unused);
int SetTTYFocus(HWND hwnd, TerminalContext* ctx);
int KillTTYFocus(HWND hwnd, TerminalContext* ctx);
int SetTheCursor(TerminalContext* ctx, int row, int col);
int SetEmulatorCursor(TerminalContext* ctx, int row, int col);
int ClearTheScreen(TerminalContext* ctx);
int BlankScreen(TerminalContext* ctx);
int CloseEmulatorScreen(EmulatorState* es);
// A locator report for pointer (x, y) and event code e into out; returns its
// length, 0 when none is due.
int BuildLocatorReport(TerminalContext* ctx, int x, int y, int event, char* out, int size);

// ---- app/settings/ --------------------------------------------------------
int LocateSettingsFile(TerminalContext* ctx);
int DecideReadOnly(TerminalContext* ctx);
int ReadGlobalSettings(TerminalContext* ctx);
int WriteGlobalSettings(TerminalContext* ctx);
int SettingsWrite(const char* section, const char* key, const char* value, const char* file);
int LoadHost(TerminalContext* ctx, int apply);
int PlaceMainWindow(TerminalContext* ctx, int commandLineGiven, int repaint);
void SetEmulationNames(TerminalContext* ctx, int emulation);
int ReadLogoSettings(TerminalContext* ctx);

// ---- session controller, network, telnet -----------------------------------
int ConnectCurrentHost(TerminalContext* ctx);
int CloseConnection(TerminalContext* ctx);
int AbortConnect(TerminalContext* ctx);
int DisconnectCommand(TerminalContext* ctx);
int SendHostString(TerminalContext* ctx, const char* text);
int SetStatusText(TerminalContext* ctx, const char* format, ...);
int SetStatusField(TerminalContext* ctx, int field, const char* text);
int PauseDisplay(TerminalContext* ctx, int on);
int NetSocketEvent(TerminalContext* ctx, WPARAM wParam, LPARAM lParam);
int NetLookupDone(TerminalContext* ctx, WPARAM wParam, LPARAM lParam);
int NetUnload(TerminalContext* ctx);
int TelnetSendWindowSize(TerminalContext* ctx);

// ---- command line, program windows, browser ---------------------------------
int ParseCommandLine(TerminalContext* ctx, const char* commandLine);
// Lists the other program windows for the Window menu; returns their number.
int EnumProgramWindows(TerminalContext* ctx);
int StartAnotherCopy(TerminalContext* ctx, const char* argument);
int SwitchToListedWindow(TerminalContext* ctx, int index);

// ---- platform/process.h -----------------------------------------------------
// Starts argv[0] with the arguments (never through a shell); 1 when started.
int StartProgram(TerminalContext* ctx, const std::vector<std::string>& argv, int showMode);

// ---- keyboard ---------------------------------------------------------------
// Each returns 1 when the keyboard code took the message.
int KeyboardKeyDown(TerminalContext* ctx, UINT msg, WPARAM wParam, LPARAM lParam);
int KeyboardKeyUp(TerminalContext* ctx, WPARAM wParam, LPARAM lParam);
int KeyboardChar(TerminalContext* ctx, WPARAM wParam, LPARAM lParam);
int KeyboardSendCode(TerminalContext* ctx, WPARAM code);
void SetNumLock(int on);
int GetNumLock();

// ---- other parts -------------------------------------------------------------
void SendFloatingInput(TerminalContext* ctx);
int ScriptEvent(TerminalContext* ctx, WPARAM wParam, LPARAM lParam);
// Font files of the program (fonts.cpp).
int RegisterZelFonts(TerminalContext* ctx);
int RemoveZelFonts(TerminalContext* ctx);
int AddUserFonts(TerminalContext* ctx);
int RemoveUserFonts(TerminalContext* ctx);
int CreateToolbar(TerminalContext* ctx);
int DestroyToolbar(TerminalContext* ctx);
int ApplyMenuLockdown(TerminalContext* ctx);
int SelectDefaultPrinter(TerminalContext* ctx);
int FlushPrinterData(TerminalContext* ctx);
int HandlePrinterControl(TerminalContext* ctx, LPARAM request);
int PrintBufferFull(TerminalContext* ctx);
int SmartPrintAtExit(TerminalContext* ctx);
int StopPrinterLogging(TerminalContext* ctx);
int LoadEncryptedLogin(TerminalContext* ctx);
int UnloadEncryptedLogin(TerminalContext* ctx);
int InitTapi(TerminalContext* ctx);
int ShutdownTapi(TerminalContext* ctx);
int EndDde(TerminalContext* ctx);
int CloseTraceFile(TerminalContext* ctx);
int CloseSessionLog(TerminalContext* ctx);
int LoadHostKeys(TerminalContext* ctx);
int UpdateHostKeyButtons(TerminalContext* ctx, LPARAM kind);
int SetKeyboardIndicator(TerminalContext* ctx, int indicator, int state);
int SelectColumnFont(TerminalContext* ctx, int columns);
// A window of the class among the registered program windows, or null.
HWND FindProgramWindow(const char* className);
int ChildProcessRunning(const ProcessRecord* process);
int ReopenModemPort(TerminalContext* ctx);
int StartPendingTransfer(TerminalContext* ctx);
int StartTransferCommand(TerminalContext* ctx, int command);
int ToggleAsciiReceive(TerminalContext* ctx);
int TelnetBinaryWatchdog(TerminalContext* ctx);
int TelnetRequestBinary(TerminalContext* ctx);
int CollectDroppedFiles(TerminalContext* ctx, const std::vector<std::string>* files);
int TrackMousePopup(TerminalContext* ctx, int x, int y);

// The phone directory, the extended host directory, the this-host dialog and
// the settings dialogs of the main window. Each Create function builds a
// dialog without running it; the others run it modally on the window (see
// dialog_run.h) and return how it was closed.
#pragma once
#include "platform/types.h"

class QDialog;
struct TerminalContext;

// Phone directory: 1 OK, 2 connect requested, 0 Cancel.
int PhoneDirectoryDialog(HWND window, TerminalContext* ctx);
QDialog* CreatePhoneDirectoryDialog(HWND window, TerminalContext* ctx);

// Extended host directory from bbs.txt in the program directory (10003).
int ExtendedDirectoryDialog(HWND window, TerminalContext* ctx);
QDialog* CreateExtendedDirectoryDialog(HWND window, TerminalContext* ctx);
// This host: the local name and address (12402).
int ThisHostDialog(HWND window, TerminalContext* ctx);
QDialog* CreateThisHostDialog(HWND window, TerminalContext* ctx);

// Global Settings sheet (313).
int GlobalSettingsDialog(HWND window, TerminalContext* ctx);
QDialog* CreateGlobalSettingsDialog(HWND window, TerminalContext* ctx);
// Communications Setup (12001 and the phone directory): 1 OK, 0 Cancel.
// fromMenu: an open modem port takes the new settings afterwards.
int CommunicationsDialog(HWND window, TerminalContext* ctx, int fromMenu);
QDialog* CreateCommunicationsDialog(HWND window, TerminalContext* ctx);
// Select Modem (338) over modems.ini: 1 OK or Default (the type's reset
// string taken), 2 No Modem (port 255), 0 Cancel.
int SelectModemDialog(HWND window, TerminalContext* ctx);
QDialog* CreateSelectModemDialog(HWND window, TerminalContext* ctx);
// Desktop (12004 and the phone directory).
int DesktopDialog(HWND window, TerminalContext* ctx);
QDialog* CreateDesktopDialog(HWND window, TerminalContext* ctx);
// The Desktop dialog's "FTP Command": prompts for the current host's FTP
// command line and writes FTPCOMMAND at once. Returns 1 on OK.
int EditFtpCommand(TerminalContext* ctx);
// Screen Colors (12002) and ANSI Colors (318).
int ScreenColorsDialog(HWND window, TerminalContext* ctx);
QDialog* CreateScreenColorsDialog(HWND window, TerminalContext* ctx);
int AnsiColorsDialog(HWND window, TerminalContext* ctx);
QDialog* CreateAnsiColorsDialog(HWND window, TerminalContext* ctx);
// Font (12000).
int FontDialog(HWND window, TerminalContext* ctx);
// Security: the encrypted login of the host (from the Desktop dialog).
int SecurityDialog(HWND window, TerminalContext* ctx);
QDialog* CreateSecurityDialog(HWND window, TerminalContext* ctx);
// SSH client setup (from the Desktop dialog).
int SshSetupDialog(HWND window, TerminalContext* ctx);
// The "&F-Secure" button: the setup dialog, then the host's four SSH keys.
int SshSettingsSave(HWND window, TerminalContext* ctx);
QDialog* CreateSshSetupDialog(HWND window, TerminalContext* ctx);

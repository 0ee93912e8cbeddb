// The outside programs the menus start: the editor, the FTP client, the
// user's printing program, the FTP server, the FAQ, the clipboard viewer,
// the file editor, and the registration as the desktop's telnet handler.
#pragma once
#include "platform/types.h"

#include <string>
#include <vector>

struct TerminalContext;

// The editor's command line for path (none when empty): EDITOR when its
// program is there, else the desktop's default text editor, else $VISUAL,
// then $EDITOR in the desktop's terminal emulator. Empty when there is none.
std::vector<std::string> EditorCommand(const TerminalContext* ctx, const std::string& path);
// Opens path with the desktop's editor for its type, else EditorCommand;
// shown, not waited for. Returns 1 when a program started.
int OpenFileEditor(TerminalContext* ctx, const char* path);
// Opens path with EditorCommand (the dialogs' Edit buttons). Returns 1 when
// a program started; says "Cannot launch" when there is no editor.
int EditFile(TerminalContext* ctx, const char* path);
void StartEditorCommand(TerminalContext* ctx);      // 15002
void StartFtpClientCommand(TerminalContext* ctx);   // 12405, toolbar 348
void StartUserPrinterCommand(TerminalContext* ctx); // 12404
void FtpServerCommand(TerminalContext* ctx);        // 12403
// Paste IP Address (11015, 17020, form 1) and Paste FTP Request (11016,
// 17021, form 0, which starts the FTP server first when none runs); only
// while connected over TCP/IP.
void PasteLocalAddressCommand(TerminalContext* ctx, int form);
void ShowClipboardCommand(TerminalContext* ctx); // 17014
void FaqCommand(TerminalContext* ctx);           // 311
// Set Registry Telnet Handler (12007): xdg-mime's telnet scheme handler.
int SetTelnetHandlerCommand(TerminalContext* ctx);
// The desktop entry kelvane.desktop for the user when it is missing.
// Returns its path, "" when it cannot be written.
const char* EnsureDesktopEntry(TerminalContext* ctx);

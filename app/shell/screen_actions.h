// The Edit commands and the screen actions of the right-button menu: copy
// and paste, clearing the scroll-back, saving the screen and the scroll-back
// to files and opening the scroll-back in an editor.
#pragma once
#include "platform/types.h"

#include <string>

struct TerminalContext;

// Selected cells of the screen to the clipboard, rows joined by CR LF;
// then the selection is cleared. Returns 1 when there was a selection.
int CopySelection(HWND hwnd, TerminalContext* ctx);
// The selection's text without touching the clipboard.
std::string SelectedText(const TerminalContext* ctx);
// Clipboard text to the host through the paced sender. Returns the bytes sent.
int PasteClipboard(TerminalContext* ctx);
// The same with the X11 PRIMARY selection (middle click).
int PastePrimarySelection(TerminalContext* ctx);
// Pasted text to the host: through the video mapping when it is on, then
// bracketed when the host asked for it (CSI ? 2004 h with BRACKETPASTE),
// then paced. Returns the bytes sent.
int PasteText(TerminalContext* ctx, std::string text);
// text between ESC [200~ and ESC [201~, with every ESC [201~ inside it
// removed, so pasted text cannot end the bracket early and run as typed.
std::string BracketedPaste(std::string text);
// Paces bytes to the host as ASCII send does: FTNDELAY ms after a line
// feed, FTDELAY after any other byte; stops when the connection ends.
int SendPaced(TerminalContext* ctx, const std::string& text);
// Drops every scroll-back line above the screen.
int ClearScrollBuffer(TerminalContext* ctx);
// Save Screen (11010): chooser kind 6; Append keeps the file and counter.
int SaveScreen(TerminalContext* ctx);
// Writes the screen rows (all columns, CR LF each) to path. Returns 1.
int WriteScreenFile(TerminalContext* ctx, const char* path, bool append);
// Save Scroll Buffer As (11013, 17018): chooser kind 1.
int SaveScrollBuffer(TerminalContext* ctx);
// Scroll-back lines above the screen, then the screen rows, each cut to 80
// columns, to path. Returns 1.
int WriteScrollBufferFile(TerminalContext* ctx, const char* path);
// Print Screen (10005, 17010) and Print Highlighted Text (17013): the
// screen rows as a print job. Nothing before the screen exists.
int PrintScreen(TerminalContext* ctx, bool highlighted);
// Print Scroll Buffer (17012): the lines above the screen and the screen.
int PrintScrollBuffer(TerminalContext* ctx);
// Edit Scroll Buffer (17011): the whole text in a temporary "prn" file
// opened with the file editor. Returns 1 when the editor was started.
int EditScrollBuffer(TerminalContext* ctx);
// Every line above the screen and every screen row, trailing blanks
// removed, CR LF after each.
std::string ScrollBufferText(TerminalContext* ctx);

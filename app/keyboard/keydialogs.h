// The keyboard folder's dialogs: the key-set list, the keyboard dialog and
// the three mapping dialogs. Each is a QDialog built in code whose controls
// carry their control numbers as object names. The Create functions
// build a dialog without running it (tests drive those); the others run it.
#pragma once
#include "platform/types.h"
#include "video/context.h"

class QDialog;

// Key-set list ("Keyboard Definitions"). On OK the chosen name becomes
// keySetName and, when load is set, is loaded. Returns the dialog's result.
int ChooseKeySet(HWND window, TerminalContext* ctx, int load);
QDialog* CreateKeySetListDialog(TerminalContext* ctx);
// Asks for a name and saves the key table under it.
int SaveKeySetAs(HWND window, TerminalContext* ctx);

// The keyboard dialog (a picture of a 101-key keyboard). Returns 1 on OK.
int KeyboardDialog(HWND window, TerminalContext* ctx);
// Built and set up as for running: capture window set, modifiers cleared.
// CloseKeyboardDialog ends the capture (the dialog's finished signal does the
// same when it is run).
QDialog* CreateKeyboardDialog(TerminalContext* ctx);
void CloseKeyboardDialog(TerminalContext* ctx, QDialog* dialog, int result);

// Video and keyboard mapping, and the choice of the mapfile.
int VideoMapDialog(HWND window, TerminalContext* ctx);
int KeyMapDialog(HWND window, TerminalContext* ctx);
int MapFileDialog(TerminalContext* ctx);
QDialog* CreateVideoMapDialog(TerminalContext* ctx);
QDialog* CreateKeyMapDialog(TerminalContext* ctx);
QDialog* CreateMapFileDialog(TerminalContext* ctx);

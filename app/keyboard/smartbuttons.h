// SmartButtons: the per-host button bar (through ZELBAR) whose buttons send
// key texts, post menu commands ("~") or run scripts ("@"); its dialog; and
// the floating input window, which sends a composed text in one piece.
#pragma once
#include "platform/types.h"

class QDialog;
struct TerminalContext;

// UpdateButtonBar modes.
enum : int {
    BUTTONBAR_HOST_APPLIED = 1, // a host's settings were applied
    BUTTONBAR_RENEW = 2,        // the dialog or the bar option changed
    BUTTONBAR_REMOVE = 3,
    BUTTONBAR_HOST_DEFINED = 4, // the host programmed labels or keys
    BUTTONBAR_HOST_CLEARED = 5, // the host cleared them
};
constexpr int kSmartButtonFirstId = 451;
constexpr int kSmartButtonBarId = 450;

// Builds, renews or removes the bar.
void UpdateButtonBar(TerminalContext* ctx, int mode);
// The bar's click report (lParam of its message to the main window).
void ButtonClicked(HWND window, TerminalContext* ctx, LPARAM data);

// "SmartButtons" (command 12005). Returns 1 on OK.
int SmartButtonsDialog(HWND window, TerminalContext* ctx);
QDialog* CreateSmartButtonsDialog(TerminalContext* ctx);

// "Floating Input" (command 329): modeless; kept in hwndFloatingInput.
void OpenFloatingInput(HWND window, TerminalContext* ctx);
// The open window's Qt dialog (tests), or null.
QDialog* FloatingInputDialog(TerminalContext* ctx);
// Sends the whole text of an edit window (its window text) and empties it;
// mode 1 appends CR.
void SendInputText(TerminalContext* ctx, HWND edit, int mode);

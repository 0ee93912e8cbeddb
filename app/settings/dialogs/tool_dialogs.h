// The Tools menu's dialogs: Finger (a query list remembered in the
// settings file) and Resolve.
#pragma once
#include "platform/types.h"

class QDialog;
struct TerminalContext;

int FingerDialog(HWND window, TerminalContext* ctx);
QDialog* CreateFingerDialog(HWND window, TerminalContext* ctx);
// Loads the socket layer first; does nothing when it cannot be loaded.
int ResolveDialog(HWND window, TerminalContext* ctx);
QDialog* CreateResolveDialog(HWND window, TerminalContext* ctx);

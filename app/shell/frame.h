// The real window around the main window: a top-level frame with the menu
// bar above the terminal surface. The surface is the main window's widget;
// child windows (status bar, toolbar) place their widgets inside it. Headless
// windows (tests) have no frame, and every call here does nothing for them.
#pragma once
#include "platform/types.h"

// Makes the frame and the surface for hwnd (during WM_CREATE, before any
// child window exists). The menu bar shows GetMenu(hwnd) as it changes.
void CreateMainFrame(HWND hwnd);
void DestroyMainFrame(HWND hwnd);
void ShowMainFrame(HWND hwnd, int showMode);
void RaiseMainFrame(HWND hwnd);
// Height of the menu bar in pixels; the menu height of the classic metrics, without a frame.
int MainFrameMenuHeight(HWND hwnd);
// The system's beep (the bell).
void FrameBeep();
// Vertical dots per logical inch of the screen (96 without a screen).
int ScreenDpiY();

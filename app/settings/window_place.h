// Where the main window goes: at the host's PosX/PosY, else centred on the
// screen (10 pixels up and left), or where the window system put it when the
// program was started with a command line.
#pragma once
#include "platform/types.h"

struct TerminalContext;

// Start-up placement. Returns 1 with the top-left corner in *out when the
// window is to be moved there; 0 when it stays where it is.
int StartupWindowPosition(int posX, int posY, int startedWithCommandLine, int screenWidth,
                          int screenHeight, int windowWidth, int windowHeight, POINT* out);
// After a change of the screen size: re-centred, without the 10-pixel
// shift, only when PosX and PosY are both -1. Returns 1 when to move.
int RecenterWindowPosition(int posX, int posY, int screenWidth, int screenHeight, int windowWidth,
                           int windowHeight, POINT* out);

// Copy number copy (0 the first) of a window meant for at: stepped down and
// right by a title bar a copy, so copies never hide each other; starts over
// at at once the next step would leave the screen.
POINT CascadePosition(POINT at, int copy, int screenWidth, int screenHeight, int windowWidth,
                      int windowHeight);

// Places and sizes the main window (frameWidth x frameHeight) at start-up;
// a window with no place of its own is only sized, and the window system
// places it; copies of the program cascade (instanceNumber);
// with repaint the window is redrawn. Returns 1, 0 without a main window.
int PlaceMainWindow(TerminalContext* ctx, int startedWithCommandLine, int repaint = 1);

// The main window's use of the status bar library: creating the bar,
// passing size changes on, the pictures of fields 1, 2, 7, 8 and 9 and the
// keyboard lights.
#pragma once
#include "platform/types.h"

struct TerminalContext;

// Creates the bar (child 417, click command 308, input box by TBI), keeps
// it in the session record and takes its height plus one border as the
// status height. Returns the bar, or null (then the status height is 0).
HWND CreateStatusBar(TerminalContext* ctx);
void ResizeStatusBar(TerminalContext* ctx);
// Shows picture pictureId (320..328) in field 1, 2, 7, 8 or 9; the picture
// shown before is freed.
void ShowStatusPicture(TerminalContext* ctx, int field, int pictureId);
// The picture last shown in field, 0 when none.
int StatusPictureShown(int field);
// The emulator's LED bits as the four lights.
void ShowStatusLights(TerminalContext* ctx, int bits);
// Clears the message field (6).
void ClearStatusMessage(TerminalContext* ctx);
// Destroys the bar and frees its pictures.
void DestroyStatusBar(TerminalContext* ctx);

// A small reader of XPM picture text (the bar's own pictures are kept as
// XPM): "w h ncolors cpp", colour lines "<chars> c #RRGGBB" or "c None", then
// the rows. One or two characters per pixel.
#pragma once
#include "statbar/statbar.h"

// Fills out as a 24-bit top-down bitmap; None pixels become transparent's
// colour. Returns false for text it does not understand or a picture larger
// than STATBAR_PIC_MAX_WIDTH x STATBAR_PIC_MAX_HEIGHT.
bool ParseXpm(const char* const* lines, int lineCount, COLORREF transparent, StatusPicture* out);

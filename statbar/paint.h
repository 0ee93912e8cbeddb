// Drawing the bar with a device context over its window.
#pragma once
#include "statbar/record.h"

// The whole bar: frames, separators, pictures, lights and texts, laid out
// for the bar's width (the layout is stored in the record).
void PaintStatusBar(StatusBarRecord* rec, HDC dc, int width);
// One pane in the stored layout (pane 9 with its lights).
void PaintStatusPane(const StatusBarRecord* rec, HDC dc, int pane);

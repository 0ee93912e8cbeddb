// Pane layout of the bar: where each picture slot and text pane goes for a
// bar width, from the widths of the texts.
#pragma once
#include "statbar/record.h"

StatusLayout ComputeStatusLayout(const StatusBarRecord& rec, int width);
bool SameStatusLayout(const StatusLayout& a, const StatusLayout& b);
// The rectangle of a pane (1 to 9) in the bar window, from the bar's top to
// its bottom (the input box area excluded). Empty for a pane out of range.
RECT StatusPaneRect(const StatusBarRecord& rec, int pane);

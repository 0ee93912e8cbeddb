// The bar's record, kept in the window's extra word. Only statbar/ and its
// tests see it.
#pragma once
#include "statbar/statbar.h"

// Where the last layout put the panes (x in bar pixels).
struct StatusLayout {
    int slotX[5]; // picture slots 1 to 5 (panes 1, 2, 7, 8, 9)
    int paneX[4]; // text panes 3, 4, 5 and 6
    int paneW[4]; // their widths; pane 6 runs to 37 pixels before the right edge
    int width;    // the bar width the layout was made for
};

struct StatusBarRecord {
    HWND inputBox; // none when the bar has no input box
    HWND parent;
    UINT clickCommand;
    int totalHeight; // bar plus input box
    int border;
    int textHeight;
    int barHeight;
    int inputBoxHeight; // the box area above the bar, 0 without one
    int inputTop;       // the edit line inside the box area
    int inputHeight;
    StatusLayout layout;
    int slotWidth[5];
    StatusPicture* pictures[5]; // the caller's
    unsigned indicatorBits;
    char paneText[3][STATBAR_TEXT_MAX + 1]; // panes 3, 4 and 5
    char messageText[STATBAR_MESSAGE_MAX + 1];
    HFONT font;      // what the bar draws with
    HFONT ownFont;   // the bar's own, deleted with the bar
    HBRUSH boxBrush; // light grey under the input line, deleted with the bar
    int charWidth;   // the font's average character width
    int windowId;
};

// Colours of the bar (the classic button face scheme) and its lights.
constexpr COLORREF kStatusFace = RGB(192, 192, 192);
constexpr COLORREF kStatusText = RGB(0, 0, 0);
constexpr COLORREF kStatusHighlight = RGB(255, 255, 255);
constexpr COLORREF kStatusShadow = RGB(128, 128, 128);
constexpr COLORREF kStatusLight = RGB(255, 0, 0);
constexpr COLORREF kInputBoxColor = RGB(192, 192, 192);

constexpr int kSlotWidths[5] = {24, 24, 24, 34, 46};
constexpr int kSeparatorWidth = 4;
constexpr int kFirstSlotX = 4;
constexpr int kMessageRightGap = 37;
// Picture pane 9 and the lights over it.
constexpr int kLightSize = 4;
constexpr int kLightFirstX = 5;
constexpr int kLightStep = 9;
constexpr int kLightY = 7;
constexpr int kLightCount = 4;

StatusBarRecord* StatusRecordOf(HWND bar);
// Slot index 0..4 of a picture pane, -1 for a text pane.
int StatusSlotOfPane(int pane);

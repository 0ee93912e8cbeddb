// The Qt side of the bar: widgets that show the bar and its input box when
// the parent window is shown by a widget. Without one these do nothing and
// the bar works headless.
#pragma once
#include "platform/dc.h"
#include "platform/types.h"

// Logical dots per inch of the screen (96 when there is none).
int StatusScreenDpi();
// A surface for the bar inside the parent's widget; it takes no focus.
void CreateStatusBarWidget(HWND bar, HWND parent);
// A light grey line editor for the box inside the bar's widget.
void CreateInputBoxWidget(HWND box, HWND bar, const LogFont& font);
// Shows text in the editor (the box's window text is already set).
void InputBoxWidgetSetText(HWND box, const char* text);
// Types a printable character or backspace into the editor; returns false
// when the box has no editor.
bool InputBoxWidgetType(HWND box, unsigned ch);

// The six pages of the Global Settings sheet. Each is built filled from the
// records; apply is its step on OK or Apply (null when it has none).
#pragma once
#include "platform/types.h"

#include <functional>

class QWidget;
struct TerminalContext;

struct SheetPage {
    QWidget* page;
    const char* title;
    std::function<void()> apply;
    bool marksChanged; // the sheet counts as changed while this page is shown
};

SheetPage MakeGeneralPage(HWND window, TerminalContext* ctx);
SheetPage MakePrintingPage(HWND window, TerminalContext* ctx);
SheetPage MakeTransferPage(HWND window, TerminalContext* ctx);
SheetPage MakeApplicationsPage(HWND window, TerminalContext* ctx);
SheetPage MakeFirewallPage(HWND window, TerminalContext* ctx);
SheetPage MakeGraphicsPage(HWND window, TerminalContext* ctx);

// The help window: HTML topics shipped in the program directory's help/
// folder, shown in one browser window that each request reuses.
#pragma once
#include "platform/types.h"

#include <string>

struct TerminalContext;

// The topic file of a help keyword ("Directory Maintenance" becomes
// "directory-maintenance.html"): letters and digits lowered, every other
// run of characters one '-'. "index.html" for an empty keyword.
std::string HelpTopicFile(const std::string& keyword);

// Shows programDir/help/topic (index.html when that file is missing) and
// brings the window up. Returns 1 when a topic could be shown.
int ShowHelpTopic(TerminalContext* ctx, const std::string& topic);
// Help > Contents (16000), F1 without a session.
int ShowHelpContents(TerminalContext* ctx);
// The dialogs' Help buttons (349): lParam is one of the keywords of
// commands.h; any other value shows the contents and is never read.
int ShowHelpKeyword(TerminalContext* ctx, LPARAM keyword);

// The window's current page (for tests; "" when it was never shown) and its
// title.
std::string HelpWindowPage();
bool HelpWindowVisible();
void CloseHelpWindow();

// The About box: name, version and what the program is. Modal.
int AboutBox(HWND owner);

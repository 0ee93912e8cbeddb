#include "app/keyboard/pending.h"

void SetStatusText(TerminalContext*, const char*) {}
void ShowOutputSuspended(TerminalContext*, int) {}
void OpenHelpFile(TerminalContext*) {}
void CheckMappingMenu(TerminalContext*, int) {}
void ScrollbackToLive(TerminalContext*) {}
void SaveCurrentHostSettings(TerminalContext*) {}
void StartEditor(TerminalContext*, const char*) {}

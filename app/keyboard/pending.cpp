#include "app/keyboard/pending.h"

// Stand-ins: they do nothing and report nothing sent.
int SendHostByte(TerminalContext*, unsigned char) {
    return 0;
}
int SendHostData(TerminalContext*, const unsigned char*, int) {
    return 0;
}
int SendHostString(TerminalContext*, const char*) {
    return 0;
}
void ShowReceivedData(HWND, const unsigned char*, int) {}
void SetStatusText(TerminalContext*, const char*) {}
void ShowOutputSuspended(TerminalContext*, int) {}
void TelnetAbortOutput(TerminalContext*) {}
void OpenHelpFile(TerminalContext*) {}
void CheckMappingMenu(TerminalContext*, int) {}
void ScrollbackToLive(TerminalContext*) {}
void SaveCurrentHostSettings(TerminalContext*) {}
void StartEditor(TerminalContext*, const char*) {}

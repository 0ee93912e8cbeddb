// A terminal with no screen: the records and buffers a main window would
// allocate, a window that records the emulator's notifications the way
// the main window would receive them, and the text dump of zelvideo-dump.
// Used by the dump tool, the transcript tests, the fuzzer and the
// benchmark.
#pragma once
#include "video/context.h"

#include <string>
#include <utility>
#include <vector>

struct HeadlessNotification {
    int id;
    long long lParam;
    std::string text; // the string of notification 921
};

struct HeadlessTerminal {
    TerminalContext* ctx;
    EmulatorState* es;
    unsigned char* chars;
    CellAttr* attrs;
    HWND notifyWindow;
    std::vector<HeadlessNotification> notifications;
    std::string printer; // every byte handed to the printer path
    // With a status bar: its window and the texts set into its fields.
    HWND statusWindow;
    std::vector<std::pair<int, std::string>> statusTexts;
};

struct HeadlessOptions {
    int emulation = 11;
    int rows = 24;
    int cols = 80;
    int scrollLines = 1000;
    bool fastScroll = true;
    bool recordNotifications = true;
    // A status bar window that records its set-text messages; the session
    // view is installed for it, so only one such terminal at a time.
    bool statusBar = false;
    // The host options, off as for an existing host.
    bool altScreen = false;
    bool reverseSwaps = false;
    bool utf8 = false; // the host's text is UTF-8; rows are dumped as UTF-8
    bool xtermSequences = false;
};

// The terminal after the main program's reset sequence. Returns nullptr
// when memory runs out.
HeadlessTerminal* HeadlessCreate(const HeadlessOptions& options);
void HeadlessDestroy(HeadlessTerminal* t);
// Feeds data in blocks of block bytes (0: one block), delivering posted
// notifications after each block as a message loop would.
void HeadlessFeed(HeadlessTerminal* t, unsigned char* data, int length, int block);
// Takes what waits in the printer buffer, as the main window does.
void HeadlessTakePrinterBuffer(HeadlessTerminal* t);

struct DumpFlags {
    bool attrs = false;
    bool notify = false;
    bool printer = false;
};
std::string HeadlessDump(HeadlessTerminal* t, const DumpFlags& flags);
// C escapes: \e, \r, \n, \t, \\, \" and \xHH for other bytes outside 0x20-0x7E.
std::string CEscape(const std::string& bytes);

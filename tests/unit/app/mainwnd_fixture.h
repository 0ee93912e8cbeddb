// A main window with no screen, made by the real window procedure through a
// spy class that records every command the window receives. Each test gets
// its own Windows directory, so settings files never meet.
#pragma once
#include "app/session/session.h"
#include "app/shell/mainwnd.h"
#include "platform/msgbox.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A loopback TCP peer that takes one connection and keeps what it receives.
struct Peer {
    Peer();
    ~Peer();
    bool Accept();
    void Send(const std::string& bytes);
    void Drain();
    bool Has(const std::string& bytes) const { return received.find(bytes) != std::string::npos; }
    int listener = -1;
    int conn = -1;
    int port = 0;
    std::string received;
};

// The telnet window-size sub-negotiation for a size.
std::string Naws(int cols, int rows);

class MainWindowTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // [TERM] with ModemSetup (so the Windows-directory file is chosen) and more.
    void WriteSettings(const std::string& text);
    std::string SettingsPath() const { return dir_ + "/kelvane.ini"; }
    std::string ReadFile(const std::string& path) const;
    // A shell script at program that writes its arguments, one a line, to
    // argsFile (all at once, so a reader never sees half of them).
    void WriteArgumentRecorder(const std::string& program, const std::string& argsFile) const;
    bool Create();
    // Destroys the window without asking and without writing settings.
    void DestroyQuietly();
    bool PumpUntil(const std::function<bool()>& done, int ms = 10000);
    bool SawCommand(WPARAM command) const;
    bool SawBox(const std::string& text) const;
    // Connects the window to peer over telnet (host "Near", VT220) and lets
    // the peer ask for the window size; extra lines go into the host.
    void ConnectTo(Peer& peer, const std::string& hostLines = "");

    HWND hwnd = nullptr;
    TerminalContext* ctx = nullptr;
    SessionRecord* s = nullptr;
    std::vector<MessageBoxRecord> boxes;
    int boxAnswer = IDNO;
    std::string dir_;
    std::string savedTmpDir_;
};

// Commands the spy saw, in order.
std::vector<WPARAM>& SpyCommands();
// How many calls of the window procedure are on the stack now.
int& SpyHandlerDepth();

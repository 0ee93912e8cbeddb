// A main window with no screen, made by the real window procedure through a
// spy class that records every command the window receives. Each test gets
// its own Windows directory, so settings files never meet.
#pragma once
#include "app/shell/mainwnd.h"
#include "app/shell/session.h"
#include "platform/msgbox.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class MainWindowTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // [TERM] with ModemSetup (so the Windows-directory file is chosen) and more.
    void WriteSettings(const std::string& text);
    std::string SettingsPath() const { return dir_ + "/kelvane.ini"; }
    std::string ReadFile(const std::string& path) const;
    bool Create();
    // Destroys the window without asking and without writing settings.
    void DestroyQuietly();
    bool PumpUntil(const std::function<bool()>& done, int ms = 10000);
    bool SawCommand(WPARAM command) const;
    bool SawBox(const std::string& text) const;

    HWND hwnd = nullptr;
    TerminalContext* ctx = nullptr;
    SessionRecord* s = nullptr;
    std::vector<MessageBoxRecord> boxes;
    int boxAnswer = IDNO;
    std::string dir_;
};

// Commands the spy saw, in order.
std::vector<WPARAM>& SpyCommands();

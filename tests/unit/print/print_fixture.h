// A headless main window for printing tests: its settings, host bytes fed
// to its emulator, and the files it leaves in the test's directory (also
// the temporary directory, where job files go).
#pragma once
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "app/settings/settings_file.h"
#include "app/shell/menu.h"
#include "platform/window.h"
#include "tests/unit/app/mainwnd_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class PrintJobTest : public MainWindowTest {
  protected:
    // A window with these [TERM] lines (and a VT220 host, whose printer
    // controller the host drives).
    void Open(const std::string& term) {
        SetSettingsReadOnly(false);
        WriteSettings(term + "HOST=Near\n[Near]\nemulation=13\n");
        ASSERT_TRUE(Create());
    }
    void Feed(const std::string& bytes) {
        ShowReceivedData(hwnd, reinterpret_cast<const unsigned char*>(bytes.data()),
                         int(bytes.size()));
        PumpUntil([] { return false; }, 50);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Job files of the temporary directory (the test's own).
    std::vector<std::string> JobFiles() const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename().string().rfind("prn", 0) == 0) found.push_back(e.path());
        return found;
    }
    void Touch(const std::string& path, const std::string& text = "") {
        std::ofstream(path, std::ios::binary) << text;
    }
    bool SmartPrintOffered() {
        return !(GetMenuState(static_cast<HMENU>(s->hMenu), CMD_SMARTPRINT_FILE, MF_BYCOMMAND) &
                 MF_GRAYED);
    }
};

// A terminal context with its session and emulator records, zero-filled as
// the main window allocates them, and a private directory standing in for
// the Windows directory, the program directory and the temporary directory.
#pragma once
#include "app/session/session.h"
#include "app/settings/setting_values.h"
#include "app/settings/settings_file.h"
#include "platform/atomic_file.h"
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The context points at the other two records with raw pointers. Moving a Records hands over the
// heap objects without relocating them, so those pointers stay valid.
struct Records {
    std::unique_ptr<TerminalContext> ctx{new TerminalContext{}};
    std::unique_ptr<EmulatorState> emu{new EmulatorState{}};
    std::unique_ptr<SessionRecord> session{new SessionRecord{}};
    Records() {
        ctx->emulator = emu.get();
        ctx->session = session.get();
    }
    // The main window deletes the background brush when it is destroyed.
    ~Records() {
        // A moved-from Records has a null ctx, so the check is needed before the brush is looked
        // at. The body runs before the members are destroyed, so the context is still alive here.
        if (ctx && ctx->backgroundBrush) DeleteBrush(ctx->backgroundBrush);
    }
    Records(Records&&) = default;
    // In std::swap the target has already been emptied by a move. Assigning over a live record
    // would skip the brush deletion, which happens in the destructor body.
    Records& operator=(Records&&) = default;
};

class SettingsTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name into this buffer, so it must be an array and not a string
        // literal.
        char tmpl[] = "/tmp/kelvsetXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        winDir = root + "/windows";
        progDir = root + "/program/";
        tempDir = root + "/temp";
        std::filesystem::create_directories(winDir);
        std::filesystem::create_directories(progDir);
        std::filesystem::create_directories(tempDir);
        setenv("KELVANE_WINDOWS_DIR", winDir.c_str(), 1);
        setenv("TMPDIR", tempDir.c_str(), 1);
        // The flag belongs to the process, not to a record, and an earlier test may have left it
        // set.
        SetSettingsReadOnly(false);
        s()->hwndMain = nullptr;
        CopyBounded(s()->programDir, sizeof s()->programDir, progDir.c_str());
        ini = progDir + "kelvane.ini";
        CopyBounded(s()->iniPath, sizeof s()->iniPath, ini.c_str());
        // Recording each box and answering IDOK keeps a test from waiting for a user.
        SetMessageBoxHook([this](const MessageBoxRecord& r) {
            boxes.push_back(r.text);
            boxRecords.push_back(r);
            return IDOK;
        });
    }
    void TearDown() override {
        // The hook from SetUp captures this fixture, which is about to be destroyed, so one
        // without captures takes its place.
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
        SetSettingsReadOnly(false);
        unsetenv("KELVANE_WINDOWS_DIR");
        unsetenv("TMPDIR");
        std::filesystem::remove_all(root);
    }

    TerminalContext* ctx() { return r.ctx.get(); }
    SessionRecord* s() { return r.session.get(); }
    EmulatorState* e() { return r.emu.get(); }

    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // carries on.
    static void writeText(const std::string& path, const std::string& text) {
        ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), text));
    }
    static std::string readText(const std::string& path) {
        std::string text;
        ReadWholeFile(path.c_str(), &text);
        return text;
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
    std::vector<std::string> tempFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tempDir))
            names.push_back(entry.path().string());
        return names;
    }
    // It reads the program directory's file, not iniPath, so a test that chooses another file
    // cannot use it for that one.
    std::string value(const char* section, const char* key) const {
        return ProfileGetText(section, key, "<absent>", ini.c_str());
    }

    Records r;
    std::string root, winDir, progDir, tempDir, ini;
    std::vector<std::string> boxes;
    std::vector<MessageBoxRecord> boxRecords;
};

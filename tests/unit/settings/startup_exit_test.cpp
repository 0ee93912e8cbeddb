/*
 * Whole start and exit sequences run against the fixture's directories, followed by the placing of
 * a real window. A start locates the file, decides on read-only, reads the global settings and
 * loads the host, in that order, as each step uses what the one before it left in the session. The
 * exit writes the settings back, and a second start must find them.
 */
#include "settings_fixture.h"

#include "app/settings/global_settings.h"
#include "app/settings/host_profile.h"
#include "app/settings/window_place.h"
#include "platform/window.h"

namespace {

// Start-up and exit as the main window runs them: no file at first, defaults
// in memory, the file written at exit and read back on the next start.
TEST_F(SettingsTest, StartAndExitAsTheMainWindowDoes) {
    ASSERT_EQ(LocateSettingsFile(ctx()), 1);
    DecideReadOnly(ctx());
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    ASSERT_EQ(LoadHost(ctx(), 1), 1);
    EXPECT_STREQ(s()->hostName, kModemTestHost);
    ctx()->bellOn = 1;
    CopyBounded(s()->hostName, sizeof s()->hostName, "Telnet Default");
    // The exit writes in two ranges; the second starts one past the end of the first so that no
    // part is skipped or written twice.
    WriteBackGlobalSettings(ctx(), 1, kWriteBackFirstPart);
    WriteBackGlobalSettings(ctx(), kWriteBackFirstPart + 1);
    ASSERT_TRUE(exists(ini));

    Records next;
    // Fresh zero-filled records stand for a new process, so values found later can come only from
    // the file. The program directory must be set again for the same reason.
    std::swap(r, next);
    CopyBounded(s()->programDir, sizeof s()->programDir, progDir.c_str());
    ASSERT_EQ(LocateSettingsFile(ctx()), 1);
    EXPECT_EQ(std::string(s()->iniPath), ini) << "the Windows directory has no file yet";
    ReadGlobalSettings(ctx(), ReadPhase::Start);
    EXPECT_EQ(ctx()->bellOn, 1);
    EXPECT_STREQ(s()->hostName, "Telnet Default");
}

TEST_F(SettingsTest, PlaceMainWindowMovesAndSizes) {
    RegisterWindowClass("SettingsPlaceMain",
                        [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    s()->hwndMain = CreateWindowOf("SettingsPlaceMain", "Kelvane", nullptr, nullptr);
    ctx()->frameWidth = 300;
    ctx()->frameHeight = 200;
    s()->posX = 25;
    s()->posY = 35;
    ASSERT_EQ(PlaceMainWindow(ctx(), 0, 1), 1);
    RECT rect = GetWindowRect(s()->hwndMain);
    EXPECT_EQ(rect.left, 25);
    EXPECT_EQ(rect.top, 35);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    DestroyWindow(s()->hwndMain);
    s()->hwndMain = nullptr;
    // Without a main window the call reports 0, which is why the handle is cleared after the
    // window is destroyed.
    EXPECT_EQ(PlaceMainWindow(ctx(), 0, 0), 0);
}

} // namespace

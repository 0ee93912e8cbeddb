/*
 * Checks what the main window needs from the settings at start and exit: the names that belong to
 * an emulation number, finding, reading and writing the settings file, and placing the window. The
 * start-up test keeps the order of a real start, in which the file is located first, then the
 * global settings are read, and the host is loaded last because its name comes from them.
 */
#include "settings_fixture.h"

#include "app/settings/main_window_settings.h"
#include "platform/window.h"

namespace {

TEST_F(SettingsTest, EmulationNames) {
    struct Case {
        int number;
        const char* name;
        const char* type;
    } cases[] = {{1, "ANSI_BBS", "vt100"}, {2, "ANSI", "vt100"},    {3, "SCO-ANSI", "ansi"},
                 {4, "VORIZU", "vt100"},   {5, "BA-80", "ba80-08"}, {10, "VT52", "vt52"},
                 {11, "VT100", "vt100"},   {12, "VT102", "vt102"},  {13, "VT220", "vt220"},
                 {14, "VT320", "vt320"},   {15, "C-332", "vt100"},  {16, "IBM-3101", "ibm3101"}};
    for (const Case& c : cases) {
        SetEmulationNames(ctx(), c.number);
        EXPECT_STREQ(e()->emulationName, c.name) << c.number;
        EXPECT_STREQ(e()->terminalType, c.type) << c.number;
    }
    // Numbers without an emulation leave the names untouched, so the values of the last case, 16,
    // must still be there. Adding a case after it changes what is expected here.
    for (int unused : {0, 6, 9, 17, 19, -1}) {
        SetEmulationNames(ctx(), unused);
        EXPECT_STREQ(e()->emulationName, "IBM-3101") << unused << " names no emulation";
        EXPECT_EQ(FindEmulation(unused), nullptr);
    }
    // inPhoneDirectory counts as 0 or 1, so the sum is the number offered: the twelve above less
    // two.
    int offered = 0, count = 0;
    const EmulationInfo* list = EmulationList(&count);
    for (int i = 0; i < count; ++i)
        offered += list[i].inPhoneDirectory;
    EXPECT_EQ(offered, 10) << "C-332 and IBM-3101 are not offered";
}

// Start-up and exit as the main window runs them: no file at first, defaults
// in memory, the file written at exit, copied into the Windows directory on
// the next start and read back from there.
TEST_F(SettingsTest, StartAndExitAsTheMainWindowDoes) {
    ASSERT_EQ(LocateSettingsFile(ctx()), 1);
    DecideReadOnly(ctx());
    ReadGlobalSettings(ctx());
    ASSERT_EQ(LoadHost(ctx(), 1), 1);
    EXPECT_STREQ(s()->hostName, kModemTestHost);
    ctx()->bellOn = 1;
    // Both values now differ from what the first start gave, so finding them after the restart
    // proves that they went through the file.
    CopyBounded(s()->hostName, sizeof s()->hostName, "Telnet Default");
    WriteGlobalSettings(ctx());
    ASSERT_TRUE(exists(ini));

    Records next;
    // Empty records stand for a new process. The program directory is set again because the search
    // for the file starts from it.
    std::swap(r, next);
    CopyBounded(s()->programDir, sizeof s()->programDir, progDir.c_str());
    ASSERT_EQ(LocateSettingsFile(ctx()), 1);
    EXPECT_EQ(std::string(s()->iniPath), winDir + "/kelvane.ini")
        << "the program directory's file is copied into the Windows directory";
    EXPECT_EQ(readText(winDir + "/kelvane.ini"), readText(ini));
    ReadGlobalSettings(ctx());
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
    // The handle is stale after DestroyWindow; with none set, placing reports 0.
    s()->hwndMain = nullptr;
    EXPECT_EQ(PlaceMainWindow(ctx(), 0, 0), 0);
}

} // namespace

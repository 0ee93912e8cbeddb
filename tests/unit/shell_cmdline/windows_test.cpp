// Real main windows (class KelvaneClass with a frame, registered in the
// window directory): the menu lock-down, the toolbar, the Window menu and
// switching between two running copies.
#include "app/session/commands.h"
#include "app/shell/frame.h"
#include "app/shell/mainwnd.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/menu.h"
#include "app/shell/programs.h"
#include "app/shell/toolbar.h"
#include "platform/dc.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/windir.h"
#include "platform/window.h"
#include "tests/unit/app/mainwnd_fixture.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace {

HMENU barOf(const SessionRecord* s) {
    return static_cast<HMENU>(s->hMenu);
}

// The texts are read by position, so an index in the result is also the item's position in the
// menu.
std::vector<std::string> itemTexts(HMENU menu) {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        out.push_back(GetMenuString(menu, unsigned(i), MF_BYPOSITION));
    return out;
}

// Adds CreateReal, which makes a window of the program's own class, beside the inherited Create,
// whose window records the commands it receives.
class RealWindowTest : public MainWindowTest {
  protected:
    bool CreateReal() {
        // The static keeps registration to once per process, although each test has its own
        // fixture object. If it fails, later calls return false as well.
        static bool registered = RegisterMainWindowClass();
        if (!registered) return false;
        MainWindowParams params{SW_HIDE, true};
        hwnd = CreateMainWindow(params);
        // Each pointer is taken only when the one before it exists, so a failed creation returns
        // false and ASSERT_TRUE ends the test before anything is dereferenced.
        ctx = hwnd ? MainContext(hwnd) : nullptr;
        s = ctx ? ctx->session : nullptr;
        return ctx != nullptr;
    }
    // Writes the lock file and then settings that name it. The tests call this before they create
    // the window, so the locks are in place when its menus and toolbar are built.
    void Lockdown(const std::string& text) {
        std::string file = dir_ + "/lock.ini";
        std::ofstream(file) << text;
        WriteSettings("PROTECT=1\nPROTECTFILE=" + file + "\n");
    }
};

TEST_F(RealWindowTest, LockedSendMenuGoesAndTheWindowPopupStillGetsTheList) {
    Lockdown("[Menues]\n03=off\n");
    ASSERT_TRUE(CreateReal());
    std::vector<std::string> bar = itemTexts(barOf(s));
    // The full bar has seven entries. Taking out position 3 leaves six, so "&Receive" moves to 3
    // and "&Window" to 4, and hWindowMenu must still refer to the moved popup.
    ASSERT_EQ(bar.size(), 6u);
    EXPECT_EQ(bar[3], "&Receive");
    EXPECT_EQ(bar[4], "&Window");
    EXPECT_EQ(s->hWindowMenu, GetSubMenu(barOf(s), 4));
    SetWindowText(hwnd, "Kelvane - locked host");
    // The window list is filled in when the popup is about to open, so the test sends that message
    // itself. The entry shows the title without its "Kelvane - " part.
    SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(s->hWindowMenu), 0);
    std::vector<std::string> items = itemTexts(static_cast<HMENU>(s->hWindowMenu));
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), "&1  locked host");
    EXPECT_TRUE(GetMenuState(static_cast<HMENU>(s->hWindowMenu), 15500, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(RealWindowTest, LockedItemsAreRemovedByTheirShippedPositions) {
    // The numbers count positions in the full menu, not in what is left after earlier removals.
    // With 00 and 01 both off, Copy and Paste must both go; removing 00 first and counting again
    // would take out the wrong second item. The value is accepted as off, Off or OFF.
    Lockdown("[Edit]\n00=off\n01=Off\n[Tools]\n03=OFF\n[Setup]\n07=off\n"
             "[MouseMenu]\n00=off\n24=off\n[ToolBar]\n05=Off\n");
    ASSERT_TRUE(Create());
    HMENU bar = barOf(s);
    // GetMenuState gives -1 for an item that is not in the menu. CMD_RESOLVE below shows that the
    // search still finds an item that was not locked.
    EXPECT_EQ(GetMenuState(bar, CMD_COPY, MF_BYCOMMAND), -1);
    EXPECT_EQ(GetMenuState(bar, CMD_PASTE, MF_BYCOMMAND), -1);
    EXPECT_EQ(GetMenuState(bar, CMD_FTP_SERVER, MF_BYCOMMAND), -1);
    EXPECT_EQ(GetMenuState(bar, CMD_TELNET_HANDLER, MF_BYCOMMAND), -1);
    EXPECT_NE(GetMenuState(bar, CMD_RESOLVE, MF_BYCOMMAND), -1);
    HMENU mouse = static_cast<HMENU>(s->hMousePopup);
    EXPECT_EQ(GetMenuItemID(mouse, 0), 17001);
    // Positions 0 and 24 are gone, so 23 entries remain of 25.
    EXPECT_EQ(GetMenuItemCount(mouse), 23);
    // Toolbar slots do not move up as menu items do. The locked slot keeps its place with command
    // -1, and slot 6 keeps its own command.
    EXPECT_EQ(s->toolbarCommands[5], -1);
    EXPECT_EQ(s->toolbarCommands[6], CMD_DISCONNECT);
}

TEST_F(RealWindowTest, LockedToolbarSlotShowsASeparator) {
    Lockdown("[ToolBar]\n05=Off\n");
    ASSERT_TRUE(Create()); // the spy window: it records the commands it gets
    // The toolbar is destroyed and built again so that it is created with this height.
    ctx->toolbarHeight = 45;
    DestroyToolbar(ctx);
    ASSERT_EQ(CreateToolbar(ctx), 1);
    ASSERT_NE(s->hwndToolbar, nullptr);
    // Slots 0-3 are buttons, 4 a separator: slot 5 starts after them.
    int x5 = 4 + 4 * TOOLBAR_BUTTON + TOOLBAR_SEPARATOR;
    EXPECT_EQ(ToolbarSlotAt(ctx, x5 + 2), -1);
    EXPECT_EQ(ToolbarTip(ctx, 5), "");
    // The locked slot is only as wide as a separator, so slot 6 begins at x5 + TOOLBAR_SEPARATOR
    // and not a whole button further on.
    EXPECT_EQ(ToolbarSlotAt(ctx, x5 + TOOLBAR_SEPARATOR + 2), 6);
    EXPECT_EQ(ToolbarTip(ctx, 6), "Disconnect");
    // A click on the slot after it sends its command to the window.
    LPARAM at = MAKELPARAM(unsigned(x5 + TOOLBAR_SEPARATOR + 5), 10u);
    // Emptied first, so that a command recorded earlier cannot satisfy the check at the end.
    SpyCommands().clear();
    SendMessage(s->hwndToolbar, WM_LBUTTONDOWN, 0, at);
    SendMessage(s->hwndToolbar, WM_LBUTTONUP, 0, at);
    PumpMessages();
    EXPECT_TRUE(SawCommand(CMD_DISCONNECT));
}

TEST_F(RealWindowTest, RequiredButUnnamedProtectionFileShows3156) {
    WriteSettings("PROTECT=1\n");
    ASSERT_TRUE(Create());
    EXPECT_TRUE(SawBox("Kelvane Protection requires a protection file!\n"
                       "Refer to the Help|FAQ for assistance."));
    // The message is the only effect: the bar keeps its seven entries and slot 5 its command, so
    // nothing is locked.
    EXPECT_EQ(itemTexts(barOf(s)).size(), 7u);
    EXPECT_EQ(s->toolbarCommands[5], CMD_CONNECT);
}

TEST_F(RealWindowTest, ToolTipsComeFromTheStringTable) {
    ASSERT_TRUE(Create());
    // Indexed by slot. The empty texts at 4, 9 and 15 belong to the separators.
    const char* expected[16] = {"Copy",
                                "Paste",
                                "Save Screen",
                                "Start User Printer",
                                "",
                                "Connect",
                                "Disconnect",
                                "Start FTP Server",
                                "Start FTP Program",
                                "",
                                "Phone Directory",
                                "Font",
                                "Window Colors",
                                "Define Keys",
                                "Desktop Settings",
                                ""};
    for (int slot = 0; slot < 16; ++slot)
        EXPECT_EQ(ToolbarTip(ctx, slot), expected[slot]) << "slot " << slot;
}

TEST_F(RealWindowTest, PrintAndScreenItemsAreOffered) {
    ASSERT_TRUE(Create());
    HMENU mouse = static_cast<HMENU>(s->hMousePopup);
    // A missing item fails this check too: its state is -1, which has the MF_GRAYED bit set.
    for (int id : {17010, 17012, 17013, 17000, 17001, 17002, 17006, 17007, 17011, 17017, 17018})
        EXPECT_FALSE(GetMenuState(mouse, unsigned(id), MF_BYCOMMAND) & MF_GRAYED) << id;
    for (int id : {CMD_PRINT_SCREEN, CMD_SETUP_PRINTER, CMD_PRINTER_LOGGING, CMD_EJECT_PAGE,
                   CMD_SAVE_SCREEN, CMD_SAVE_SCROLLBACK, CMD_CLEAR_SCROLLBACK, CMD_NEW_WINDOW,
                   CMD_QUICK_LOGIN, CMD_SET_TITLE, CMD_TELNET_HANDLER})
        EXPECT_FALSE(GetMenuState(barOf(s), unsigned(id), MF_BYCOMMAND) & MF_GRAYED) << id;
}

// Two real processes: this window and a second copy of the program.
class TwoCopiesTest : public RealWindowTest {
  protected:
    void TearDown() override {
        // Ends the other copies and waits for them, so that none is still listed when the next
        // test counts the windows. Windows of this process are left to the base class.
        for (const ProgramWindow& w : EnumProgramWindows(kMainClassName))
            if (!w.local) {
                TerminateProcess(w.pid);
                WaitForProcess(w.pid, 10000, nullptr);
            }
        RealWindowTest::TearDown();
    }
};

TEST_F(TwoCopiesTest, SecondCopyIsListedAndSwitchingByNumberRaisesIt) {
    WriteSettings("HOST=second\n[second]\nemulation=13\nTITLE=Kelvane - second copy\n");
    ASSERT_TRUE(CreateReal());
    EXPECT_EQ(s->instanceNumber, 1);
    // Both copies read the same settings, so this window gets a title of its own to tell the two
    // entries apart.
    std::snprintf(s->windowTitle, sizeof s->windowTitle, "Kelvane - first");
    SetWindowText(hwnd, s->windowTitle);
    // StartAnotherCopy looks for the program in programDir, so this must name the directory that
    // holds the built executable.
    std::snprintf(s->programDir, sizeof s->programDir, "%s", DirectoryPart(KELVANE_EXE).c_str());
    ASSERT_EQ(StartAnotherCopy(ctx, "-c"), 1) << (boxes.empty() ? "" : boxes[0].text);
    // Checked without pumping messages first: the new window must already be listed when
    // StartAnotherCopy returns. Its title may come later.
    ASSERT_EQ(EnumProgramWindows(kMainClassName).size(), 2u);
    // Its title follows once it has loaded its host.
    ASSERT_TRUE(PumpUntil([] {
        auto all = EnumProgramWindows(kMainClassName);
        return all.size() == 2 && all[1].title == "Kelvane - second copy";
    }));

    SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(s->hWindowMenu), 0);
    HMENU window = static_cast<HMENU>(s->hWindowMenu);
    // Item ids count from 15500 and the labels from 1, so 15501 is labelled "&2". The check mark
    // is on the window that owns the menu.
    EXPECT_EQ(GetMenuString(window, 15500, MF_BYCOMMAND), "&1  first");
    EXPECT_EQ(GetMenuString(window, 15501, MF_BYCOMMAND), "&2  second copy");
    EXPECT_TRUE(GetMenuState(window, 15500, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(window, 15501, MF_BYCOMMAND) & MF_CHECKED);

    // The second copy counted itself second at its start-up: number 2
    // brings it forward (it answers that it did), 3 and 13 reach nobody.
    EXPECT_EQ(SwitchByNumber(ctx, 2), 1);
    // A window can also be asked for by its own number, and that counts as success.
    EXPECT_EQ(SwitchByNumber(ctx, 1), 1);
    EXPECT_EQ(SwitchByNumber(ctx, 3), 0);
    EXPECT_EQ(SwitchByNumber(ctx, 13), 0);
    // The notification and the Window menu command take the same road.
    SendMessage(hwnd, WM_COMMAND, 936, 2);
    // This call counts from 0 where SwitchByNumber counts from 1. Index 1 is the second copy, and
    // index 2 is past the end of a list of two.
    EXPECT_EQ(SwitchToListedWindow(ctx, 1), 1);
    EXPECT_EQ(SwitchToListedWindow(ctx, 2), 0);
}

TEST_F(TwoCopiesTest, BroadcastReachesEveryCopy) {
    WriteSettings("HOST=second\n[second]\nemulation=13\n");
    ASSERT_TRUE(CreateReal());
    std::snprintf(s->programDir, sizeof s->programDir, "%s", DirectoryPart(KELVANE_EXE).c_str());
    ASSERT_EQ(StartAnotherCopy(ctx, "-c"), 1);
    SpyCommands().clear();
    // The result counts the windows reached, and the sender is one of them: its own
    // ftpServerRunning changes along with the other copy's.
    EXPECT_EQ(BroadcastCommand(ctx, CMD_FTP_SERVER_STATE, 1), 2);
    EXPECT_EQ(s->ftpServerRunning, 1);
}

TEST_F(RealWindowTest, ACopyThatCannotStartShowsCannotLaunch) {
    ASSERT_TRUE(CreateReal());
    // The temporary directory holds no program, so the start fails. The message joins directory
    // and name with a single separator.
    std::snprintf(s->programDir, sizeof s->programDir, "%s/", dir_.c_str());
    EXPECT_EQ(StartAnotherCopy(ctx, "-c"), 0);
    EXPECT_TRUE(SawBox("Cannot launch " + dir_ + "/kelvane"));
}

} // namespace

namespace {

// Every button slot has a picture of its own; separators draw nothing.
TEST(ToolbarPictures, EachButtonSlotDrawsADistinctPicture) {
    std::vector<QImage> drawn;
    for (int picture = 0; picture < 16; ++picture) {
        QImage image(TOOLBAR_PICTURE, TOOLBAR_PICTURE, QImage::Format_RGB32);
        // On a white ground, a pixel of another colour counts as drawn.
        image.fill(Qt::white);
        HDC dc = CreateImageDC(&image);
        DrawToolbarPicture(dc, picture, 0, 0);
        DeleteDC(dc);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixel(x, y) != qRgb(255, 255, 255);
        bool separator = picture == 4 || picture == 9 || picture == 15;
        if (separator) {
            EXPECT_EQ(inked, 0) << "picture " << picture;
            continue;
        }
        // A few stray pixels are not enough to pass as a picture. Each picture is then compared
        // with those drawn before it, so two slots sharing one picture fail.
        EXPECT_GT(inked, 40) << "picture " << picture;
        for (const QImage& other : drawn)
            EXPECT_NE(image, other) << "picture " << picture;
        drawn.push_back(image);
    }
}

} // namespace

namespace {

// The toolbar in a shown frame: across the whole width, its buttons painted.
TEST_F(RealWindowTest, ToolbarIsPaintedAcrossTheShownWindow) {
    ASSERT_TRUE(CreateReal());
    ASSERT_NE(s->hwndToolbar, nullptr);
    ShowMainFrame(hwnd, SW_SHOWNORMAL);
    QWidget* bar = WindowWidget(s->hwndToolbar);
    QWidget* surface = WindowWidget(hwnd);
    ASSERT_TRUE(bar && surface);
    // The toolbar gets its size while messages are handled, so the test pumps until the widths
    // agree. The resize below repeats the wait to show that the toolbar follows the window.
    ASSERT_TRUE(PumpUntil([&] { return bar->isVisible() && bar->width() == surface->width(); }));
    surface->window()->resize(900, 500);
    ASSERT_TRUE(PumpUntil([&] { return bar->width() == surface->width(); }));
    // Paints what is pending, so that the back buffer read next shows the toolbar at its new size.
    UpdateWindow(s->hwndToolbar);
    const QImage* image = WindowBackBuffer(s->hwndToolbar);
    ASSERT_NE(image, nullptr);
    // The Connect picture's green lamp sits inside slot 5.
    int x5 = 4 + 4 * TOOLBAR_BUTTON + TOOLBAR_SEPARATOR;
    bool green = false;
    // The scan stays inside both the image and slot 5, so the same green elsewhere in the toolbar
    // cannot satisfy the check.
    for (int y = 0; y < std::min(image->height(), 45); ++y)
        for (int x = x5; x < x5 + TOOLBAR_BUTTON && x < image->width(); ++x)
            green = green || image->pixel(x, y) == qRgb(0, 128, 0);
    EXPECT_TRUE(green);
    // The picture is saved only when the variable is set, and the test result does not depend on
    // it.
    if (const char* shots = std::getenv("KELVANE_SCREENSHOT_DIR"))
        surface->window()->grab().save(QString::fromLocal8Bit(shots) + "/main-window-toolbar.png");
}

} // namespace

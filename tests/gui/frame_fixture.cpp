/*
 * Runs a real main window on a private settings directory and answers its dialogs and message
 * boxes without a person. SetUp makes the directory and installs the hooks; Create then writes the
 * settings, starts the window and waits until it holds still. TearDown destroys the window before
 * it drops the dialog hook and the directory. OnDialog and the dialog hook share one slot, which
 * the next dialog uses up. Surface and the accessors built on it need the hwnd that Create sets.
 */
#include "tests/gui/frame_fixture.h"
#include "tests/support/pump.h"

#include "app/settings/settings_file.h"
#include "app/shell/frame.h"
#include "app/ui/dialog_run.h"
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/scrollbar.h"
#include "platform/window.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
// The slot is a function-local static because the dialog hook captures nothing, so it could not
// reach a member of the fixture.
std::function<void(QDialog*)>& nextDialog() {
    static std::function<void(QDialog*)> d;
    return d;
}
} // namespace

void FramedWindowTest::SetUp() {
    static bool registered = RegisterMainWindowClass();
    ASSERT_TRUE(registered);
    // mkdtemp writes the final name over the Xs, so this must be a writable array.
    char tmpl[] = "/tmp/kelvane-gui-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("KELVANE_WINDOWS_DIR", dir_.c_str(), 1);
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    SetDialogHook([](QDialog* d) {
        // The slot is emptied before drive runs, so drive can itself call OnDialog for a dialog
        // opened from this one. With nothing queued, the dialog ends at once with 0 instead of
        // holding up the test.
        auto drive = std::move(nextDialog());
        nextDialog() = nullptr;
        if (drive)
            drive(d);
        else
            d->done(0);
    });
    SetSettingsReadOnly(false);
    SetProgramCommandLine({});
    ResetClosingDown();
}

void FramedWindowTest::TearDown() {
    if (IsWindow(hwnd)) {
        if (TerminalContext* c = MainContext(hwnd)) c->session->forceClose = 1;
        SetSettingsReadOnly(true);
        DestroyWindow(hwnd);
    }
    hwnd = nullptr;
    // The loop runs only when a quit is pending, since otherwise nothing here would end it.
    if (QuitPending()) RunMessageLoop();
    PumpFor(50);
    ResetClosingDown();
    SetSettingsReadOnly(false);
    SetDialogHook(nullptr);
    SetFontChooserHook(nullptr);
    std::filesystem::remove_all(dir_);
}

bool FramedWindowTest::Create(const std::string& settings) {
    // ModemSetup makes this directory's settings file the one used (not a
    // file beside the test program, which parallel runs would share).
    std::ofstream(dir_ + "/kelvane.ini") << "[TERM]\nModemSetup=ATZ\n" << settings;
    // The temporary stream above closes at the end of its statement, so the settings are written
    // out before the window starts.
    hwnd = CreateMainWindow(MainWindowParams{SW_SHOWNORMAL, true});
    if (!hwnd) return false;
    ctx = MainContext(hwnd);
    s = ctx->session;
    ShowMainFrame(hwnd, SW_SHOWNORMAL);
    if (!PumpUntil(
            [this] { return Frame()->windowHandle() && Frame()->windowHandle()->isExposed(); }))
        return false;
    // Sizes are the start-up's own until the first clock tick ends it.
    if (!PumpUntil([this] { return s->starting == 0; })) return false;
    return Settle();
}

bool FramedWindowTest::PumpUntil(const std::function<bool()>& done, int ms) {
    return PumpUntilTrue(done, ms);
}

bool FramedWindowTest::Settle(int ms) {
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    auto look = [this] { return std::make_pair(Frame()->frameGeometry(), Surface()->geometry()); };
    auto last = look();
    auto stillSince = Clock::now();
    while (Clock::now() < end) {
        PumpFor(20);
        auto now = look();
        // A change in either rectangle restarts the 400 ms wait: after a last move at 300 ms, true
        // comes only after 700 ms.
        if (now != last) {
            last = now;
            stillSince = Clock::now();
        } else if (Clock::now() - stillSince > std::chrono::milliseconds(400)) {
            return true;
        }
    }
    return false;
}

void FramedWindowTest::OnDialog(std::function<void(QDialog*)> drive) {
    nextDialog() = std::move(drive);
}

void FramedWindowTest::SetText(QDialog* d, const char* id, const char* text) {
    auto* edit = d->findChild<QLineEdit*>(id);
    // ASSERT leaves only this helper; the failure is recorded and the caller carries on.
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
}

void FramedWindowTest::Click(QDialog* d, const char* id) {
    auto* button = d->findChild<QPushButton*>(id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

void FramedWindowTest::ResizeFromOutside(int width, int height) {
    QString id = QString::number(Frame()->winId());
    // execute waits for xdotool to end, not for the window to take the new size, so callers pump
    // afterwards.
    int rc = QProcess::execute("xdotool",
                               {"windowsize", id, QString::number(width), QString::number(height)});
    ASSERT_EQ(rc, 0) << "xdotool";
}

QWidget* FramedWindowTest::Surface() const {
    return WindowWidget(hwnd);
}
QWidget* FramedWindowTest::Frame() const {
    return Surface()->window();
}
QMenuBar* FramedWindowTest::MenuBar() const {
    return Frame()->findChild<QMenuBar*>();
}
QPoint FramedWindowTest::SurfaceOnScreen() const {
    return Surface()->mapToGlobal(QPoint(0, 0));
}

bool FramedWindowTest::UnderWindowManager() const {
    const char* wm = std::getenv("KELVANE_TEST_WM");
    return wm && std::string(wm) != "none";
}

void FramedWindowTest::ExpectLaidOut() const {
    QWidget* frame = Frame();
    QWidget* surface = Surface();
    int menu = MenuBar()->height();
    EXPECT_GT(menu, 0);
    EXPECT_EQ(MenuBar()->geometry(), QRect(0, 0, frame->width(), menu));
    EXPECT_EQ(surface->pos(), QPoint(0, menu)) << "the surface slid inside the frame";
    int bar = IsScrollBarShown(hwnd, SB_VERT) ? GetFrameMetric(FrameMetric::ScrollBarWidth) : 0;
    EXPECT_EQ(surface->width() + bar, frame->width());
    if (QWidget* status = WindowWidget(s->hwndStatusBar)) {
        // QRect::bottom() is top + height - 1: a bar 20 high at y 380 has bottom 399 and ends a
        // surface 400 high.
        EXPECT_EQ(status->geometry().bottom() + 1, surface->height()) << "status bar";
    }
    if (QWidget* tools = WindowWidget(s->hwndToolbar)) {
        EXPECT_EQ(tools->y(), 0) << "toolbar";
    }
}

void FramedWindowTest::Shot(const char* name) const {
    const char* dir = std::getenv("KELVANE_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    PumpFor(300); // the last paint reaches the screen
    QString file = QString::fromLocal8Bit(dir) + "/" + name + ".png";
    EXPECT_EQ(QProcess::execute("import", {"-window", "root", file}), 0) << "import";
}

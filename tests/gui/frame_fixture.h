// A real main window (frame, menu bar, surface, bars) on the X server the
// test runs under, started as on a first run: no hosts, no command line. Dialogs the window opens
// are driven by OnDialog.
#pragma once
#include "app/session/session.h"
#include "app/shell/mainwnd.h"
#include "video/context.h"

#include <QPoint>
#include <QRect>
#include <gtest/gtest.h>

#include <functional>
#include <string>

class QDialog;
class QMenuBar;
class QWidget;

class FramedWindowTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  public: // the table-driven cases call these through a reference
    // Creates and shows the window, then waits until the window system has
    // placed it and it holds still. settings go into the settings file.
    bool Create(const std::string& settings = "");
    // Pumps until the frame and the surface have held still for a while (the
    // window manager answers asynchronously); false after the time-out.
    bool Settle(int ms = 10000);
    bool PumpUntil(const std::function<bool()>& done, int ms = 10000);
    // The next dialog the window runs is handed to drive (once).
    void OnDialog(std::function<void(QDialog*)> drive);
    void SetText(QDialog* d, const char* id, const char* text);
    void Click(QDialog* d, const char* id);
    // Resizes the frame from outside, through the window manager when one
    // runs, as a user's drag ends.
    void ResizeFromOutside(int width, int height);

    QWidget* Surface() const;
    QWidget* Frame() const;
    QMenuBar* MenuBar() const;
    QPoint SurfaceOnScreen() const;
    bool UnderWindowManager() const;
    // With KELVANE_SCREENSHOT_DIR set: the whole screen into name.png there,
    // for people to look at.
    void Shot(const char* name) const;
    // Menu bar on top, the surface right below it and as wide as the frame
    // less the scroll bar, the status bar at the surface's bottom, the
    // toolbar at its top.
    void ExpectLaidOut() const;

    HWND hwnd = nullptr;
    TerminalContext* ctx = nullptr;
    SessionRecord* s = nullptr;
    std::string dir_;
};

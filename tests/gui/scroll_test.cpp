// The scrollback through the real scroll bar, the wheel and the paging keys,
// in a telnet session with a real telnetd, on a real X server.
#include "tests/gui/frame_fixture.h"

#include "app/session/commands.h"
#include "app/ui/dialog_run.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/scrollbar.h"
#include "platform/window.h"
#include "tests/support/peers.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QWidget>

#include <string>

namespace {

class ScrollTest : public FramedWindowTest {
  protected:
    void SetUp() override {
        FramedWindowTest::SetUp();
        if (!telnet_.StartTelnet()) GTEST_SKIP() << telnet_.Problem();
    }
    // Connected to the telnet server's shell, with its prompt shown.
    bool Connect(const std::string& termLines = "", const std::string& hostLines = "") {
        std::string host = termLines +
                           "HOST=Local\n[Local]\nPhone=127.0.0.1\nnetwork=2\nemulation=13\n"
                           "TELNETPORT=" +
                           std::to_string(telnet_.Port()) + "\n" + hostLines;
        if (!Create(host)) return false;
        SendMessage(hwnd, WM_COMMAND, CMD_CONNECT_HOST, 0);
        return ctx->connected && PumpUntil([this] { return PromptShown(); });
    }
    // Characters as WM_CHAR; the Return key as the keyboard gives it.
    void Type(const std::string& text) {
        for (unsigned char c : text) {
            if (c != '\r') {
                SendMessage(hwnd, WM_CHAR, c, 0);
                continue;
            }
            LPARAM data = (0x1C << 16) | 1;
            SendMessage(hwnd, WM_KEYDOWN, VK_RETURN, data);
            SendMessage(hwnd, WM_CHAR, '\r', data);
            SendMessage(hwnd, WM_KEYUP, VK_RETURN, data | (LPARAM(3) << 30));
        }
    }
    std::string Row(int row) const {
        std::string out;
        for (int c = 0; c < ctx->cols; ++c) {
            unsigned char ch = ctx->chars[row * 132 + c];
            out.push_back(ch ? char(ch) : ' ');
        }
        return out.substr(0, out.find_last_not_of(' ') + 1);
    }
    // The shell's prompt ends the cursor's row.
    bool PromptShown() const {
        std::string row = Row(ctx->emulator->curRow);
        return !row.empty() && (row.back() == '#' || row.back() == '$');
    }
    bool ScreenHas(const std::string& text) const {
        for (int r = 0; r < ctx->rows; ++r)
            if (Row(r).find(text) != std::string::npos) return true;
        return false;
    }
    // Runs seq 1 500 and waits until its last line and the next prompt show.
    bool Seq500() {
        Type("seq 1 500\r");
        return PumpUntil([this] {
            for (int r = 0; r + 1 < ctx->rows; ++r)
                if (Row(r) == "500") return true;
            return false;
        });
    }
    // Some pixel of the painted cell differs from its corner (background).
    bool CellInked(int row, int col) const {
        const QImage* back = WindowBackBuffer(hwnd);
        int x = col * ctx->charWidth,
            y = ctx->toolbarHeight + ctx->buttonBarHeight + row * ctx->charHeight;
        QImage cell = back->copy(x, y, ctx->charWidth, ctx->charHeight);
        for (int yy = 0; yy < cell.height(); ++yy)
            for (int xx = 0; xx < cell.width(); ++xx)
                if (cell.pixel(xx, yy) != cell.pixel(0, 0)) return true;
        return false;
    }
    QScrollBar* Bar(Qt::Orientation o) const {
        for (QScrollBar* b : Frame()->findChildren<QScrollBar*>())
            if (b->orientation() == o) return b;
        return nullptr;
    }
    // A press on the thumb, a drag to the bar's top and a release, as the
    // mouse gives them.
    void DragThumbToTop(QScrollBar* bar) {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = opt.sliderValue = bar->value();
        opt.pageStep = bar->pageStep();
        opt.singleStep = bar->singleStep();
        opt.subControls = QStyle::SC_All;
        QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt,
                                                   QStyle::SC_ScrollBarSlider, bar);
        QPoint from = thumb.center(), to(from.x(), 0);
        auto send = [bar](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int y = from.y(); y >= 0; y -= 4)
            send(QEvent::MouseMove, QPoint(from.x(), y), Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void Wheel(int notches) {
        QPoint at(10, Surface()->height() / 2);
        QWheelEvent e(at, Surface()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Surface(), &e);
        PumpFor(50);
    }
    // Shift held around the key; each event is handled before the next, as
    // a person's fingers are slower than the window.
    void ShiftKey(int qtKey) {
        int scan = qtKey == Qt::Key_PageUp ? 112 : 117;
        auto send = [this](QEvent::Type type, int key, Qt::KeyboardModifiers mods, int code) {
            QKeyEvent e(type, key, mods, quint32(code), 0, 0);
            QApplication::sendEvent(Surface(), &e);
            PumpFor(30);
        };
        send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 50);
        send(QEvent::KeyPress, qtKey, Qt::ShiftModifier, scan);
        send(QEvent::KeyRelease, qtKey, Qt::ShiftModifier, scan);
        send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 50);
    }

    TestPeer telnet_;
};

} // namespace

TEST_F(ScrollTest, TheBarTheWheelAndShiftPageWalkTheScrollback) {
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Seq500());
    EXPECT_TRUE(Settle());
    QScrollBar* bar = Bar(Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(Bar(Qt::Horizontal)->isVisible(), false);
    // The live screen is the bottom of the bar.
    const int live = ctx->scrollPos;
    EXPECT_GT(live, 470);
    EXPECT_EQ(bar->maximum(), live);
    EXPECT_EQ(bar->value(), live);
    EXPECT_EQ(bar->pageStep(), ctx->rows);

    DragThumbToTop(bar);
    PumpFor(50);
    EXPECT_EQ(ctx->scrollPos, 0);
    EXPECT_EQ(ctx->viewBackLines, live);
    EXPECT_EQ(bar->value(), 0);
    Shot("scrollback-top-after-seq-500");
    // The oldest lines: the prompt with the command, then 1, 2, 3 ...
    int one = -1;
    for (int r = 0; r < ctx->rows && one < 0; ++r)
        if (Row(r) == "1") one = r;
    ASSERT_GE(one, 0) << Row(0);
    EXPECT_EQ(Row(one + 1), "2");
    EXPECT_NE(Row(one - 1 >= 0 ? one - 1 : 0).find("seq 1 500"), std::string::npos);

    Wheel(-1); // toward the user: later lines
    EXPECT_EQ(ctx->scrollPos, 3);
    Wheel(1);
    EXPECT_EQ(ctx->scrollPos, 0);
    ShiftKey(Qt::Key_PageDown);
    EXPECT_EQ(ctx->scrollPos, ctx->rows - 1);
    EXPECT_EQ(bar->value(), ctx->rows - 1);
    ShiftKey(Qt::Key_PageUp);
    EXPECT_EQ(ctx->scrollPos, 0);

    // The bar's bottom returns to the live screen; the host never saw the
    // paging keys (the shell would have echoed them).
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(ctx->viewBackLines, 0);
    EXPECT_EQ(ctx->scrollPos, live);
    Type("echo done\r");
    ASSERT_TRUE(PumpUntil([this] { return ScreenHas("done"); }));
    EXPECT_FALSE(ScreenHas("~")) << "a paging key reached the host";
}

TEST_F(ScrollTest, TheHorizontalBarShowsColumns81To132) {
    ASSERT_TRUE(Connect("HSCROLL=1\n", "MAXCOLS=132\n"));
    QScrollBar* bar = Bar(Qt::Horizontal);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return bar->isVisible(); }));
    EXPECT_TRUE(Settle());
    ExpectLaidOut();
    // 80 columns wide, whatever the 132 the host has.
    EXPECT_EQ(Surface()->width(), 80 * ctx->charWidth);
    EXPECT_EQ(bar->width(), Surface()->width());
    // An X in column 131 and a bar in 132.
    Type("printf '%131s|\\n' X\r");
    int row = -1;
    ASSERT_TRUE(PumpUntil([&] {
        for (int r = 0; r < ctx->rows; ++r)
            if (Row(r).size() == 132 && Row(r).substr(130) == "X|") row = r;
        return row >= 0;
    }));
    EXPECT_FALSE(CellInked(row, 130 - 79)) << "shown before it is scrolled to";
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(ctx->emulator->hScrollOffset, 79);
    EXPECT_EQ(bar->value(), 79);
    PumpFor(50);
    EXPECT_TRUE(CellInked(row, 130 - 79)) << "column 131 at screen column 52";
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(ctx->emulator->hScrollOffset, 78);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(ctx->emulator->hScrollOffset, 0);
}

// A font change in a session: the layout holds, and at 14 pixels (where the
// cell once cut it) the underscore's ink lies inside its cell.
TEST_F(ScrollTest, AFontChangeInASessionKeepsTheLayoutAndTheUnderscore) {
    ASSERT_TRUE(Connect());
    Type("echo ___PREEMPT_DYNAMIC___\r");
    ASSERT_TRUE(PumpUntil([this] { return PromptShown() && ScreenHas("___PREEMPT_DYNAMIC___"); }));
    const QPoint start = SurfaceOnScreen();
    SetFontChooserHook([](LogFont* f, COLORREF*) {
        f->lfHeight = -14;
        return true;
    });
    SendMessage(hwnd, WM_COMMAND, CMD_FONT, 0);
    SetFontChooserHook(nullptr);
    EXPECT_TRUE(Settle());
    ExpectLaidOut();
    EXPECT_EQ(SurfaceOnScreen(), start);
    Type("echo ___PREEMPT_DYNAMIC___\r");
    int row = -1;
    ASSERT_TRUE(PumpUntil([&] {
        for (int r = 0; r < ctx->rows; ++r)
            if (Row(r) == "___PREEMPT_DYNAMIC___") row = r;
        return row >= 0 && PromptShown();
    }));
    PumpFor(100);
    Shot("after-font-change-in-a-session");
    // The underscore's lowest row of ink is inside the cell: the last pixel
    // rows of the cell hold it, and the next row's top is background.
    const QImage* back = WindowBackBuffer(hwnd);
    int top = ctx->toolbarHeight + ctx->buttonBarHeight + row * ctx->charHeight;
    QRgb bg = back->pixel(ctx->charWidth / 2, top);
    int lowest = -1;
    for (int y = 0; y < ctx->charHeight; ++y)
        if (back->pixel(ctx->charWidth / 2, top + y) != bg) lowest = y;
    EXPECT_GE(lowest, 0) << "no underscore drawn";
    EXPECT_GE(lowest, ctx->charHeight / 2) << "the underscore sits low in its cell";
}

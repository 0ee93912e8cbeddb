// The transfer progress window on a real X server: it comes up over the
// main window (which is away from the origin), whole on the screen, with
// every field, the bar, the Messages list and both buttons shown, and OK
// closes it.
#include "app/transfer/transfer_internal.h"
#include "tests/gui/frame_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

QDialog* ProgressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "TRANSFER" && w->isVisible()) return static_cast<QDialog*>(w);
    return nullptr;
}

class TransferWindowTest : public FramedWindowTest {};

TEST_F(TransferWindowTest, ProgressWindowOpensOverTheMainWindowWhole) {
    ASSERT_TRUE(Create());
    QRect frame = Frame()->frameGeometry();
    ASSERT_GT(frame.left(), 0);
    OpenProgressWindow(ctx, false);
    ASSERT_TRUE(PumpUntil([] { return ProgressDialog() != nullptr; }));
    QDialog* d = ProgressDialog();
    Settle(3000);
    Shot("transfer-window");
    QRect g = d->frameGeometry();
    QRect screen = d->screen()->geometry();
    EXPECT_TRUE(screen.contains(g))
        << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    // Centred on the main window (within what the window manager adds).
    EXPECT_NEAR(g.center().x(), frame.center().x(), 40);
    EXPECT_NEAR(g.center().y(), frame.center().y(), 40);
    EXPECT_EQ(d->windowTitle().toStdString(), "File Download in Progress");
    for (const char* id : {"650", "651", "652", "653", "654", "655", "656", "657", "658", "659"})
        EXPECT_TRUE(d->findChild<QLabel*>(id)->isVisible()) << id;
    for (const char* id : {"660", "661"}) {
        QWidget* w = d->findChild<QWidget*>(id);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_TRUE(w->isVisible() && w->width() >= 200 && w->height() > 0) << id;
    }
    auto* ok = d->findChild<QPushButton*>("662");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(d->findChild<QPushButton*>("663")->isVisible());
    ok->click();
    EXPECT_TRUE(PumpUntil([this] { return s->hwndTransfer == nullptr; }));
    EXPECT_TRUE(PumpUntil([] { return ProgressDialog() == nullptr; }));
}

} // namespace

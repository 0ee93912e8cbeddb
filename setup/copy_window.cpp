/*
 * Shows copy progress in a frameless window of fixed size: each new byte count is stored and
 * painted at once, with the bar's length worked out from it during painting.
 */
#include "setup/copy_window.h"

#include "setup/dialogs.h"

#include <QPainter>

namespace {
constexpr int kWidth = 400, kHeight = 140;
constexpr int kBarLeft = 50, kBarTop = 80, kBarRight = 351, kBarBottom = 121, kBarWidth = 300;
const QColor kGrey(192, 192, 192), kNavy(0, 0, 128);
} // namespace

CopyWindow::CopyWindow(const QString& headerText, std::uint64_t total)
    : header_(headerText), total_(total) {
    setObjectName("FileCopyClass");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    // The size is fixed first because CentreOnScreen calls adjustSize, which then cannot change
    // it.
    CentreOnScreen(this);
}

int CopyWindow::BarWidth(std::uint64_t copied, std::uint64_t total) {
    // Also keeps a zero total out of the division. 50 of 200 gives 75 pixels; 1 of 1000 gives 0.3,
    // cut to 0, and no bar is drawn.
    if (total == 0 || copied >= total) return kBarWidth;
    // In floating point: copied * 300 could overflow.
    return int(double(copied) / double(total) * kBarWidth);
}

void CopyWindow::setCopied(std::uint64_t copied) {
    copied_ = copied;
    // repaint() paints before it returns, while update() would wait for the event loop.
    repaint();
}

void CopyWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kGrey);
    p.setPen(Qt::black);
    p.drawText(QRect(kBarLeft, 10, kBarWidth, 40), Qt::AlignCenter,
               QStringLiteral("Now Copying %1 Files").arg(header_));
    QFontMetrics fm(p.font());
    p.drawText(kBarLeft, kBarTop - 6, QStringLiteral("0%"));
    QString full = QStringLiteral("100%");
    p.drawText(kBarRight - fm.horizontalAdvance(full), kBarTop - 6, full);
    p.fillRect(QRect(QPoint(kBarLeft, kBarTop), QPoint(kBarRight - 1, kBarBottom - 1)), Qt::white);
    p.drawRect(QRect(QPoint(kBarLeft, kBarTop), QPoint(kBarRight - 1, kBarBottom - 1)));
    int width = BarWidth(copied_, total_);
    if (width > 0) p.fillRect(kBarLeft, kBarTop, width, 40, kNavy);
}

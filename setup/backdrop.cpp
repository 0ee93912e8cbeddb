/*
 * Paints a navy background and an optional picture into an off-screen image through a device
 * context, then copies the finished image to the widget.
 */
#include "setup/backdrop.h"

#include "platform/dc.h"
#include "video/logo.h"

#include <QImage>
#include <QPainter>

namespace {
constexpr int kBand = 5;
constexpr int kPictureTop = 30;
constexpr COLORREF kNavy = RGB(0, 0, 128);
} // namespace

Backdrop::Backdrop(const QString& title, const char* bitmapPath)
    : bitmap_(ReadLogoBitmapFile(bitmapPath)) {
    setObjectName("InstallWClass");
    setWindowTitle(title);
    // Qt no longer erases the background, so paintEvent must cover every pixel; the full-width
    // bands do.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Backdrop::~Backdrop() {
    FreeLogoBitmap(bitmap_);
}

void PaintBackdrop(QImage* image, const LogoBitmap* bitmap) {
    HDC dc = CreateImageDC(image);
    for (int y = 0; y < image->height(); y += kBand) {
        RECT band{0, y, image->width(), y + kBand};
        FillRect(dc, &band, kNavy);
    }
    if (bitmap) {
        // An 800-pixel image and a 640-pixel picture give x = 80; a picture wider than the image
        // gives a negative x.
        int x = (image->width() - bitmap->header.biWidth) / 2;
        DrawDib(dc, x, kPictureTop, bitmap->header, bitmap->colors, bitmap->colorCount,
                bitmap->bits, bitmap->bitsSize);
    }
    DeleteDC(dc);
}

void Backdrop::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    PaintBackdrop(&image, bitmap_);
    QPainter(this).drawImage(0, 0, image);
}

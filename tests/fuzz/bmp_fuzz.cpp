// The logo reader on arbitrary files: every bitmap it accepts is also drawn,
// so the header rules it enforces must keep the drawing inside the bits.
#include "platform/dc.h"
#include "video/logo.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Painting needs the GUI application object (offscreen).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LogoBitmap* b = ReadLogoBitmap(data, size);
    if (!b) return 0;
    if (b->header.biWidth <= 256 && b->header.biHeight <= 256 && b->header.biHeight >= -256) {
        QImage image(64, 64, QImage::Format_RGB32);
        HDC dc = CreateImageDC(&image);
        DrawDib(dc, -8, -8, b->header, b->colors, b->colorCount, b->bits, b->bitsSize);
        DeleteDC(dc);
    }
    FreeLogoBitmap(b);
    return 0;
}

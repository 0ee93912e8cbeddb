// The full-screen backdrop: navy blue, with setup.bmp centred 30 pixels
// below the top when there is one.
#pragma once
#include <QWidget>

struct LogoBitmap;

class Backdrop : public QWidget {
  public:
    Backdrop(const QString& title, const char* bitmapPath);
    ~Backdrop() override;
    bool hasPicture() const { return bitmap_ != nullptr; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    LogoBitmap* bitmap_ = nullptr;
};

// Paints the backdrop of the given size into image (the widget's painting,
// and what tests look at).
void PaintBackdrop(QImage* image, const LogoBitmap* bitmap);

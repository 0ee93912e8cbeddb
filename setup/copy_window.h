// The copy window: "Now Copying <product> Files" and a bar that fills as
// the files are copied.
#pragma once
#include <QWidget>
#include <cstdint>

class CopyWindow : public QWidget {
  public:
    CopyWindow(const QString& headerText, std::uint64_t total);
    // Fills the bar for the bytes copied so far and paints at once.
    void setCopied(std::uint64_t copied);
    // Bar width in pixels: 300 * copied / total, the whole bar when total is
    // 0 or exceeded.
    static int BarWidth(std::uint64_t copied, std::uint64_t total);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString header_;
    std::uint64_t total_;
    std::uint64_t copied_ = 0;
};

/*
 * Prints text line by line through Qt, with one job at a time held in a shared PrintState.
 * InitializePrinter opens the job, StartParagraph sets the font, ParagraphText wraps and draws
 * lines from the current y and breaks pages, and DonePrinting or AbortPrinting closes it. The
 * paragraph calls first ask jobOpen and report failure outside a job. Printer, orientation and
 * margins carry over to the next job. GetPrinterDC needs no job; its DC carries the printer's
 * resolution.
 */
#include "libs/zelprint/zelprint.h"

#include "platform/codepage.h"
#include "platform/dc.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct PrintState {
    QString printerName; // empty: none selected
    bool chosen = false; // by the user in SetupPrinter, else the default
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Declared before painter so that it is destroyed after it: a QPainter must not outlive its
    // device.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    QFont font;
    QMarginsF margins{0.5, 0.75, 0.5, 0.5}; // inches
    // Used as the top edge of the next line: drawLine adds the ascent to reach the baseline.
    double y = 0;                           // baseline of the next line, device pixels
    // Set when a page break fails; jobOpen is then false until InitializePrinter starts a new job.
    bool aborted = false;
};

PrintState& state() {
    static PrintState s;
    return s;
}

struct PrinterImage {
    HDC dc;
    std::unique_ptr<QImage> image;
};
std::vector<PrinterImage>& printerImages() {
    static std::vector<PrinterImage> images;
    return images;
}

QString textOf(const char* line) {
    QString text;
    for (const char* p = line; *p; ++p)
        text += QChar(ByteToUnicode(std::uint8_t(*p), CodePage::Cp1252));
    return text;
}

// The printable area in device pixels, inside the margins.
QRectF printArea(const QPrinter& printer) {
    // Margins count from the paper's edge: at 600 dpi the default left margin of 0.5 inch is 300
    // pixels and the top one of 0.75 is 450.
    QRectF page = printer.pageLayout().fullRectPixels(printer.resolution());
    const PrintState& s = state();
    double dpi = printer.resolution();
    return page.adjusted(s.margins.left() * dpi, s.margins.top() * dpi, -s.margins.right() * dpi,
                         -s.margins.bottom() * dpi);
}

bool jobOpen() {
    const PrintState& s = state();
    return s.printer && s.painter && s.painter->isActive() && !s.aborted;
}

bool newPage() {
    PrintState& s = state();
    if (!s.printer->newPage()) return false;
    s.y = printArea(*s.printer).top();
    return true;
}

// Draws one line that fits the width, on a new page when this one is full.
bool drawLine(const QString& text) {
    PrintState& s = state();
    // Measured for the printer, not the screen, so the sizes are in the same pixels as the print
    // area.
    QFontMetricsF m(s.font, s.printer.get());
    QRectF area = printArea(*s.printer);
    // Breaks the page only below its top, so a line taller than the whole area is drawn anyway
    // instead of leaving an empty page.
    if (s.y + m.height() > area.bottom() && s.y > area.top() && !newPage()) return false;
    s.painter->setFont(s.font);
    s.painter->drawText(QPointF(area.left(), s.y + m.ascent()), text);
    s.y += m.lineSpacing();
    return true;
}

// How many characters of text (from start) fit the line width; at least one.
int fitting(const QString& text, int start) {
    PrintState& s = state();
    QFontMetricsF m(s.font, s.printer.get());
    double width = printArea(*s.printer).width();
    // Starting at one keeps ParagraphText moving even where a single character is wider than the
    // line.
    int n = 1;
    while (start + n < text.size() && m.horizontalAdvance(text.mid(start, n + 1)) <= width)
        ++n;
    return n;
}

} // namespace

int SelectDefaultPrinter(HWND) {
    PrintState& s = state();
    PrinterDevice device{};
    if (DefaultPrinterDevice(&device))
        s.printerName = QString::fromLocal8Bit(device.name);
    else
        s.printerName = QPrinterInfo::defaultPrinterName();
    return s.printerName.isEmpty() ? 0 : 1;
}

int SetupPrinter(HWND) {
    PrintState& s = state();
    if (s.printerName.isEmpty() && !SelectDefaultPrinter(nullptr)) return 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(s.printerName);
    printer.setPageOrientation(s.orientation);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle("Print Setup");
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted) return 0;
    s.printerName = printer.printerName();
    s.chosen = !s.printerName.isEmpty();
    // The orientation picked in the dialog is returned (1 portrait, 2 landscape) but not stored;
    // it takes effect through ChangeOrientation.
    return printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

int ChangeOrientation(HWND, int orientation) {
    if (orientation != 1 && orientation != 2) return 0;
    state().orientation = orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    return 1;
}

HDC GetPrinterDC(HWND) {
    PrintState& s = state();
    if (s.printerName.isEmpty() && !SelectDefaultPrinter(nullptr)) return nullptr;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(s.printerName);
    auto image = std::make_unique<QImage>(8, 8, QImage::Format_RGB32);
    // 600 dpi becomes 23622 dots per metre, and PrinterDotsPerInch rounds that back to 600.
    int dotsPerMeter = int(std::lround(printer.resolution() / 0.0254));
    image->setDotsPerMeterX(dotsPerMeter);
    image->setDotsPerMeterY(dotsPerMeter);
    HDC dc = CreateImageDC(image.get());
    // The DC was given the image's address, so the image is kept here; moving the unique_ptr does
    // not move the QImage.
    if (dc) printerImages().push_back({dc, std::move(image)});
    return dc;
}

int PrinterDotsPerInch(HDC dc) {
    auto& images = printerImages();
    for (auto it = images.begin(); it != images.end(); ++it)
        if (it->dc == dc) return int(std::lround(it->image->dotsPerMeterY() * 0.0254));
    return 0;
}

int InitializePrinter(HWND) {
    PrintState& s = state();
    // A job still open is dropped, not finished.
    AbortPrinting();
    // The default as it is now, unless the user chose a printer.
    if (!s.chosen && !SelectDefaultPrinter(nullptr)) return 0;
    s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    s.printer->setPrinterName(s.printerName);
    s.printer->setDocName("Kelvane");
    s.printer->setPageOrientation(s.orientation);
    // Puts the origin at the paper's corner, as printArea assumes; otherwise the printer's own
    // margins would be added to ours.
    s.printer->setFullPage(true);
    s.aborted = false;
    s.painter = std::make_unique<QPainter>();
    if (!s.printer->isValid() || !s.painter->begin(s.printer.get())) {
        s.painter.reset();
        s.printer.reset();
        return 0;
    }
    s.y = printArea(*s.printer).top();
    return 1;
}

int PageLayoutSetup(int left, int top, int right, int bottom) {
    auto inches = [](int hundredths) { return std::clamp(hundredths, 0, 500) / 100.0; };
    PrintState& s = state();
    s.margins = QMarginsF(inches(left), inches(top), inches(right), inches(bottom));
    // Moves the position down to a lower top margin but not back up, so new text does not land on
    // lines already drawn.
    if (jobOpen()) s.y = std::max(s.y, printArea(*s.printer).top());
    return 1;
}

int StartParagraph(const char* face, int points, int) {
    PrintState& s = state();
    if (!jobOpen()) return 0;
    s.font = QFont(QString::fromLocal8Bit(face ? face : ""));
    s.font.setPointSizeF(std::clamp(points, 4, 96));
    s.font.setFixedPitch(true);
    s.font.setStyleHint(QFont::TypeWriter);
    return 1;
}

int ParagraphText(const char* line) {
    PrintState& s = state();
    if (!jobOpen()) return kPrintAborted;
    QString text = textOf(line ? line : "");
    // "\fTotal" splits into an empty part and "Total": one page break, no blank line, then the
    // text.
    QStringList pages = text.split(QChar('\f'));
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0 && !newPage()) return s.aborted = true, kPrintAborted;
        QString part = pages[p];
        if (part.isEmpty()) {
            // A blank line takes its space; a form feed's empty side does not.
            if (pages.size() == 1 && !drawLine(QString())) return s.aborted = true, kPrintAborted;
            continue;
        }
        for (int at = 0; at < part.size();) {
            int n = fitting(part, at);
            if (!drawLine(part.mid(at, n))) return s.aborted = true, kPrintAborted;
            at += n;
        }
    }
    return 1;
}

int FinishParagraph() {
    return jobOpen() ? 1 : 0;
}

int DonePrinting() {
    PrintState& s = state();
    if (!s.painter) return 0;
    // Ending the painter completes the document; after a failed page break the result is 0.
    bool ok = jobOpen() && s.painter->end();
    s.painter.reset();
    s.printer.reset();
    return ok ? 1 : 0;
}

int AbortPrinting() {
    PrintState& s = state();
    if (!s.printer) return 0;
    // Comes before end(), which would otherwise finish the document and let it print.
    s.printer->abort();
    if (s.painter && s.painter->isActive()) s.painter->end();
    s.painter.reset();
    s.printer.reset();
    s.aborted = false;
    return 1;
}

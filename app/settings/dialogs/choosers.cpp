// The colour and font choosers of the settings dialogs.
#include "app/ui/dialog_run.h"

#include "platform/dc.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>

#include <cstdio>

namespace {

ColorChooserHook& colorHook() {
    // A function-local static is built on first use, so a hook can be set during static start-up
    // too.
    static ColorChooserHook hook;
    return hook;
}
FontChooserHook& fontHook() {
    static FontChooserHook hook;
    return hook;
}

QColor qcolor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

void SetColorChooserHook(ColorChooserHook hook) {
    colorHook() = std::move(hook);
}
void SetFontChooserHook(FontChooserHook hook) {
    fontHook() = std::move(hook);
}

bool ChooseColorFor(HWND, COLORREF* color, const COLORREF custom[16]) {
    // A hook replaces the dialog and its answer is returned as it is.
    if (colorHook()) return colorHook()(color);
    // Qt shares its custom colours across the whole program, so they are loaded again for this
    // caller.
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, qcolor(custom[i]));
    QColor c = QColorDialog::getColor(qcolor(*color), nullptr, "Color");
    // Qt reports Cancel as an invalid colour; *color is then left alone.
    if (!c.isValid()) return false;
    *color = RGB(c.red(), c.green(), c.blue());
    return true;
}

bool ChooseFontFor(HWND, LogFont* font, COLORREF* color) {
    if (fontHook()) return fontHook()(font, color);
    QFont initial(QString::fromLatin1(font->lfFaceName));
    // A negative lfHeight is the character height in pixels: -13 gives 13. Zero falls back to 16.
    initial.setPixelSize(font->lfHeight < 0 ? -font->lfHeight
                                            : (font->lfHeight ? font->lfHeight : 16));
    initial.setWeight(font->lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, nullptr, "Font", QFontDialog::MonospacedFonts);
    if (!ok) return false;
    QFontInfo info(f);
    // pixelSize() is -1 for a font sized in points, so the size then comes from QFontInfo. The
    // minus sign stores it as a character height again.
    font->lfHeight = -(f.pixelSize() > 0 ? f.pixelSize() : info.pixelSize());
    font->lfWidth = 0;
    font->lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
    font->lfItalic = f.italic();
    font->lfUnderline = f.underline();
    font->lfStrikeOut = f.strikeOut();
    std::snprintf(font->lfFaceName, sizeof font->lfFaceName, "%s",
                  f.family().toLatin1().constData());
    return true;
}

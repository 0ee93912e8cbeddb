/*
 * Loads font files into Qt's process-wide font database and withdraws them by the id Qt gave;
 * without a GUI application object the database is never touched.
 */
#include "platform/fontreg.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {
// The font database needs the GUI application object.
bool haveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

int RegisterFontFile(const char* path) {
    if (!path || !*path || !haveGui()) return -1;
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // Bounded: a font file of ours is well below this.
    if (f.size() <= 0 || f.size() > 64 * 1024 * 1024) return -1;
    QByteArray data = f.readAll();
    return QFontDatabase::addApplicationFontFromData(data);
}

bool UnregisterFontFile(int id) {
    return id >= 0 && haveGui() && QFontDatabase::removeApplicationFont(id);
}

void UnregisterFontFiles(int* ids, int count) {
    for (int i = 0; i < count; ++i) {
        if (ids[i] >= 0) UnregisterFontFile(ids[i]);
        // Reset even when removal fails, so a second call over the same array does nothing.
        ids[i] = -1;
    }
}

bool FontFamilyAvailable(const char* family) {
    if (!family || !haveGui()) return false;
    // Case is ignored, so "courier" matches an installed "Courier".
    return QFontDatabase::families().contains(QString::fromLocal8Bit(family), Qt::CaseInsensitive);
}

#include "screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace partivo::testing {

bool SaveScreenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("PARTIVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return true;
    if (widget == nullptr || !QDir().mkpath(dir)) return false;
    QApplication::processEvents();
    const QPixmap pixmap = widget->grab();
    // A run in another language or at another scale names its pictures apart (its ctest entry
    // sets the suffix), so that every run's pictures stay side by side.
    const QString suffix = qEnvironmentVariable("PARTIVO_SCREENSHOT_SUFFIX");
    return pixmap.save(QDir(dir).filePath(name + suffix + QLatin1String(".png")), "PNG");
}

}  // namespace partivo::testing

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
    return pixmap.save(QDir(dir).filePath(name + QLatin1String(".png")), "PNG");
}

}  // namespace partivo::testing

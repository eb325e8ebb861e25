#include "screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace partivo::testing {

QString SaveScreenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("PARTIVO_SCREENSHOT_DIR");
    if (dir.isEmpty() || widget == nullptr) return QString();
    if (!QDir().mkpath(dir)) return QString();
    QApplication::processEvents();
    const QPixmap pixmap = widget->grab();
    const QString path = QDir(dir).filePath(name + QLatin1String(".png"));
    return pixmap.save(path, "PNG") ? path : QString();
}

}  // namespace partivo::testing

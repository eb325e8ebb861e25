#include "gui/app/window_slot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>

namespace partivo::gui {

WindowSlot::WindowSlot(const QString& settingsFolder) {
    // The user's runtime folder; without one (no login session) the temporary folder, where
    // the names, made from the settings folder's path, are still the user's own.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir(runtime).exists()) runtime = QDir::tempPath();
    const QByteArray family =
        QCryptographicHash::hash(QDir::cleanPath(QDir(settingsFolder).absolutePath()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    for (int place = 0; place < kPlaces; ++place) {
        auto lock = std::make_unique<QLockFile>(
            QDir(runtime).filePath(QStringLiteral("partivo-window-%1-%2.lock")
                                       .arg(QString::fromLatin1(family))
                                       .arg(place)));
        // A lock left by a program that no longer runs is taken over at once.
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            index_ = place;
            return;
        }
        // A folder where no lock can be made (read-only, full) says nothing of other windows.
        if (lock->error() != QLockFile::LockFailedError) return;
    }
    index_ = kPlaces - 1;
}

WindowSlot::~WindowSlot() = default;

}  // namespace partivo::gui

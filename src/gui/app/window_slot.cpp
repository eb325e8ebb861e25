#include "gui/app/window_slot.h"

#include <QDir>
#include <QLockFile>

namespace partivo::gui {

WindowSlot::WindowSlot(const QString& folder) {
    for (int place = 0; place < kPlaces; ++place) {
        auto lock = std::make_unique<QLockFile>(
            QDir(folder).filePath(QStringLiteral("partivo-window-%1.lock").arg(place)));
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

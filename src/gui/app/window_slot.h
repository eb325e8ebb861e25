// Where a main window opens when another one of the program already runs. Every window took the
// one position stored in partivo.ini, so a second window opened exactly on top of the first and
// looked like no window at all. Each running main window holds a numbered place: a lock file in
// the user's runtime folder (else the temporary folder), named after the settings folder, so that
// the windows that share one partivo.ini count together (and a portable copy beside its own
// settings counts apart). The window of place n opens n steps down and to the right of the stored
// position; a place is free again once its window has gone, also when that program ended without
// closing (the lock then names a process that is no more). Nothing is written into the settings
// folder before the program closes.
#pragma once

#include <memory>

#include <QPoint>
#include <QString>

class QLockFile;

namespace partivo::gui {

class WindowSlot {
  public:
    // One step: about a title bar, so that the windows below stay in sight.
    static constexpr int kStep = 28;
    // Places looked at; past them windows share the last one.
    static constexpr int kPlaces = 16;

    // Takes the first free place among the windows of the settings folder; place 0 when no
    // lock can be made.
    explicit WindowSlot(const QString& settingsFolder);
    ~WindowSlot();
    WindowSlot(const WindowSlot&) = delete;
    WindowSlot& operator=(const WindowSlot&) = delete;

    int Index() const { return index_; }
    // What the place adds to the stored position.
    QPoint Offset() const { return QPoint(index_ * kStep, index_ * kStep); }

  private:
    std::unique_ptr<QLockFile> lock_;
    int index_ = 0;
};

}  // namespace partivo::gui

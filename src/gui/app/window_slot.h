// Where a main window opens when another one of the program already runs. Every window took the
// one position stored in partivo.ini, so a second window opened exactly on top of the first and
// looked like no window at all. Each running main window holds a numbered place (a lock file in
// the settings folder for as long as it runs); the window of place n opens n steps down and to
// the right of the stored position, and the first free place is taken again once its window has
// gone, also when that program ended without closing (the lock then names a process that is no
// more).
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

    // Takes the first free place among the lock files in folder; place 0 when no lock can be
    // made there.
    explicit WindowSlot(const QString& folder);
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

// What a run's host needs from the window that started the run, and nothing more: the window that
// steps aside while the run is on, the save dialog of the join and restore targets, where a
// destination moved by the disk-change window is reported, and the progress and disk-change
// windows of the program.
#pragma once

#include <QString>

class QWidget;
class TfrmDlgCut;
class TfrmDiskSet;

namespace partivo::gui {

struct FileDialogState;

class RunOwner {
  public:
    virtual ~RunOwner() = default;
    // Hidden and disabled during a run; owns the questions while no progress window shows.
    virtual QWidget& RunWindow() = 0;
    // The save dialog's state: its folder and filter stay from one run to the next.
    virtual FileDialogState& RunSaveDialog() = 0;
    // The destination after a disk change, as the user would have typed it.
    virtual void RunSaveTargetMoved(const QString& text) = 0;
    // The program's progress and disk-change windows; nullptr: the host makes its own for the run.
    virtual TfrmDlgCut* RunProgressWindow() { return nullptr; }
    virtual TfrmDiskSet* RunDiskChangeWindow() { return nullptr; }
};

}  // namespace partivo::gui

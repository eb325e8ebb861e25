// What the pages of the main window share: the file to split and the destination that every
// split page shows, the size that the information line states, the file dialogs' memories and
// the buffer of the next run. A page writes here and reacts to the signals; no page reaches
// into another.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include "core/app/forecast.h"
#include "gui/common/dialogs.h"

class TPageControl;

namespace partivo::gui {

class Session : public QObject {
    Q_OBJECT
  public:
    explicit Session(QObject* parent = nullptr);

    QString SourceFileName() const { return sourceFileName_; }
    QString SaveDirectory() const { return saveDirectory_; }
    // The size of the source file: 0 when no name is given or it names no file.
    int64_t SourceFileSize() const;

    // A new source: every split page and the restore page show it, and the destination becomes
    // the batch name beside it (or in the default folder).
    void SetSourceFile(const QString& path);
    // A new destination, as the user would type it.
    void SetSaveTarget(const QString& text);
    // Where a new source's batch goes when the user chose a default folder; empty: beside the
    // source. Asked at each new source, so that the settings as they are now count.
    void SetDefaultFolderSource(std::function<std::string()> folder) {
        defaultFolder_ = std::move(folder);
    }

    // The information line: a forecast (which also makes size the piece size of the next normal
    // split) or a text of its own.
    void ShowForecast(int64_t count, ForecastMode mode, int64_t size);
    void ShowInformation(const QString& text);
    QString Information() const { return information_; }

    // The page control's active page; inside a show reaction the page being left.
    void SetPageControl(const TPageControl* pages) { pages_ = pages; }
    int ActivePageIndex() const;

    int64_t PieceSize = 0;    // the information line's size; a split's result for the equal split
    int32_t PieceNumber = 0;  // the last split's piece number
    int64_t BufferSize = 0;   // set by Execute from the settings page

    // The file dialogs, whose folders and last names stay from one use to the next.
    FileDialogState OpenDialog;     // the source, the restore data, files to join
    FileDialogState SaveDialog;     // the batch of a split
    FileDialogState RunSaveDialog;  // the target of a join or restore

  signals:
    void SourceFileChanged(const QString& path);
    void SaveTargetChanged(const QString& text);
    void InformationChanged(const QString& text);

  private:
    QString sourceFileName_;
    QString saveDirectory_;
    QString information_;
    std::function<std::string()> defaultFolder_;
    const TPageControl* pages_ = nullptr;
};

}  // namespace partivo::gui
